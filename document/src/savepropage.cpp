/*
 * Keeps the autosave and backup settings in the "Settings" section of the application profile and
 * edits them on a property page. OnInitDialog loads the stored values into the controls, and the
 * handlers keep check box and minutes in step under one rule: empty minutes mean that autosave is
 * off. OnApply checks the input, posts the interval through the callback, with 0 for off, and then
 * saves. Minutes range from 1 to 120 throughout.
 */
#include "document/savepropage.h"

#include "document/lumoradoc.h"

#include "vx/messagebox.h"
#include "vx/profile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {
const QString kSection = QStringLiteral("Settings");
}

// Only the exact text "TRUE" switches a flag on; any other stored text reads as off, and a missing
// entry takes the default given in the call.
CVXAutosaveSettings CVXAutosaveSettings::Load()
{
    vx::Profile& p = vx::AppProfile();
    CVXAutosaveSettings s;
    // On unless the user switched it off: a crash must not lose everything since the last save.
    s.autosave = p.GetProfileString(kSection, QStringLiteral("AUTOSAVE"), QStringLiteral("TRUE")) == QLatin1String("TRUE");
    s.backup = p.GetProfileString(kSection, QStringLiteral("BACKUP"), QStringLiteral("FALSE")) == QLatin1String("TRUE");
    bool ok = false;
    const int minutes = p.GetProfileString(kSection, QStringLiteral("AUTOSAVEMINS"), QStringLiteral("10")).toInt(&ok);
    // Text that is no number or lies out of range falls back to 10: "abc", "0" and "121" all give
    // 10, while "120" is kept.
    s.minutes = ok && minutes >= 1 && minutes <= 120 ? minutes : 10;
    return s;
}

// Writes the same spelling that Load compares with, and brings minutes into range again, so that a
// bad value set in memory never reaches the profile.
void CVXAutosaveSettings::Save() const
{
    vx::Profile& p = vx::AppProfile();
    const auto flag = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    p.WriteProfileString(kSection, QStringLiteral("AUTOSAVE"), flag(autosave));
    p.WriteProfileString(kSection, QStringLiteral("BACKUP"), flag(backup));
    p.WriteProfileString(kSection, QStringLiteral("AUTOSAVEMINS"),
                         QString::number(minutes >= 1 && minutes <= 120 ? minutes : 10));
}

// The callback may be empty; OnApply tests it before each call.
CVXSavePropPage::CVXSavePropPage(IntervalPoster postInterval)
    : CVXPropPage(IDD), m_postInterval(std::move(postInterval))
{
    SetCaption(QStringLiteral("Save"));
}

CVXSavePropPage* CreateSavePropPage(CVXSavePropPage::IntervalPoster postInterval)
{
    return new CVXSavePropPage(std::move(postInterval));
}

const vx::CommandMap* CVXSavePropPage::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXSavePropPage>(CVXPropPage::ThisCommandMap())
                                          .OnControl(vx::BN_CLICKED, IDC_AUTOSAVE, &CVXSavePropPage::OnAutosaveClicked)
                                          .OnControl(vx::EN_CHANGE, IDC_MINUTES, &CVXSavePropPage::OnMinutesChanged)
                                          .Done();
    return &map;
}

void CVXSavePropPage::BuildControls()
{
    auto* grid = new QGridLayout(this);
    auto* backup = new QCheckBox(QStringLiteral("Always create &backup copy"), this);
    BindControl(backup, IDC_BACKUP);
    grid->addWidget(backup, 0, 0, 1, 3);
    auto* autosave = new QCheckBox(QStringLiteral("&Save AutoRecover info every :"), this);
    BindControl(autosave, IDC_AUTOSAVE);
    grid->addWidget(autosave, 1, 0);
    auto* minutes = new QLineEdit(this);
    BindControl(minutes, IDC_MINUTES);
    grid->addWidget(minutes, 1, 1);
    auto* spin = new QSpinBox(this);
    // The same limits as in OnApply, so a value stepped here is always accepted.
    spin->setRange(1, 120);
    BindControl(spin, IDC_SPIN);
    grid->addWidget(spin, 1, 2);
    // Alt+M goes to the minutes field; without a buddy the label would show its ampersand.
    auto* unit = new QLabel(QStringLiteral("&minutes"), this);
    unit->setBuddy(minutes);
    grid->addWidget(unit, 1, 3);
    // The spin control steps the minutes text, as its buddy.
    QObject::connect(spin, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_initialising)
            SetDlgItemText(IDC_MINUTES, QString::number(value));
    });
}

