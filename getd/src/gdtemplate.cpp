/*
 * Lays out a generated dialog as a list of control records, working in dialog units from estimated
 * text widths of 4 units a character. The calls build on each other: SetLabelWidth fixes the two
 * columns, AddHeaderBlock moves both down, AddField appends one field at a time below the last,
 * and Finish adds the buttons of a lone dialog and records the final size. The running positions,
 * width, height and last id carry the state between these calls. Fields and controls are linked
 * both ways, by ids stored in the item and by item pointers stored in the controls.
 */
#include "gdtemplate.h"

#include "gdrun.h"
#include "gdstrings.h"

#include <algorithm>
#include <cstdlib>

namespace vxgd {

namespace {

constexpr uint32_t kStyleStaticLabel = 0x50020100;
constexpr uint32_t kStyleHeader = 0x50000000;
constexpr uint32_t kStyleNumberEdit = 0x50830000;
constexpr uint32_t kStyleTextEdit = 0x50830080;
// The first radio button carries the group bit 0x00020000 and the following ones lack it, which is
// what marks where a group starts.
constexpr uint32_t kStyleFirstRadio = 0x50030009;
constexpr uint32_t kStyleNextRadio = 0x50010009;
constexpr uint32_t kStyleCheckBox = 0x50030003;
constexpr uint32_t kStyleListBox = 0x50A30808;
constexpr uint32_t kStyleComboBox = 0x50A30003;
constexpr uint32_t kStyleSmallButton = 0x50030080;
constexpr uint32_t kStyleDefaultButton = 0x50030000;
constexpr uint32_t kStyleButton = 0x50010000;
constexpr uint32_t kStyleDialog = 0x80C80880;

constexpr int kRowHeight = 14;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 15;
constexpr int kButtonStep = 54;

// The edge just past the rectangle; QRect::right() is one less, which would make every width sum
// come out short.
int Right(const QRect& r)
{
    return r.x() + r.width();
}

} // namespace

// "&Open" gives 4 and "A&&B" gives 3. An '&' at the very end has nothing to mark and is counted as
// a character.
int ShownLength(const QString& label)
{
    int n = 0;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u'&' && i + 1 < label.size())
            ++i; // "&x" shows x, "&&" shows one '&'
        ++n;
    }
    return n;
}

// ---- CDlgTempl ---------------------------------------------------------------------------

void CDlgTempl::SetHeader(uint32_t style, uint32_t exStyle, int x, int y, int cx, int cy)
{
    m_style = style;
    m_exStyle = exStyle;
    m_x = x;
    m_y = y;
    m_cx = cx;
    m_cy = cy;
}

bool CDlgTempl::AddControl(int x, int y, int cx, int cy, int id, uint32_t style, uint16_t classAtom,
                           const QString& text, uint32_t exStyle)
{
    if (classAtom < kAtomButton || classAtom > kAtomComboBox)
        return false;
    CDlgItemTempl item;
    item.style = style;
    item.exStyle = exStyle;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    item.classAtom = classAtom;
    item.title = text;
    m_items.push_back(std::move(item));
    return true;
}

