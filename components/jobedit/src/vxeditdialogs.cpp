#include "vxje/vxeditdialogs.h"

namespace {

QString Shown(const CVXPoint& p) { return QStringLiteral("%1,%2").arg(p.x).arg(p.y); }
QString Shown(const CVXRect& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom); }

} // namespace

template <class T>
const T* VXScriptedEditDialogs::Next(const char* question, const QString& title, const QString& shown)
{
    m_log << QStringLiteral("%1: %2").arg(QLatin1String(question), title);
    m_defaults << shown;
    if (m_answers.empty()) {
        ++m_unscripted;
        return nullptr;
    }
    m_taken = m_answers.front();
    m_answers.pop_front();
    if (std::holds_alternative<Cancel>(m_taken))
        return nullptr;
    const T* answer = std::get_if<T>(&m_taken);
    if (!answer)
        ++m_unscripted;
    return answer;
}

bool VXScriptedEditDialogs::AskOffset(const QString& title, int, CVXPoint* offset)
{
    const Offset* a = Next<Offset>("AskOffset", title, Shown(*offset));
    if (a)
        *offset = a->value;
    return a;
}

bool VXScriptedEditDialogs::AskCoordinate(const QString& title, int, CVXPoint* point)
{
    const Coordinate* a = Next<Coordinate>("AskCoordinate", title, Shown(*point));
    if (a)
        *point = a->value;
    return a;
}

bool VXScriptedEditDialogs::AskAngleDistance(const QString& title, int, double* degrees, int32_t* distance)
{
    const AngleDistance* a =
        Next<AngleDistance>("AskAngleDistance", title, QStringLiteral("%1,%2").arg(*degrees).arg(*distance));
    if (a) {
        *degrees = a->degrees;
        *distance = a->distance;
    }
    return a;
}

bool VXScriptedEditDialogs::AskRotation(const QString& title, int, double* degrees)
{
    const Rotation* a = Next<Rotation>("AskRotation", title, QString::number(*degrees));
    if (a)
        *degrees = a->degrees;
    return a;
}

bool VXScriptedEditDialogs::AskScale(const QString& title, int, double* factor)
{
    const Scale* a = Next<Scale>("AskScale", title, QString::number(*factor));
    if (a)
        *factor = a->factor;
    return a;
}

bool VXScriptedEditDialogs::AskArray(const QString& title, int, VXArrayAnswer* array)
{
    const VXArrayAnswer* a = Next<VXArrayAnswer>("AskArray", title, {});
    if (a)
        *array = *a;
    return a;
}

bool VXScriptedEditDialogs::AskRect(const QString& title, int, CVXRect* rect)
{
    const CVXRect* a = Next<CVXRect>("AskRect", title, Shown(*rect));
    if (a)
        *rect = *a;
    return a;
}

bool VXScriptedEditDialogs::AskPoint(const QString& title, int, CVXPoint* point)
{
    const Point* a = Next<Point>("AskPoint", title, Shown(*point));
    if (a)
        *point = a->value;
    return a;
}

bool VXScriptedEditDialogs::AskMarkFilter(const QString& title, int, VXMarkFilter* filter)
{
    const VXMarkFilter* a = Next<VXMarkFilter>("AskMarkFilter", title, {});
    if (a)
        *filter = *a;
    return a;
}

void VXScriptedEditDialogs::Clear()
{
    m_answers.clear();
    m_log.clear();
    m_defaults.clear();
    m_unscripted = 0;
}
