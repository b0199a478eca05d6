/*
 * Asks what to do with a document whose file is not a workfile: save it as a workfile, save it in
 * its present format, close it without saving, or cancel. BuildControls creates and binds the
 * controls, and OnInitDialog afterwards fills in the texts that depend on the path, the extension
 * and the modified flag.
 */
#include "document/savemodnonnative.h"

#include "document/docstrings.h"

#include "vx/stringcache.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CVXDlgSaveModNonnative::CVXDlgSaveModNonnative(bool modified, QString path, QString extension, QWidget* parent)
    : CVXDlg(IDD, parent), m_modified(modified), m_path(std::move(path)), m_extension(std::move(extension))
{
}

// IDOK and IDCANCEL have no entry here, so these two buttons are left to the base class.
const vx::CommandMap* CVXDlgSaveModNonnative::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXDlgSaveModNonnative>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_SAVE_AS_PRESENT, &CVXDlgSaveModNonnative::OnSaveAsPresent)
                                          .OnCommand(vx::IDNO, &CVXDlgSaveModNonnative::OnCloseWithoutSaving)
                                          .Done();
    return &map;
}

// An unmodified document passes an empty string as the second argument, so that the workfile
// extension stays the third.
QString CVXDlgSaveModNonnative::MessageText() const
{
    return vx::FormatPrintf(DocStr(IDS_NOT_NATIVE_FORMAT), m_path,
                            m_modified ? DocStr(IDS_HAS_BEEN_CHANGED) : QString(), DocStr(IDS_WORKFILE_EXT));
}

QString CVXDlgSaveModNonnative::SaveAsWorkfileText() const
{
    return QStringLiteral("&") + vx::FormatPrintf(DocStr(IDS_SAVE_AS_EXT), DocStr(IDS_WORKFILE_EXT));
}

QString CVXDlgSaveModNonnative::SaveAsPresentText() const
{
    // The ampersand goes in front of the second word, whereas SaveAsWorkfileText puts it before
    // the first, so the two buttons do not share a shortcut by position. A text like "Save as
    // .abc" has its blank at 4 and becomes "Save &as .abc"; a text without a blank gets no
    // shortcut.
    QString text = vx::FormatPrintf(DocStr(IDS_SAVE_AS_EXT), m_extension);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        text.insert(blank + 1, QLatin1Char('&'));
    return text;
}

void CVXDlgSaveModNonnative::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(this);
    message->setWordWrap(true);
    BindControl(message, IDC_MESSAGE);
    layout->addWidget(message);
    auto* row = new QHBoxLayout;
    // The array order is the order from left to right. The two save buttons start without text,
    // since OnInitDialog composes their captions.
    const struct {
        int id;
        QString text;
    } buttons[] = {{vx::IDOK, QString()},
                   {IDC_SAVE_AS_PRESENT, QString()},
                   {vx::IDNO, QStringLiteral("Close &Without Saving")},
                   {vx::IDCANCEL, QStringLiteral("Cancel")}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setAutoDefault(false);
        BindControl(button, b.id);
        row->addWidget(button);
    }
    layout->addLayout(row);
}

bool CVXDlgSaveModNonnative::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    setWindowTitle(QApplication::applicationDisplayName());
    SetDlgItemText(IDC_MESSAGE, MessageText());
    SetDlgItemText(vx::IDOK, SaveAsWorkfileText());
    SetDlgItemText(IDC_SAVE_AS_PRESENT, SaveAsPresentText());
    return true;
}