// The first match wins. The pointer goes into the vector, so adding another control can invalidate
// it.
CDlgTempl::CDlgItemTempl* CDlgTempl::FindById(int id)
{
    for (CDlgItemTempl& item : m_items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

const CDlgTempl::CDlgItemTempl* CDlgTempl::FindById(int id) const
{
    return const_cast<CDlgTempl*>(this)->FindById(id);
}

// ---- CVXDlgTemplate ----------------------------------------------------------------------

CVXDlgTemplate::CVXDlgTemplate(const GetdataButtons& buttons, bool isPage, const QString& caption)
    : m_buttons(buttons), m_isPage(isPage)
{
    SetCaption(caption);
}

void CVXDlgTemplate::SetLabelWidth(int longest)
{
    m_labelX = 4;
    m_labelY = 4;
    // For a longest label of 10 characters the fields start at 66; that label is 52 wide from x 4
    // and ends at 56, leaving a gap of 10. The y positions restart at 4 here, so this must run
    // before the header block and the fields.
    m_controlX = 4 * longest + 26;
    m_controlY = 4;
}

void CVXDlgTemplate::AddHeaderBlock(int nLines, int width)
{
    // Three lines take 32 units. Both columns move down by the same amount to keep labels level
    // with their fields.
    const int height = 8 * nLines + 8;
    AddControl(m_labelX, m_labelY, width, height, ID_HEADER, kStyleHeader, kAtomStatic,
               QStringLiteral("Uninitialized Header Text."));
    m_width = std::max(m_width, m_labelX + width + 4);
    m_labelY += height;
    m_controlY += height;
    m_height = std::max(m_labelY, m_controlY);
}

int CVXDlgTemplate::UnitTagWidth()
{
    int longest = 0;
    for (int u = 0; u < 3; ++u)
        longest = std::max(longest, int(UnitName(u).size()));
    // The widest name sets the room for all units, so the button after a distance field does not
    // depend on the current unit; 6 characters give 40.
    return 4 * (longest + 4);
}

QSize CVXDlgTemplate::GetControlRect(const CVXSetupItem& item)
{
    // Sizes come from the caller's numbers and texts: computed wide, kept within what a
    // dialog can hold.
    const auto du = [](int64_t v) { return int(std::clamp<int64_t>(v, 0, 32767)); };
    const int64_t param = std::max(item.Param(), 0);
    auto longestChoice = [&] {
        int64_t n = 0;
        for (const QString& c : item.choices)
            n = std::max<int64_t>(n, c.size());
        return n;
    };
    switch (item.controlClass) {
    case CC_INTEGER:
        return {du(4 * param + 16), kRowHeight};
    case CC_FLOAT:
    case CC_DISTANCE: {
        const int code = item.FormatCode();
        // The two decimal digits of the code are added up as a character count: 53 gives 4 * (5 +
        // 3) + 16 = 48.
        return {4 * (code / 10 + code % 10) + 16, kRowHeight};
    }
    case CC_FILENAME:
        return {160, kRowHeight};
    case CC_TEXT:
        // The width stops growing at 80, reached with a value size of 17; a size of 10 gives 52.
        return {du(std::min<int64_t>(4 * int64_t(std::max(item.valueSize, 0)) + 12, 80)), kRowHeight};
    case CC_RADIO:
        // Covers the first button only; AddField works out the widths of the others.
        return {du(4 * int64_t(item.choices.value(0).size()) + 20), kRowHeight};
    case CC_CHECKBOX:
        return {du(4 * int64_t(item.label.size()) + 32), kRowHeight};
    case CC_LISTBOX:
        // Five choices give a height of 48; from 19 choices on it stays at 160.
        return {du(4 * longestChoice() + 22), du(std::min<int64_t>(8 * int64_t(item.ChoiceCount()) + 8, 160))};
    case CC_COMBOBOX:
        return {du(4 * longestChoice() + 20), du(std::min<int64_t>(14 * int64_t(item.ChoiceCount()), 80))};
    case AUXBUTTON_CTRL:
        return {14, 14};
    default:
        InternalError(QStringLiteral("GetControlRect: Unrecognized control type"));
        return {0, 0};
    }
}

// Ids are handed out in sequence. A labelled file name field added first gets 100 for the label,
// 101 for the edit box and 102 for the browse button. The item is kept by pointer, so it must
// outlive the template's use of it.
void CVXDlgTemplate::AddField(CVXSetupItem& item, bool isFocus)
{
    int id = ++m_lastId;
    const QSize size = GetControlRect(item);
    QRect label(0, 0, 4 * ShownLength(item.label) + 12, kRowHeight);
    QRect control(QPoint(0, 0), size);
    const bool checkBox = item.controlClass == CC_CHECKBOX;
    QRect row;
    // A check box carries its own text, so it starts in the label column and gets no separate
    // label.
    if (!checkBox) {
        label.moveTo(m_labelX, m_labelY);
        control.moveTo(m_controlX, m_controlY);
        row = label.united(control);
    } else {
        control.moveTo(m_labelX, m_labelY);
        row = control;
    }
    m_width = std::max(m_width, Right(row) + 4);

    if (!checkBox && !item.label.isEmpty()) {
        AddControl(label.x(), label.y(), label.width(), label.height(), id, kStyleStaticLabel, kAtomStatic,
                   item.label);
        item.labelId = id;
        id = ++m_lastId;
    }

    // Remembers where the field's own controls begin, after any label, so they can be linked to
    // the item below.
    const int first = int(m_items.size());
    switch (item.controlClass) {
    case CC_INTEGER:
    case CC_FLOAT:
    case CC_DISTANCE:
        AddControl(control.x(), control.y(), control.width(), control.height(), id, kStyleNumberEdit, kAtomEdit, {});
        break;
    case CC_FILENAME:
    case CC_TEXT:
        AddControl(control.x(), control.y(), control.width(), control.height(), id, kStyleTextEdit, kAtomEdit, {});
        break;
    case CC_RADIO: {
        int x = control.x();
        for (int i = 0; i < item.ChoiceCount(); ++i) {
            if (i > 0)
                id = ++m_lastId;
            // The buttons stand side by side on one line with gaps of 4, each as wide as its own
            // text needs; the row grows with them so the dialog becomes wide enough.
            const int w = i == 0 ? control.width() : 4 * int(item.choices[i].size()) + 20;
            AddControl(x, control.y(), w, control.height(), id, i == 0 ? kStyleFirstRadio : kStyleNextRadio,
                       kAtomButton, item.choices[i]);
            row = row.united(QRect(x, control.y(), w, control.height()));
            x += w + 4;
        }
        m_width = std::max(m_width, Right(row) + 4);
        break;
    }
    case CC_CHECKBOX:
        AddControl(control.x(), control.y(), control.width(), control.height(), id, kStyleCheckBox, kAtomButton,
                   item.label);
        break;
    case CC_LISTBOX:
        AddControl(control.x(), control.y(), control.width(), control.height(), id, kStyleListBox, kAtomListBox, {});
        break;
    case CC_COMBOBOX:
        AddControl(control.x(), control.y(), control.width(), control.height(), id, kStyleComboBox, kAtomComboBox,
                   {});
        break;
    case AUXBUTTON_CTRL:
        InternalError(QStringLiteral("CVXDlgTemplate::AddControl : Unexpected AUXBUTTON_CTRL"));
        return;
    default:
        InternalError(QStringLiteral("CVXDlgTemplate::AddControl : Unknown control type."));
        return;
    }
    // Every button of a radio group shows the field; the first one stands for it.
    for (int i = first; i < int(m_items.size()); ++i)
        m_items[size_t(i)].setupItem = &item;
    const int controlId = m_items[size_t(first)].id;
    item.controlId = controlId;
    if (isFocus)
        m_focusId = controlId;

    const bool browse = item.controlClass == CC_FILENAME;
    // A file name field gets the browse button even if it has an auxiliary function, and a combo
    // box gets neither.
    const bool aux = !browse && item.controlClass != CC_COMBOBOX && item.item && bool(item.item->auxFunc);
    if (browse || aux) {
        const int buttonId = ++m_lastId;
        int x = Right(control);
        // Leaves room for the unit tag between the field and its button.
        if (item.controlClass == CC_DISTANCE)
            x += UnitTagWidth();
        AddControl(x, control.y(), browse ? 25 : 14, control.height(), buttonId, kStyleSmallButton, kAtomButton,
                   browse ? QStringLiteral("...") : QStringLiteral(">"));
        m_items.back().setupItem = &item;
        m_items.back().isAux = true;
        m_width = std::max(m_width, x + (browse ? 25 : 14));
    }

    // A combo box's height includes its dropped list: three choices make it 42 high, yet the next
    // field starts only 14 lower.
    const int advance = item.controlClass == CC_COMBOBOX ? kRowHeight : control.height();
    m_labelY += advance;
    m_controlY += advance;
    m_height = std::max(m_labelY, m_controlY);
}

void CVXDlgTemplate::AddButtonRow()
{
    struct Button {
        int id;
        uint32_t text;
        bool wanted;
    };
    const Button all[] = {
        {1, IDS_OK, true},
        {2, IDS_CANCEL, true},
        {ID_HELP_BUTTON, IDS_HELP, true},
        {ID_PRINT, IDS_PRINT, m_buttons.print},
        {ID_UNITS, IDS_UNITS, m_buttons.units},
        {ID_INIT, IDS_INIT, m_buttons.init},
        {ID_CALLER_BUTTON, 0, !m_buttons.callerLabel.isEmpty()},
    };
    int n = 0;
    for (const Button& b : all)
        n += b.wanted ? 1 : 0;
    // Widens a narrow dialog to hold the buttons: three need at least 166. In a dialog 200 wide
    // they start at (200 - 162) / 2 = 19.
    m_width = std::max(m_width, kButtonStep * n + 4);
    int x = (m_width - kButtonStep * n) / 2;
    m_buttonRowY = m_height + 12;
    for (const Button& b : all) {
        if (!b.wanted)
            continue;
        // Text id 0 marks the caller's button, whose label comes from the caller and not from the
        // string table.
        const QString text = b.text ? LoadStringCached(b.text) : m_buttons.callerLabel;
        AddControl(x, m_buttonRowY, kButtonWidth, kButtonHeight, b.id, b.id == 1 ? kStyleDefaultButton : kStyleButton,
                   kAtomButton, text);
        x += kButtonStep;
    }
    // 12 above the buttons, 15 for their height and 4 below.
    m_height += 31;
}

void CVXDlgTemplate::Finish()
{
    // A second call would append the buttons again and add their height twice.
    if (m_done)
        return;
    m_done = true;
    if (!m_isPage)
        AddButtonRow();
    // Comes last because the button row can still change both width and height. A page skips that
    // row and keeps a button row y of -1.
    SetHeader(kStyleDialog, 0, 0, 0, m_width, m_height);
}

} // namespace vxgd
