/*
 * Turns an array of caller-owned item records into a modal dialog and brings the answers back. The
 * records become setup items, those become page templates, and the templates become a lone dialog
 * or a property sheet; DoModal drives this order, and the templates rely on labels, pages and
 * control classes that BuildSetupItems fills in. The caller's variables are worked on in place, so
 * copies are taken before the first change and put back on a failed build or a cancel. A broken
 * contract goes to InternalError, which returns when an exit hook is set, so the code after such a
 * call still has to back out. While the dialog is open, reloads go through the run to the pages
 * that have a window.
 */
#include "gdrun.h"

#include "gddialog.h"
#include "gdmnemonics.h"
#include "gdstrings.h"

#include "vx/commandtarget.h"
#include "vx/messagebox.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxstatusline.h"
#include "vxdb/vxunits.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

// ---- GetdataFunc -------------------------------------------------------------------------

bool GetdataFunc::Call(int* answer, CVXJob* job, GetdataItem* items, void* value, const QString& label,
                       GetdataParam param) const
{
    // Stays 0 for the form None, so a missing callback counts as a successful call that answered
    // 0.
    int result = 0;
    switch (m_form) {
    case None:
        break;
    case Value:
        result = m_value(job, items, value);
        break;
    // A distance function needs a double and its units, which this signature doesn't carry. The
    // false return leaves *answer untouched and tells the caller that the callback doesn't fit the
    // field.
    case Distance:
        return false;
    case Label:
        result = m_label(job, items, value, label);
        break;
    case LabelParam:
        result = m_labelParam(job, items, value, label, param);
        break;
    }
    // A null answer means the caller doesn't want the result, as in the build-time calls.
    if (answer)
        *answer = result;
    return true;
}

bool GetdataFunc::CallDistance(int* answer, CVXJob* job, GetdataItem* items, double* value, int units,
                               const QString& label, GetdataParam param) const
{
    // The other forms are accepted on distance fields too; their void pointer then points to the
    // double, not to the caller's integer variable.
    if (m_form != Distance)
        return Call(answer, job, items, value, label, param);
    const int result = m_distance(job, items, value, units);
    if (answer)
        *answer = result;
    return true;
}

