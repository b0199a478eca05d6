#include "filefilter.h"

#include "foundation/stringcache.h"

#include <QStringList>

QString FileDialogFilter(uint32_t stringId)
{
    const QStringList parts = LoadStr(stringId).split(u'|');
    QStringList patterns = parts.value(1).split(u';', Qt::SkipEmptyParts);
    patterns.replaceInStrings(QStringLiteral("*.*"), QStringLiteral("*"));
    const QString text = parts.value(0);
    const qsizetype paren = text.indexOf(u'(');
    return (paren >= 0 ? text.left(paren).trimmed() : text.trimmed()) + QStringLiteral(" (") + patterns.join(u' ')
        + u')';
}
