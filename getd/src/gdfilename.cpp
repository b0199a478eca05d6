/*
 * Edits a file name in a dialog field, checks it against the file system and offers a file dialog
 * for it. A folder passed in by the caller is held apart in m_directory and joined to a bare name
 * when the value goes back or the focus leaves. Validate reads the joined name from the caller's
 * string, not from the field, so the value has to be copied there first. m_checked keeps one name
 * from raising the same message or question twice; an edit or OnCommit clears it.
 */
#include "gdfields.h"

#include "gdstrings.h"

#include "vx/messagebox.h"
#include "vx/ui.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace vxgd {

namespace {

bool HasSeparator(const QString& text)
{
    return text.contains(u'/') || text.contains(u'\\');
}

bool EndsWithSeparator(const QString& text)
{
    return text.endsWith(u'/') || text.endsWith(u'\\');
}

// Opens for reading; a folder is no file to read.
bool Readable(const QString& name)
{
    if (name.isEmpty() || QFileInfo(name).isDir())
        return false;
    QFile file(name);
    return file.open(QIODevice::ReadOnly);
}

// An existing file must open for writing (appending, which leaves it as it is); a missing one
// is created and removed again.
bool Writable(const QString& name)
{
    const QFileInfo info(name);
    if (info.isDir())
        return false;
    QFile file(name);
    if (info.exists())
        return file.open(QIODevice::WriteOnly | QIODevice::Append);
    // NewOnly makes the open fail when a file of that name has appeared since the exists() test,
    // so the remove() below does not delete a file that this call did not create.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    file.remove();
    return true;
}

// The name with the extension, in the case of a file that exists (".TXT" finds "report.txt");
// as given when none does.
QString WithExtension(const QString& name, const QString& ext)
{
    // The first match wins, with the extension as given tried before lower and upper case. Where
    // the file system ignores case, the first try matches already and the result carries the given
    // spelling, not the one on disk.
    for (const QString& e : {ext, ext.toLower(), ext.toUpper()}) {
        if (QFileInfo::exists(name + u'.' + e))
            return name + u'.' + e;
    }
    return name + u'.' + ext;
}

} // namespace

// textEdited comes from typing, not from setText(), so the changes that Validate and
// PrependDirectory make to the text leave m_checked as it is.
CVXFilenameCtrl::CVXFilenameCtrl(CVXDialog* dialog) : CVXTextCtrl(dialog)
{
    // A changed name is checked again.
    connect(this, &QLineEdit::textEdited, this, [this] { m_checked = false; });
}

void CVXFilenameCtrl::AttachControl()
{
    CVXTextCtrl::AttachControl();
    // The copy that CopyToCaller(true) puts back, taken before an edit can reach the caller's
    // string.
    m_callerAtAttach = *static_cast<const QString*>(m_item->value);
}

void CVXFilenameCtrl::CopyFromCaller()
{
    const QString name = *static_cast<const QString*>(m_item->value);
    // A folder is where a bare name goes; the field starts empty.
    if (!name.isEmpty() && QFileInfo(name).isDir()) {
        // m_directory ends in a separator whenever it is set, so joining is plain concatenation:
        // "C:/data" is kept as "C:/data/" and "a.txt" becomes "C:/data/a.txt".
        m_directory = EndsWithSeparator(name) ? name : name + u'/';
        m_value.clear();
        return;
    }
    m_value = name;
}

// A name with a separator of its own replaces the folder. An empty field with a folder set hands
// the folder itself back, not an empty string.
void CVXFilenameCtrl::CopyToCaller(bool restore)
{
    QString& caller = *static_cast<QString*>(m_item->value);
    if (restore)
        caller = m_callerAtAttach;
    else if (!m_directory.isEmpty() && !HasSeparator(m_value))
        caller = m_directory + m_value;
    else
        caller = m_value;
}

