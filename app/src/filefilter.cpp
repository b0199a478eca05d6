/*
 * Turns filter strings of the string table into Qt's filter form and runs file dialogs with them.
 */
#include "filefilter.h"

#include "foundation/stringcache.h"

#include <QStringList>

QString FileDialogFilter(uint32_t stringId)
{
    const QStringList parts = LoadStr(stringId).split(u'|');
    // value() gives an empty text for a part that is absent. "Images (*.a;*.b)|*.a;*.b|" yields
    // the patterns *.a and *.b and ends as "Images (*.a *.b)".
    QStringList patterns = parts.value(1).split(u';', Qt::SkipEmptyParts);
    patterns.replaceInStrings(QStringLiteral("*.*"), QStringLiteral("*"));
    const QString text = parts.value(0);
    const qsizetype paren = text.indexOf(u'(');
    return (paren >= 0 ? text.left(paren).trimmed() : text.trimmed()) + QStringLiteral(" (") + patterns.join(u' ')
        + u')';
}

QString AskFileName(vx::FileDialogRequest::Mode mode, uint32_t filterStringId, const QString& folder)
{
    vx::FileDialogRequest request;
    request.mode = mode;
    request.filters = {FileDialogFilter(filterStringId)};
    request.folder = folder;
    request.mustExist = mode != vx::FileDialogRequest::Save;
    request.overwritePrompt = true;
    const vx::FileDialogResult result = vx::GetUi().FileDialog(request);
    // An empty text stands for Cancel and also for an accepted dialog without a path.
    return result.accepted && !result.paths.isEmpty() ? result.paths.front() : QString();
}