namespace vxgd {

// ---- kinds -------------------------------------------------------------------------------

bool IsValidKind(int kind)
{
    // The range 0 to 23 has gaps at 12, 19 and 20. The flag bits must be masked off first, as the
    // callers here do with GD_KIND_MASK.
    return kind >= 0 && kind <= 23 && kind != 12 && kind != 19 && kind != 20;
}

bool IsFileKind(int kind)
{
    // These kinds have a QString behind their value pointer, and Snapshot and Restore cast on the
    // strength of this list. A kind added here must keep to that.
    switch (kind) {
    case GD_INFILE:
    case GD_OUTFILE:
    case GD_APPENDFILE:
    case GD_FILENAME:
    case GD_APPENDFILE_NO:
    case GD_OPT_INFILE:
        return true;
    default:
        return false;
    }
}

bool IsToggleKind(int kind)
{
    // GD_LIST_TOGGLE is left out on purpose: it has choices as well, but its variable is not a
    // single index that could be clamped.
    return kind == GD_CHAR_TOGGLE || kind == GD_SHORT_TOGGLE;
}

bool IsDistanceKind(int kind)
{
    // Both kinds keep a 32-bit integer in the caller's variable and carry their units in the
    // hundreds of param.
    return kind == GD_DISTANCE || kind == GD_AREA;
}

bool IsCheckBoxPair(const QString& first, const QString& second)
{
    auto same = [](const QString& choice, uint32_t id) {
        QString c = choice;
        while (c.endsWith(u' '))
            c.chop(1);
        return c.compare(LoadStringCached(id), Qt::CaseInsensitive) == 0;
    };
    // The order counts: No then Yes matches, Yes then No does not, and BuildSetupItem then picks
    // radio buttons.
    return (same(first, IDS_NO) && same(second, IDS_YES)) || (same(first, IDS_OFF) && same(second, IDS_ON));
}

// ---- internal errors, the clock, help ----------------------------------------------------

namespace {

// A function-local static is built on first use, so the hook can be set or read during static
// initialisation elsewhere. Empty means that InternalError ends the process.
InternalErrorExit& ExitHook()
{
    static InternalErrorExit exit;
    return exit;
}

GetdataClock& Clock()
{
    static GetdataClock clock;
    return clock;
}

} // namespace

void InternalError(const QString& message)
{
    vx::MessageBox(message + QStringLiteral("\nPlease report the circumstances of this error\nto Tarvelon Customer Support"),
                   vx::MB_OK | vx::MB_ICONEXCLAMATION);
    // The hook gets the bare message without the support text. Without a hook, std::_Exit ends the
    // process at once: no destructors or atexit handlers run, and no variable is restored.
    if (ExitHook()) {
        ExitHook()(message);
        return;
    }
    // A caller broke the library's contract; nothing sensible can follow.
    std::_Exit(EXIT_FAILURE);
}

// Hands back the hook that was in force, so that a temporary replacement can be undone by passing
// it in again.
InternalErrorExit SetInternalErrorExit(InternalErrorExit exit)
{
    InternalErrorExit previous = std::move(ExitHook());
    ExitHook() = std::move(exit);
    return previous;
}

QString CurrentDateText()
{
    // The clock is read once and split afterwards; two readings could pair the old date with the
    // new time at midnight. 5 March 2031, 9:07 gives "05/03/31 09:07".
    const QDateTime now = Clock() ? Clock()() : QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return vx::FormatPrintf(QStringLiteral("%02d/%02d/%02d %02d:%02d"), d.day(), d.month(), d.year() % 100, t.hour(),
                            t.minute());
}

GetdataClock SetGetdataClock(GetdataClock clock)
{
    GetdataClock previous = std::move(Clock());
    Clock() = std::move(clock);
    return previous;
}

// BuildSetupItem installs this on date fields that bring no auxiliary function. The value must
// point to a QString; null is accepted and writes nothing.
int CurrentTimeAux(CVXJob*, GetdataItem*, void* value)
{
    if (value)
        *static_cast<QString*>(value) = CurrentDateText();
    return GD_NO_REFRESH;
}

GetdataHelpFunc& HelpFunction()
{
    static GetdataHelpFunc help = nullptr;
    return help;
}

// ---- repeating groups --------------------------------------------------------------------

RepeatingGroup FindRepeatingGroup(const QStringList& labels)
{
    // Two periods of at least two labels need four entries, hence the bound i + 3 < n. For Title,
    // Layer, Width, Layer, Width, index 0 has no repeat; index 1 recurs at 3, so p = 2, both pairs
    // agree and the answer is {1, 2}.
    const int n = int(labels.size());
    for (int i = 0; i + 3 < n; ++i) {
        int p = 0;
        // Starting at i + 2 keeps the period at two or more. The search stops at the first repeat,
        // so a longer period that contains its own first label again is not tried: A B A C A B A C
        // yields no group.
        for (int j = i + 2; j < n; ++j) {
            if (labels[j] == labels[i]) {
                p = j - i;
                break;
            }
        }
        // The second period must fit completely into the list; a partial repeat at the end is not
        // enough to form a group.
        if (p == 0 || i + 2 * p > n)
            continue;
        bool repeats = true;
        // Two periods are compared and no more. Labels after them may differ, and
        // SplitRepeatingGroups still pages them along with the group.
        for (int k = p - 1; k >= 0 && repeats; --k)
            repeats = labels[i + k] == labels[i + p + k];
        if (repeats)
            return {i, p};
    }
    return {};
}

bool SplitRepeatingGroups(const QStringList& labels, QStringList& pages, const QString& general,
                          const QString& setup, const QString& pageWord)
{
    // Labels and pages run in parallel, so pages needs an entry for each label. It is changed in
    // place, and not at all when there is no group.
    const RepeatingGroup group = FindRepeatingGroup(labels);
    if (group.start < 0)
        return false;
    for (int k = 0; k < group.start; ++k) {
        // The first field with a page of its own ends the renaming; default-page fields behind it
        // keep the default page.
        if (pages[k] != general)
            break;
        pages[k] = setup;
    }
    // Pages break between whole periods, so a group's fields stay together. With start 2 and
    // period 3, a page takes 15 fields: 2 to 16 go to page 1, and field 17 gives (17 - 2) / 15 + 1
    // = 2.
    const int perPage = 5 * group.period;
    for (int k = group.start; k < int(pages.size()); ++k) {
        if (pages[k] != general)
            break;
        pages[k] = vx::FormatPrintf(QStringLiteral("%s %d"), pageWord, (k - group.start) / perPage + 1);
    }
    return true;
}

// ---- setup items -------------------------------------------------------------------------

int CVXSetupItem::ItemUnits() const
{
    // The param packs two numbers: 203 means units 2 and format code 3.
    return Param() / 100;
}

int CVXSetupItem::FormatCode() const
{
    // The remainder takes the sign of param in C++, so -7 gives -7 here and is turned into code 7.
    const int code = Param() % 100;
    return code < 0 ? -code : code;
}

CVXJob* CVXSetupItem::Job() const
{
    return run ? run->Job() : nullptr;
}

namespace {

int ValueSize(int kind, int param)
{
    // For plain variables this is the number of bytes Snapshot copies, so it must match the
    // caller's type. A list toggle takes param bytes, and param is its number of choices too.
    // Text, dates, file names and layer groups are copied as objects, whatever size is given here.
    switch (kind) {
    case GD_UCHAR:
    case GD_CHAR:
    case GD_CHAR_TOGGLE:
        return 1;
    case GD_USHORT:
    case GD_SHORT:
    case GD_SHORT_TOGGLE:
        return 2;
    case GD_ULONG:
    case GD_FLOAT:
    case GD_DISTANCE:
    case GD_AREA:
        return 4;
    case GD_DOUBLE:
        return 8;
    case GD_LIST_TOGGLE:
    case GD_TEXT:
    case GD_LAYERGROUP:
        return std::max(param, 0);
    case GD_DATE:
        return 14;
    default:
        return 255; // the file kinds: strings copied whole
    }
}

VariableSnapshot Snapshot(const GetdataItem& item)
{
    // Needs a valid kind and a non-null value, which BuildSetupItems checks first. QString and
    // CVXLayerGroup go through their own assignment because a raw byte copy would bypass their
    // ownership of data.
    VariableSnapshot s;
    const int kind = item.kind & GD_KIND_MASK;
    if (kind == GD_LAYERGROUP)
        s.group = *static_cast<const CVXLayerGroup*>(item.value);
    else if (kind == GD_TEXT || kind == GD_DATE || IsFileKind(kind))
        s.text = *static_cast<const QString*>(item.value);
    else
        s.bytes = QByteArray(static_cast<const char*>(item.value), ValueSize(kind, item.param.Number()));
    return s;
}

void Restore(const GetdataItem& item, const VariableSnapshot& s)
{
    // Mirrors the branches of Snapshot; the two must stay in step. The byte count comes from the
    // copy itself, so a param changed during the run can't alter how much is written back.
    const int kind = item.kind & GD_KIND_MASK;
    if (kind == GD_LAYERGROUP && s.group)
        *static_cast<CVXLayerGroup*>(item.value) = *s.group;
    else if (kind == GD_TEXT || kind == GD_DATE || IsFileKind(kind))
        *static_cast<QString*>(item.value) = s.text;
    else if (!s.bytes.isEmpty())
        std::memcpy(item.value, s.bytes.constData(), size_t(s.bytes.size()));
}

// Brings a choice index into 0 to count - 1: with three choices, -1 becomes 0 and 7 becomes 2. The
// count must be positive, and T must have the width of the caller's variable.
template <class T>
void Clamp(void* value, int count)
{
    T& v = *static_cast<T*>(value);
    if (v < 0)
        v = 0;
    else if (int(v) >= count)
        v = T(std::min<int>(count - 1, std::numeric_limits<T>::max()));
}

} // namespace

// ---- the run -----------------------------------------------------------------------------

CVXGetdata::CVXGetdata(CVXJob* job, int helpId, GetdataItem* items, int nItems)
    : m_job(job), m_statusLine(job ? std::make_unique<CVXStatusLine>(job) : std::make_unique<CVXStatusLine>()),
      m_items(items), m_nItems(items ? std::max(nItems, 0) : 0), m_helpId(helpId)
{
}

CVXGetdata::~CVXGetdata()
{
    // The sheet goes first because it was given plain pointers to the pages, which m_pages owns.
    // The setup items outlast the dialogs that were built from them.
    m_sheet.reset();
    m_dialog.reset();
    m_pages.clear();
    m_setup.clear();
    m_statusLine.reset();
}

// Call this before DoModal, since BuildTemplates sets aside the header block and measures its
// width from these values.
void CVXGetdata::SetHeaderLines(int nLines, GetdataHeaderFunc func)
{
    m_nHeaderLines = nLines;
    m_headerFunc = func;
}

void CVXGetdata::SetCallerButton(GetdataButtonFunc func, void* data, const QString& label)
{
    m_buttonFunc = func;
    m_buttonData = data;
    // A null function removes the button; the old label stays but Buttons no longer passes it on.
    // The data pointer is handed back as it is, so it must stay valid while the button can be
    // pressed.
    if (func)
        m_buttonLabel = label;
}

GetdataButtons CVXGetdata::Buttons() const
{
    GetdataButtons b;
    // The caller's button takes the place of Print. The units and init flags are meaningful after
    // BuildSetupItems has run.
    b.print = m_canPrint && !m_buttonFunc;
    b.units = m_hasUnits;
    b.init = m_hasInit;
    b.callerLabel = m_buttonFunc ? m_buttonLabel : QString();
    return b;
}

int CVXGetdata::MapResult(int result)
{
    // DoModal returns the raw result and uses this mapping to decide on restoring. The 0 of a run
    // that could not be built maps to 0, not to a cancel.
    switch (result) {
    case vx::IDOK:
    case vx::IDYES:
        return 1;
    case vx::IDCANCEL:
    case 3: // IDABORT
        return -1;
    default:
        return 0;
    }
}

bool CVXGetdata::BuildSetupItem(GetdataItem& item, CVXSetupItem& out)
{
    // The refusals all come before the first write to this record or its variable. Clamping and
    // the default date follow once the record is accepted.
    const int kind = item.kind & GD_KIND_MASK;
    if (!IsValidKind(kind)) {
        InternalError(QStringLiteral("CVXSetupItem Constructor: Unknown m_nItemType"));
        return false;
    }
    if (!item.value) {
        InternalError(QStringLiteral("CVXSetupItem Constructor: No variable for \"%1\"").arg(item.label));
        return false;
    }
    const int param = item.param.Number();
    out.run = this;
    out.items = m_items;
    out.item = &item;
    out.m_nItemType = kind;
    out.readOnly = (item.kind & GD_READONLY) != 0;
    out.printBreak = (item.kind & GD_PRINT_BREAK) != 0;
    out.value = item.value;
    out.valueSize = ValueSize(kind, param);
    // The units later index the conversion tables in CallBuildTimeCallback, so a bad number has to
    // stop here.
    if (IsDistanceKind(kind) && !IsValidUnits(param / 100)) {
        InternalError(QStringLiteral("CVXSetupItem Constructor: Unknown units for \"%1\"").arg(item.label));
        return false;
    }

    // Choices exist for toggles only; a toggle without choices shows an empty list.
    const int nChoices = (IsToggleKind(kind) || kind == GD_LIST_TOGGLE) ? std::max(param, 0) : 0;
    // The stored index must name an existing choice before a control shows it. With no choices
    // there is no valid index, so the variable is left alone.
    if (IsToggleKind(kind) && nChoices > 0) {
        if (kind == GD_CHAR_TOGGLE)
            Clamp<int8_t>(item.value, nChoices);
        else
            Clamp<int16_t>(item.value, nChoices);
    }
    // The function is stored in the caller's own record, which the snapshots don't cover. A date
    // field that brings its own auxiliary function keeps its text, even an empty one.
    if (kind == GD_DATE && !item.auxFunc) {
        item.auxFunc = &CurrentTimeAux;
        QString& text = *static_cast<QString*>(item.value);
        if (text.isEmpty())
            text = CurrentDateText();
    }

    out.label = item.label;
    // A null page means the default page, whose name is also what SplitRepeatingGroups compares
    // against.
    out.page = item.page ? QString::fromUtf8(item.page) : LoadStringCached(IDS_GENERAL);
    out.prompt = item.prompt;
    if (IsFileKind(kind) && item.param.Text() && *item.param.Text()) {
        const QString param = QString::fromUtf8(item.param.Text());
        // Takes what follows the last dot: "*.txt" gives "txt". Without a dot lastIndexOf returns
        // -1, so the text is taken from position 0, whole.
        out.browseExtension = param.mid(param.lastIndexOf(u'.') + 1);
    }

    switch (kind) {
    case GD_TEXT:
    case GD_DATE:
    case GD_LAYERGROUP:
        out.controlClass = CC_TEXT;
        break;
    case GD_UCHAR:
    case GD_USHORT:
    case GD_ULONG:
    case GD_SHORT:
    case GD_CHAR:
        out.controlClass = CC_INTEGER;
        break;
    case GD_FLOAT:
    case GD_DOUBLE:
        out.controlClass = CC_FLOAT;
        break;
    case GD_DISTANCE:
    case GD_AREA:
        out.controlClass = CC_DISTANCE;
        break;
    case GD_LIST_TOGGLE:
        out.controlClass = CC_LISTBOX;
        break;
    case GD_CHAR_TOGGLE:
    case GD_SHORT_TOGGLE: {
        // A toggle may have a count but no choice array; its choices then count as empty strings.
        const auto choice = [&](int i) { return item.choices ? item.choices[i] : QString(); };
        // Two or three choices fit radio buttons, or a check box for a no/yes or off/on pair. One
        // choice, four or more, or an auxiliary function leads to a combo box.
        if ((nChoices == 2 || nChoices == 3) && !item.auxFunc)
            out.controlClass = nChoices == 2 && IsCheckBoxPair(choice(0), choice(1)) ? CC_CHECKBOX : CC_RADIO;
        else
            out.controlClass = CC_COMBOBOX;
        break;
    }
    default:
        out.controlClass = CC_FILENAME;
        break;
    }
    // A check box keeps no choices, so ChoiceCount is 0 for it although param says 2.
    if (out.controlClass != CC_CHECKBOX) {
        for (int i = 0; i < nChoices; ++i)
            out.choices << (item.choices ? item.choices[i] : QString());
    }
    return true;
}

void CVXGetdata::CallBuildTimeCallback(CVXSetupItem& s)
{
    const GetdataItem& item = *s.item;
    if (!item.callback)
        return;
    bool ok = true;
    // Distance callbacks see a converted local double, so changing it doesn't reach the caller's
    // variable. For other kinds the callback gets the variable itself.
    if (IsDistanceKind(s.m_nItemType)) {
        const int units = s.ItemUnits();
        const int32_t v = *static_cast<const int32_t*>(s.value);
        double inUnits = v * (s.m_nItemType == GD_AREA ? UnitsPerSquareMicron[units] : UnitsPerNanometre[units]);
        ok = item.callback.CallDistance(nullptr, m_job, m_items, &inUnits, units);
    } else {
        ok = item.callback.Call(nullptr, m_job, m_items, s.value);
    }
    // Reached when a distance-form callback sits on a field of another kind, the one combination
    // that Call refuses.
    if (!ok)
        InternalError(QStringLiteral("GetDataDDV: Invalid callback for \"%1\"").arg(item.label));
}

bool CVXGetdata::BuildSetupItems()
{
    const QString& general = LoadStringCached(IDS_GENERAL);
    // The default page name marks fields without a page and starts the page walk below, so an
    // empty one can't be used.
    if (general.isEmpty()) {
        InternalError(QStringLiteral("IDS_GENERAL is not defined in string table"));
        return false;
    }
    // An empty array gives false without a message, and DoModal then answers 0.
    if (m_nItems == 0)
        return false;
    if (m_items[0].label.isEmpty())
        m_canPrint = false;

    // Cancel promises every variable as it was before the run, so the copies come before any
    // clamping, default date or build-time callback changes one.
    m_snapshots.clear();
    m_snapshots.reserve(size_t(m_nItems));
    for (int i = 0; i < m_nItems; ++i) {
        const int kind = m_items[i].kind & GD_KIND_MASK;
        // An unusable record still gets an empty entry, which keeps the copies at the same indices
        // as the items.
        m_snapshots.push_back(IsValidKind(kind) && m_items[i].value ? Snapshot(m_items[i]) : VariableSnapshot());
    }

    m_setup.clear();
    m_setup.reserve(size_t(m_nItems));
    // An item's callback runs before the next record is read, so changes it makes to later records
    // or variables are picked up. A failure leaves earlier variables already changed; DoModal puts
    // them back.
    for (int i = 0; i < m_nItems; ++i) {
        CVXSetupItem s;
        if (!BuildSetupItem(m_items[i], s))
            return false;
        m_setup.push_back(std::move(s));
        CallBuildTimeCallback(m_setup.back());
        // Both flags must be final before mnemonics are assigned, because the Units and Init
        // buttons reserve letters on the pages.
        m_hasUnits = m_hasUnits || m_setup.back().controlClass == CC_DISTANCE;
        m_hasInit = m_hasInit || bool(m_items[i].initFunc);
    }

    QStringList labels, pages;
    for (const CVXSetupItem& s : m_setup) {
        labels << s.label;
        pages << s.page;
    }
    // Splitting comes before the mnemonics: an inserted '&' would spoil the label comparison, and
    // letters are shared out per page.
    if (SplitRepeatingGroups(labels, pages, general, LoadStringCached(IDS_SETUP), LoadStringCached(IDS_PAGE))) {
        m_singlePage = false;
        for (size_t i = 0; i < m_setup.size(); ++i)
            m_setup[i].page = pages[qsizetype(i)];
    }

    // Starting from the default page means that one differently named page is enough for a
    // property sheet. Pages General, General, Setup give the ranges 0 to 2 and 2 to 3. If the
    // first field already has another page, the first range is empty and AssignPageMnemonics
    // returns at once.
    QString running = general;
    size_t start = 0;
    for (size_t i = 0; i < m_setup.size(); ++i) {
        if (m_setup[i].page != running) {
            m_singlePage = false;
            AssignPageMnemonics(start, i);
            start = i;
            running = m_setup[i].page;
        }
    }
    // The loop closes a page when the next one begins, so the last page is closed here.
    AssignPageMnemonics(start, m_setup.size());
    return true;
}

void CVXGetdata::AssignPageMnemonics(size_t first, size_t last)
{
    if (first >= last)
        return;
    std::vector<MnemonicEntry> entries;
    // The button texts go in first, and their count becomes the offset at which the field entries
    // begin. A position of -1 stands for no letter assigned yet.
    for (uint32_t id : {IDS_OK, IDS_CANCEL, IDS_HELP})
        entries.push_back({LoadStringCached(id), -1});
    if (m_canPrint)
        entries.push_back({LoadStringCached(IDS_PRINT), -1});
    if (m_hasUnits)
        entries.push_back({LoadStringCached(IDS_UNITS), -1});
    if (m_hasInit)
        entries.push_back({LoadStringCached(IDS_INIT), -1});
    const size_t buttons = entries.size();
    for (size_t i = first; i < last; ++i) {
        const CVXSetupItem& s = m_setup[i];
        // For radio buttons the choices get letters and the group's label gets none.
        if (s.controlClass == CC_RADIO) {
            for (const QString& c : s.choices)
                entries.push_back({c, -1});
        } else if (!s.label.isEmpty()) {
            entries.push_back({s.label, -1});
        }
    }
    if (entries.size() == buttons)
        return;
    AssignMnemonics(entries);
    // This walk must take the same branches as the one above, since e steps through the entries by
    // order alone. A condition changed in one loop and not the other would put letters on the
    // wrong labels.
    size_t e = buttons;
    for (size_t i = first; i < last; ++i) {
        CVXSetupItem& s = m_setup[i];
        if (s.controlClass == CC_RADIO) {
            for (QString& c : s.choices) {
                // A choice that got no letter receives a trailing blank instead of an '&'.
                const int pos = entries[e++].position;
                c = pos < 0 ? c + u' ' : InsertMnemonic(c, pos);
            }
        } else if (!s.label.isEmpty()) {
            s.label = InsertMnemonic(s.label, entries[e++].position);
        }
    }
}

namespace {

int LongestLabel(const std::vector<CVXSetupItem>& setup, size_t first, size_t last)
{
    int longest = 0;
    for (size_t i = first; i < last; ++i) {
        // Check boxes don't widen the label column; a range made up of them gives 0.
        if (setup[i].controlClass != CC_CHECKBOX)
            longest = std::max(longest, ShownLength(setup[i].label));
    }
    return longest;
}

} // namespace

std::vector<CVXGetdata::PageTemplate> CVXGetdata::BuildTemplates(int focusItem)
{
    std::vector<PageTemplate> templates;
    const int nSetup = int(m_setup.size());
    // An index outside the items falls back to the first field in a lone dialog. In a sheet no
    // field is marked then, and the first page opens.
    const bool focusInside = focusItem >= 0 && focusItem < nSetup;
    // The header block is as wide as its longest line.
    int headerWidth = 20;
    if (QString header; HeaderText(header)) {
        // A line of 30 characters asks for 4 * 30 + 8 = 128; the minimum of 20 covers lines of up
        // to 3. The empty piece after the final newline asks for 8 and changes nothing.
        for (const QString& line : header.split(u'\n'))
            headerWidth = std::max(headerWidth, 4 * int(line.size()) + 8);
    }
    const bool header = m_nHeaderLines > 0 && m_headerFunc;

    if (m_singlePage) {
        auto templ = std::make_unique<CVXDlgTemplate>(Buttons(), false, m_caption);
        templ->SetLabelWidth(LongestLabel(m_setup, 0, m_setup.size()));
        if (header)
            templ->AddHeaderBlock(m_nHeaderLines, headerWidth);
        const int focus = focusInside ? focusItem : 0;
        for (int i = 0; i < nSetup; ++i)
            templ->AddField(m_setup[size_t(i)], i == focus);
        templ->Finish();
        templates.push_back({std::move(templ), true});
        return templates;
    }

    for (size_t first = 0; first < m_setup.size();) {
        size_t last = first + 1;
        // A page is a run of neighbouring items with the same name. If a name comes back after
        // another page, it starts a second page with the same title.
        while (last < m_setup.size() && m_setup[last].page == m_setup[first].page)
            ++last;
        auto templ = std::make_unique<CVXDlgTemplate>(Buttons(), true, m_setup[first].page);
        templ->SetLabelWidth(LongestLabel(m_setup, first, last));
        // The header block goes on the first page and is not repeated.
        if (templates.empty() && header)
            templ->AddHeaderBlock(m_nHeaderLines, headerWidth);
        bool holdsFocus = false;
        for (size_t i = first; i < last; ++i) {
            const bool focus = focusInside && size_t(focusItem) == i;
            holdsFocus = holdsFocus || focus;
            templ->AddField(m_setup[i], focus);
        }
        templ->Finish();
        templates.push_back({std::move(templ), holdsFocus});
        first = last;
    }
    return templates;
}

void CVXGetdata::CreateDialogs(int focusItem)
{
    std::vector<PageTemplate> templates = BuildTemplates(focusItem);
    if (m_singlePage) {
        // Read before the call below, which takes over the template.
        const int focusId = templates.front().templ->FocusId();
        m_dialog = std::make_unique<CVXDialog>();
        m_dialog->Initialise(this, std::move(templates.front().templ), focusId);
        return;
    }
    int startPage = 0;
    for (PageTemplate& t : templates) {
        const int focusId = t.templ->FocusId();
        auto page = std::make_unique<CVXDialog>();
        page->Initialise(this, std::move(t.templ), focusId);
        // The size before push_back is the index this page is about to get.
        if (t.holdsFocus)
            startPage = int(m_pages.size());
        m_pages.push_back(std::move(page));
    }
    // The sheet receives plain pointers, so the pages stay owned by m_pages and must outlive it.
    m_sheet = std::make_unique<CVXPropertySheet>(this, m_caption, QApplication::activeWindow(), startPage);
    for (const auto& page : m_pages)
        m_sheet->AddPage(page.get());
    m_sheet->Prepare();
}

int CVXGetdata::DoModal(const QString& caption, int focusItem)
{
    m_caption = caption;
    // Earlier items may already have been clamped or changed by callbacks when a later one fails,
    // so the copies go back here as well.
    if (!BuildSetupItems()) {
        RestoreSnapshots();
        return 0;
    }
    CreateDialogs(focusItem);
    int result = 0;
    if (m_dialog) {
        result = m_dialog->DoModal();
    } else if (m_sheet) {
        result = m_sheet->DoModal();
        // A sheet that ends with 0 counts as cancelled; this restores the variables and keeps 0
        // for a run that wasn't built.
        if (result == 0)
            result = vx::IDCANCEL;
    } else {
        InternalError(QStringLiteral("CVXGetdata::DoModal: Internal Error. No dialog or property sheet to invoke."));
        return 0;
    }
    if (MapResult(result) == -1)
        RestoreSnapshots();
    // Marked files go after acceptance alone, so a cancelled run leaves them on disk.
    if (result == vx::IDOK || result == vx::IDYES)
        DeleteMarkedFiles();
    return result;
}

bool CVXGetdata::HeaderText(QString& text)
{
    if (m_nHeaderLines <= 0 || !m_headerFunc)
        return false;
    text.clear();
    for (int i = 0; i < m_nHeaderLines; ++i) {
        // A fresh line per call means that a header function which writes nothing produces a blank
        // line. The display units are passed in, so text fetched after a units change can follow
        // it.
        QString line;
        m_headerFunc(m_job, m_items, i, &line, m_displayUnits);
        text += line + u'\n';
    }
    return true;
}

void CVXGetdata::CallCallerButton()
{
    if (m_buttonFunc)
        m_buttonFunc(m_buttonData);
}

std::vector<CVXDialog*> CVXGetdata::AllPages() const
{
    // CreateDialogs fills either the lone dialog or the page list, so callers can treat both
    // layouts alike.
    std::vector<CVXDialog*> pages;
    if (m_dialog)
        pages.push_back(m_dialog.get());
    for (const auto& p : m_pages)
        pages.push_back(p.get());
    return pages;
}

QWidget* CVXGetdata::Window() const
{
    if (m_sheet)
        return m_sheet.get();
    if (m_dialog && m_dialog->Host())
        return m_dialog->Host();
    // With no window of its own the run falls back to the active window, which may be null.
    return QApplication::activeWindow();
}

bool CVXGetdata::InAnyExchange() const
{
    // Pages without a window are passed over before their exchange state is asked for.
    for (CVXDialog* page : AllPages()) {
        if (page->IsCreated() && page->InUpdateData())
            return true;
    }
    return false;
}

int CVXGetdata::RefreshAll()
{
    for (CVXDialog* page : AllPages()) {
        if (page->IsCreated())
            page->UpdateAllCtrls();
    }
    return 1;
}

void CVXGetdata::RequestRefreshAll()
{
    bool inUpdate = false;
    for (CVXDialog* page : AllPages())
        inUpdate = inUpdate || (page->IsCreated() && page->InFocusUpdate());
    // A reload in the middle of an exchange would overwrite what it is reading.
    if (inUpdate || InAnyExchange())
        m_refreshPending = true;
    else
        RefreshAll();
}

void CVXGetdata::FlushPendingRefresh()
{
    if (!m_refreshPending || InAnyExchange())
        return;
    // Cleared before the reload, so a request that arrives during it sets the flag anew and isn't
    // lost.
    m_refreshPending = false;
    RefreshAll();
}

void CVXGetdata::RestoreSnapshots()
{
    for (size_t i = 0; i < m_snapshots.size() && i < size_t(m_nItems); ++i) {
        const int kind = m_items[i].kind & GD_KIND_MASK;
        // The same test as when the copies were made, so the empty entries are skipped. The copies
        // are kept, and restoring twice does no harm.
        if (IsValidKind(kind) && m_items[i].value)
            Restore(m_items[i], m_snapshots[i]);
    }
}

void CVXGetdata::DeleteMarkedFiles()
{
    for (const CVXSetupItem& s : m_setup) {
        // The name is read from the caller's variable at this point, so it is the accepted one and
        // not the one from before the run.
        if (s.controlClass == CC_FILENAME && s.deleteAfterOk)
            QFile::remove(*static_cast<const QString*>(s.value));
    }
}

void CVXGetdata::Units()
{
    int units = m_displayUnits;
    // A cancel or an unchanged choice ends here without a reload.
    if (SmallDialogs().Units(units, Window()) != vx::IDOK || units == m_displayUnits)
        return;
    // Set before the reload, so that whatever reads DisplayUnits during it sees the new units.
    // Without a job the choice lives in this run alone.
    m_displayUnits = units;
    RefreshAll();
    if (m_job) {
        m_job->SetDisplayUnits(units);
        if (IVXAppServices* app = m_job->GetApp())
            app->UpdateUnitsCombo();
    }
}

void CVXGetdata::Help()
{
    if (GetdataHelpFunc help = HelpFunction())
        help(m_helpId);
    else
        MessageBoxText(QStringLiteral("Online help is not available."), vx::MB_OK | vx::MB_ICONINFORMATION);
}

void CVXGetdata::ReportInvalidAnswer(const CVXSetupItem& item)
{
    MessageBoxText(QStringLiteral("Internal Error: GETDATA Callback function for \"%1\" returned an invalid value.")
                       .arg(item.CallerLabel()),
                   vx::MB_OK | vx::MB_ICONEXCLAMATION);
}

} // namespace vxgd