void CVXFilenameCtrl::PrependDirectory()
{
    const QString t = text();
    if (t.isEmpty() || HasSeparator(t) || m_directory.isEmpty())
        return;
    // Once the folder is part of the visible text, m_directory has to be emptied, or OnBrowse
    // would put it in front a second time.
    setText(m_directory + t);
    m_directory.clear();
    m_value = text();
    CopyToCaller(false);
}

QString CVXFilenameCtrl::MessageCaption() const
{
    return window()->windowTitle() + QStringLiteral("  [") + m_item->CallerLabel() + u']';
}

void CVXFilenameCtrl::Validate(vx::DataExchange& dx, QString& value)
{
    const int kind = m_item->m_nItemType;
    const QString& ext = m_item->browseExtension;
    QString t = text();
    // A dot anywhere in the text counts as an extension, and a quoted name is left alone. The
    // completed name is copied to the caller because the check below reads it from there.
    if (!ext.isEmpty() && !t.isEmpty() && !m_checked && !t.contains(u'"') && !t.contains(u'.')) {
        t = WithExtension(t, ext);
        setText(t);
        value = t;
        CopyToCaller(false);
    }
    if (dx.SaveAndValidate() && !m_checked) {
        // Checked as it stands, quotes and all: a quoted name is a name like any other here.
        const QString name = *static_cast<const QString*>(m_item->value);
        const unsigned warn = vx::MB_OK | vx::MB_ICONEXCLAMATION;
        // Reset for each check, so that a No given for an earlier name does not delete the file
        // chosen now.
        m_item->deleteAfterOk = false;
        bool ok = true;
        // An empty name fails for GD_INFILE, since Readable refuses it, but passes for
        // GD_OPT_INFILE.
        if (kind == GD_INFILE || (kind == GD_OPT_INFILE && !name.isEmpty())) {
            if (!Readable(name)) {
                MessageBoxText(FormatStringCached(IDS_NOT_READABLE, name), warn, 0, MessageCaption());
                ok = false;
            }
        } else if (kind != GD_FILENAME && kind != GD_OPT_INFILE && !name.isEmpty()) {
            // Writable removes the file it creates, so a new name is not Readable afterwards and
            // raises no question. Testing in this order asks about existing files alone.
            if (!Writable(name)) {
                MessageBoxText(FormatStringCached(IDS_NOT_WRITABLE, name), warn, 0, MessageCaption());
                ok = false;
            } else if (Readable(name)) {
                if (kind == GD_OUTFILE) {
                    // No is the default button, so a hasty Enter does not overwrite; No counts as
                    // a failed check and keeps the user in the field.
                    ok = MessageBoxText(FormatStringCached(IDS_OVERWRITE_QUESTION, name),
                                        vx::MB_YESNO | vx::MB_ICONEXCLAMATION | vx::MB_DEFBUTTON2, 0, MessageCaption())
                         == vx::IDYES;
                } else if (kind == GD_APPENDFILE || kind == GD_APPENDFILE_NO) {
                    // The two append kinds differ in the preselected button: Yes for
                    // GD_APPENDFILE, No for GD_APPENDFILE_NO. Either answer passes the check.
                    const unsigned def = kind == GD_APPENDFILE ? vx::MB_DEFBUTTON1 : vx::MB_DEFBUTTON2;
                    const int answer = MessageBoxText(FormatStringCached(IDS_APPEND_QUESTION, name),
                                                      vx::MB_YESNO | vx::MB_ICONQUESTION | def, 0, MessageCaption());
                    // No: the caller starts the file afresh, after OK.
                    m_item->deleteAfterOk = answer == vx::IDNO;
                }
            }
        }
        if (!ok) {
            // m_checked stays false here, so the next attempt checks the name again.
            dx.Fail(this);
            return;
        }
        m_checked = true;
    }
    CVXTextCtrl::Validate(dx, value);
}

void CVXFilenameCtrl::OnCommit()
{
    m_checked = false;
    m_modified = true;
}