bool CVXSavePropPage::OnInitDialog()
{
    // Filling the controls can set off the change handlers. Without this flag the page would count
    // as modified at once, and with autosave off the spin box's value would be written into the
    // empty minutes field and so switch autosave on.
    m_initialising = true;
    CVXPropPage::OnInitDialog();
    const CVXAutosaveSettings s = CVXAutosaveSettings::Load();
    CheckDlgButton(IDC_AUTOSAVE, s.autosave ? 1 : 0);
    // With autosave off the field stays empty, while the spin box still gets the stored minutes.
    m_minutesText = s.autosave ? QString::number(s.minutes) : QString();
    SetDlgItemText(IDC_MINUTES, m_minutesText);
    CheckDlgButton(IDC_BACKUP, s.backup ? 1 : 0);
    if (auto* spin = qobject_cast<QSpinBox*>(GetDlgItem(IDC_SPIN)))
        spin->setValue(s.minutes);
    m_initialising = false;
    return true;
}

void CVXSavePropPage::OnAutosaveClicked()
{
    // Switching on always starts from 10, not from the earlier value. Should the new text set off
    // OnMinutesChanged, its rule gives the same check state, so the two handlers do not work
    // against each other.
    SetDlgItemText(IDC_MINUTES, IsDlgButtonChecked(IDC_AUTOSAVE) ? QStringLiteral("10") : QString());
    SetModified(true);
}

void CVXSavePropPage::OnMinutesChanged()
{
    if (m_initialising)
        return;
    // Any text ticks the box, even an invalid one; the range is checked only in OnApply.
    CheckDlgButton(IDC_AUTOSAVE, GetDlgItemText(IDC_MINUTES).isEmpty() ? 0 : 1);
    SetModified(true);
}

bool CVXSavePropPage::OnApply()
{
    // Cleared first, so that a refused apply leaves it false.
    m_accepted = false;
    CVXAutosaveSettings s = CVXAutosaveSettings::Load();
    m_minutesText = GetDlgItemText(IDC_MINUTES);
    if (IsDlgButtonChecked(IDC_AUTOSAVE)) {
        bool ok = false;
        const int minutes = m_minutesText.trimmed().toInt(&ok);
        // Blanks around the number are allowed, so " 15 " gives 15, but an empty field, "1.5", "0"
        // and "121" are refused. At this point nothing has been posted or saved, so the old
        // settings stay in force.
        if (!ok || minutes < 1 || minutes > 120) {
            vx::MessageBox(QStringLiteral("The minutes must be between 1 and 120"), vx::MB_ICONEXCLAMATION);
            if (QWidget* edit = GetDlgItem(IDC_MINUTES))
                edit->setFocus();
            SetModified(false);
            return false;
        }
        s.minutes = minutes;
        s.autosave = true;
        if (m_postInterval)
            m_postInterval(minutes);
    } else {
        s.autosave = false;
        // Stores the default along with the off state, so the previous interval is not kept.
        s.minutes = 10;
        if (m_postInterval)
            m_postInterval(0);
        // Switching autosave off also has the active document delete its autosave. This is skipped
        // without application services, without an active document, or when that document is not a
        // CLumoraDoc.
        if (IVXAppServices* app = VXGetProcessAppServices()) {
            if (auto* doc = dynamic_cast<CLumoraDoc*>(app->GetActiveDocument()))
                doc->DeleteAutosave();
        }
    }
    s.backup = IsDlgButtonChecked(IDC_BACKUP) != 0;
    s.Save();
    m_accepted = true;
    return CVXPropPage::OnApply();
}
