/*
 * Answers the editor's dialog questions from a queue of prepared answers. Each question goes
 * through Take, which has Next log it with the value on offer, pop one answer and check its type;
 * only a fitting answer is written to the caller's variable. Answers are used strictly in the
 * order the questions come. A cancel, an answer of another type or an empty queue makes the
 * question return false and leaves the caller's value alone.
 */
#include "vxje/vxeditdialogs.h"

namespace {

QString Shown(const CVXPoint& p) { return QStringLiteral("%1,%2").arg(p.x).arg(p.y); }
QString Shown(const CVXRect& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom); }

} // namespace

template <class T>
const T* VXScriptedEditDialogs::Next(const char* question, const QString& title, const QString& shown)
{
    m_log << QStringLiteral("%1: %2").arg(QLatin1String(question), title);
    // Each question adds one entry here and one to m_log, so equal indexes belong together; a
    // question without a printable default adds an empty string.
    m_defaults << shown;
    if (m_answers.empty()) {
        ++m_unscripted;
        return nullptr;
    }
    // The answer moves to a member before pop_front destroys it in the queue. The pointer returned
    // points into m_taken, so it holds only until the next question.
    m_taken = m_answers.front();
    m_answers.pop_front();
    // A scripted cancel is a proper answer and is not counted in m_unscripted; an empty queue and
    // a wrong type are. The answer of a wrong type is used up all the same.
    if (std::holds_alternative<Cancel>(m_taken))
        return nullptr;
    const T* answer = std::get_if<T>(&m_taken);
    if (!answer)
        ++m_unscripted;
    return answer;
}

template <class T, class Out, class Assign>
bool VXScriptedEditDialogs::Take(const char* question, const QString& title, const QString& shown, Out* out,
                                 Assign assign)
{
    const T* a = Next<T>(question, title, shown);
    if (a)
        assign(*a, *out);
    return a;
}

bool VXScriptedEditDialogs::AskOffset(const QString& title, int, CVXPoint* offset)
{
    return Take<Offset>("AskOffset", title, Shown(*offset), offset, [](const Offset& a, CVXPoint& o) { o = a.value; });
}

bool VXScriptedEditDialogs::AskCoordinate(const QString& title, int, CVXPoint* point)
{
    return Take<Coordinate>("AskCoordinate", title, Shown(*point), point,
                            [](const Coordinate& a, CVXPoint& o) { o = a.value; });
}

bool VXScriptedEditDialogs::AskAngleDistance(const QString& title, int, double* degrees, int32_t* distance)
{
    // Take fills a single output, so the distance is written through the pointer the lambda
    // captures.
    return Take<AngleDistance>("AskAngleDistance", title, QStringLiteral("%1,%2").arg(*degrees).arg(*distance), degrees,
                               [distance](const AngleDistance& a, double& d) {
                                   d = a.degrees;
                                   *distance = a.distance;
                               });
}

bool VXScriptedEditDialogs::AskRotation(const QString& title, int, double* degrees)
{
    return Take<Rotation>("AskRotation", title, QString::number(*degrees), degrees,
                          [](const Rotation& a, double& d) { d = a.degrees; });
}

bool VXScriptedEditDialogs::AskScale(const QString& title, int, double* factor)
{
    return Take<Scale>("AskScale", title, QString::number(*factor), factor, [](const Scale& a, double& f) { f = a.factor; });
}

bool VXScriptedEditDialogs::AskArray(const QString& title, int, VXArrayAnswer* array)
{
    return Take<VXArrayAnswer>("AskArray", title, {}, array, [](const VXArrayAnswer& a, VXArrayAnswer& o) { o = a; });
}

bool VXScriptedEditDialogs::AskRect(const QString& title, int, CVXRect* rect)
{
    return Take<CVXRect>("AskRect", title, Shown(*rect), rect, [](const CVXRect& a, CVXRect& o) { o = a; });
}

bool VXScriptedEditDialogs::AskPoint(const QString& title, int, CVXPoint* point)
{
    return Take<Point>("AskPoint", title, Shown(*point), point, [](const Point& a, CVXPoint& o) { o = a.value; });
}

bool VXScriptedEditDialogs::AskMarkFilter(const QString& title, int, VXMarkFilter* filter)
{
    return Take<VXMarkFilter>("AskMarkFilter", title, {}, filter, [](const VXMarkFilter& a, VXMarkFilter& o) { o = a; });
}

void VXScriptedEditDialogs::Clear()
{
    m_answers.clear();
    m_log.clear();
    m_defaults.clear();
    m_unscripted = 0;
}