void CVXFilenameCtrl::focusOutEvent(QFocusEvent* event)
{
    const bool otherWindow =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    auto* button = dynamic_cast<CVXAuxButtonCtrl*>(QApplication::focusWidget());
    if (!otherWindow && button && button->Field() == this) {
        // On the way to its own browse button no check or question gets in the way.
        QLineEdit::focusOutEvent(event);
        // m_checked is set without a check, which makes Validate skip its file tests until an edit
        // or OnCommit clears the flag. The folder stays in m_directory, where OnBrowse picks it
        // up.
        m_modified = false;
        m_checked = true;
        return;
    }
    if (!otherWindow)
        PrependDirectory();
    CVXTextCtrl::focusOutEvent(event);
}

// Makes up for the joining that focusOutEvent left out on the way to the button, unless the focus
// went back to the field, where the user may go on typing a bare name.
void CVXFilenameCtrl::OnAuxButtonFocusLost()
{
    if (QApplication::focusWidget() == this)
        return;
    PrependDirectory();
}

void CVXFilenameCtrl::OnBrowse()
{
    if (!isEnabled())
        return;
    const int kind = m_item->m_nItemType;
    const bool open = kind == GD_INFILE || kind == GD_OPT_INFILE;
    vx::FileDialogRequest request;
    request.mode = open ? vx::FileDialogRequest::Open : vx::FileDialogRequest::Save;
    request.title = m_item->CallerLabel();
    switch (kind) {
    case GD_INFILE: request.mustExist = true; request.overwritePrompt = false; break;
    case GD_OUTFILE: request.mustExist = false; request.overwritePrompt = true; break;
    case GD_APPENDFILE:
    case GD_APPENDFILE_NO: request.mustExist = false; request.overwritePrompt = false; break;
    case GD_FILENAME:
    case GD_OPT_INFILE: request.mustExist = false; request.overwritePrompt = false; break;
    default: InternalError(QStringLiteral("Unknown item type in CVXFilenameCtrl")); return;
    }
    const QString ext = m_item->browseExtension.toLower();
    const QString& all = LoadStringCached(IDS_ALL_FILES);
    QString filter;
    if (ext.isEmpty())
        filter = vx::FormatPrintf(QStringLiteral("%s|*.*||"), all);
    else if (open && ext.mid(1, 2) == QLatin1String("wk"))
        filter = vx::FormatPrintf(QStringLiteral("%s|*.vwk;*.qwk;*.kwk|%s|*.*||"), LoadStringCached(IDS_WORKFILES), all);
    else
        filter = vx::FormatPrintf(QStringLiteral("%s %s|*.%s|%s|*.*||"), ext, LoadStringCached(IDS_FILES), ext, all);
    request.filters = vx::QtFileFilters(filter);
    request.defaultSuffix = ext;

    // The first match decides where the dialog opens: a trailing separator means a folder, then
    // comes an existing file with the extension added, then an existing folder, and last the text
    // as a proposed name.
    const QString start = m_directory + text();
    if (EndsWithSeparator(start)) {
        request.folder = start.left(start.size() - 1);
    } else if (!ext.isEmpty() && QFileInfo::exists(WithExtension(start, m_item->browseExtension))) {
        request.ProposePath(QFileInfo(WithExtension(start, m_item->browseExtension)).absoluteFilePath());
    } else if (!start.isEmpty() && QFileInfo(start).isDir()) {
        request.folder = start;
    } else {
        request.ProposePath(start);
    }

    const vx::FileDialogResult result = vx::GetUi().FileDialog(request);
    if (!result.accepted || result.paths.isEmpty())
        return;
    // The dialog's path replaces folder and name together; a folder left over would be put in
    // front of it at the next OnBrowse.
    m_directory.clear();
    m_value = result.paths.front();
    CopyToCaller(false);
    // During a running exchange no second one is started from inside it.
    if (!m_dialog->InUpdateData())
        m_dialog->UpdateData(false);
}

} // namespace vxgd
