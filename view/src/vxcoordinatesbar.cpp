/*
 * Turns a job's current location and marked counts into texts and shows them in a scrolling bar.
 * VXFormatCoordinateTexts does the conversion and formatting without touching a widget;
 * CVXCoordinatesBar::Show then sets the labels directly and passes the values through the dialog's
 * member strings and UpdateData(false). The bar keeps the texts it showed last, so that
 * RefreshCoordinateText can leave the controls alone when nothing has changed, while
 * UpdateCoordinateText writes them regardless.
 */
#include "view/vxcoordinatesbar.h"

#include "view/vxjobunits.h"

#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"
#include "vxui/vxunitstext.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr uint32_t IDS_LAYERS = 20093;
constexpr uint32_t IDS_DISTANCE = 20139;
constexpr uint32_t IDS_ABSOLUTE = 20140;
constexpr uint32_t IDS_USER = 20141;
constexpr uint32_t IDS_RELATIVE = 20142;
constexpr uint32_t IDS_PADS_AND_DRILLS = 20143;
constexpr uint32_t IDS_ROUTS_AND_TRACES = 20144;

QString Pair(double x, double y)
{
    // Each number is padded to at least 8 characters with 5 decimals, so 1.5 and -2 give "(
    // 1.50000, -2.00000)". Longer numbers widen the text instead of being cut.
    return QString::asprintf("(%8.5f, %8.5f)", x, y);
}

// A read-only text of a few lines whose right click asks the bar for help.
QPlainTextEdit* MultiLineText(QWidget* parent, int lines)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // The viewport is a widget of its own that receives the clicks, so it needs the policy as
    // well; with NoContextMenu, Qt leaves the event to the parent widget.
    edit->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Frame and document margin count twice, for top and bottom. With a frame of 1, a margin of 4
    // and a line spacing of 15, two lines need 30 + 2 + 8 = 40 pixels.
    const int frame = 2 * edit->frameWidth() + int(2 * edit->document()->documentMargin());
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + frame);
    return edit;
}

} // namespace

// Length of the offset (dx, dy). An offset along one axis returns the other component's size
// unchanged, a diagonal one is a component times SQRT2, and the rest go through hypot: (0, -3)
// gives 3, (2, -2) about 2.82843 and (3, 4) gives 5.
double VXRelativeDistance(double dx, double dy)
{
    if (dx == 0)
        return std::fabs(dy);
    if (dy == 0)
        return std::fabs(dx);
    if (dx == dy || dx == -dy)
        return std::fabs(dx) * SQRT2;
    return std::hypot(dx, dy);
}

VXCoordinateTexts VXFormatCoordinateTexts(const CVXJob& job)
{
    VXCoordinateTexts t;
    // Invalid display units fall back to millimetres. The labels and the conversions below both
    // use u, so the abbreviation always matches the numbers.
    const int u = IsValidUnits(job.GetDisplayUnits()) ? job.GetDisplayUnits() : kUnitsMillimetre;
    const QString abbrev = GetStrUnitsAbbrev(u);
    const auto label = [&](uint32_t id) { return QStringLiteral("%1 %2").arg(LoadStr(id), abbrev); };
    t.absoluteLabel = label(IDS_ABSOLUTE);
    t.userLabel = label(IDS_USER);
    t.relativeLabel = label(IDS_RELATIVE);

    const auto shown = [&](int64_t nm) { return VXJobRoundedUnits(job, nm, u); };
    const CVXPoint location = job.GetCurrentLocation();
    const CVXPoint origin = job.GetUserOrigin();
    const CVXPoint ref = job.GetRelativeRef();
    t.absolute = Pair(shown(location.x), shown(location.y));
    // Differences in 64 bits: a location and an origin at opposite ends of the range.
    t.user = Pair(shown(int64_t(location.x) - origin.x), shown(int64_t(location.y) - origin.y));
    // Kept in variables because the distance is computed from the same converted differences that
    // the pair shows, not from the nanometre values.
    const double dx = shown(int64_t(location.x) - ref.x), dy = shown(int64_t(location.y) - ref.y);
    t.relative = Pair(dx, dy) + QString::asprintf("\n%s: %8.5f", qUtf8Printable(LoadStr(IDS_DISTANCE)),
                                                  VXRelativeDistance(dx, dy));
    // In edit mode 3 the first marked count is shown alone as layers; in the other modes the two
    // counts take a line each, which is why the selection control is two lines high.
    if (job.GetEditMode() == 3)
        t.selection = QStringLiteral("%1: %2").arg(LoadStr(IDS_LAYERS)).arg(job.GetMarkedCount1());
    else
        t.selection = QStringLiteral("%1: %2\n%3: %4")
                          .arg(LoadStr(IDS_PADS_AND_DRILLS))
                          .arg(job.GetMarkedCount1())
                          .arg(LoadStr(IDS_ROUTS_AND_TRACES))
                          .arg(job.GetMarkedCount2());
    return t;
}

// ---- the bar's inside ----

CVXCoordinatesDlg::CVXCoordinatesDlg(QWidget* parent) : QWidget(parent), vx::DialogCore(this, IDD_COORDINATES_BAR)
{
    setObjectName(QStringLiteral("coordinates"));
    const QString start = QStringLiteral("[123.45678,123.456] mm");
    m_strAbsolute = m_strRelative = m_strSelection = m_strUser = start;
    EnsureControls();
}

void CVXCoordinatesDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const auto add = [&](QWidget* control, int id) {
        BindControl(control, id);
        // A narrow bar cuts the texts off rather than widening the main window.
        control->setSizePolicy(QSizePolicy::Ignored, control->sizePolicy().verticalPolicy());
        control->setMinimumWidth(0);
        layout->addWidget(control);
    };
    // The calls run from top to bottom of the bar. The User, Absolute and Relative captions are
    // only initial texts, which Show replaces with ones that carry the units.
    add(new QLabel(QStringLiteral("Selected Data"), this), IDC_SELECTED_DATA_LABEL);
    add(MultiLineText(this, 2), IDC_SELECTION_TEXT);
    add(new QLabel(QStringLiteral("User"), this), IDC_USER_LABEL);
    add(new QLabel(QStringLiteral("User Coordinates"), this), IDC_USER_TEXT);
    add(new QLabel(QStringLiteral("Absolute"), this), IDC_ABSOLUTE_LABEL);
    add(new QLabel(QStringLiteral("Abs Coordinates"), this), IDC_ABSOLUTE_TEXT);
    add(new QLabel(QStringLiteral("Relative"), this), IDC_RELATIVE_LABEL);
    add(MultiLineText(this, 2), IDC_RELATIVE_TEXT);
    // The bar is as high as its texts; the column's other bars take the rest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// Only the four value texts are exchanged; the labels are set by id in Show.
void CVXCoordinatesDlg::DoDataExchange(vx::DataExchange& dx)
{
    vx::DDX_Text(dx, IDC_ABSOLUTE_TEXT, m_strAbsolute);
    vx::DDX_Text(dx, IDC_RELATIVE_TEXT, m_strRelative);
    vx::DDX_Text(dx, IDC_SELECTION_TEXT, m_strSelection);
    vx::DDX_Text(dx, IDC_USER_TEXT, m_strUser);
}

bool CVXCoordinatesDlg::event(QEvent* event)
{
    // Help events are taken out first, and whatever is not handled there gets the normal widget
    // treatment.
    if (HandleHelpEvent(event))
        return true;
    return QWidget::event(event);
}

bool CVXCoordinatesDlg::OnContextMenu(QWidget* clicked, QPoint)
{
    return foundation_detail::ContextMenuHelp(*this, clicked);
}

bool CVXCoordinatesDlg::OnHelpInfo(const vx::HelpInfo& info)
{
    return foundation_detail::HelpInfoHelp(*this, info);
}

// ---- the bar ----

CVXCoordinatesBar::CVXCoordinatesBar(const QString& title, QWidget* parent)
    : vx::ControlBar(ID_COORDINATES_BAR, title, parent)
{
    // The texts scroll in a low bar, which so never sets a least height for the main window.
    auto* scroll = new QScrollArea(this);
    // Lets the dialog follow the width of the scroll area, so its texts are cut off at the edge
    // and no horizontal scroll bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_pDialog = new CVXCoordinatesDlg(scroll);
    m_pDialog->setAutoFillBackground(true);
    m_pDialog->setBackgroundRole(QPalette::Button);
    scroll->setWidget(m_pDialog);
    SetHosted(scroll);
}

// Writes the controls even when the texts are the same. A null job leaves the last texts standing;
// ClearCoordinateText is what empties them.
void CVXCoordinatesBar::UpdateCoordinateText(CVXJob* job)
{
    if (job)
        Show(VXFormatCoordinateTexts(*job));
}

void CVXCoordinatesBar::RefreshCoordinateText(CVXJob* job)
{
    if (!job)
        return;
    VXCoordinateTexts t = VXFormatCoordinateTexts(*job);
    // The formatting is done on each call and only the writing to the controls is saved. After
    // ClearCoordinateText nothing is recorded as shown, so the next refresh always writes.
    if (m_shown != t)
        Show(t);
}

void CVXCoordinatesBar::Show(const VXCoordinateTexts& t)
{
    m_pDialog->SetDlgItemText(IDC_ABSOLUTE_LABEL, t.absoluteLabel);
    m_pDialog->SetDlgItemText(IDC_USER_LABEL, t.userLabel);
    m_pDialog->SetDlgItemText(IDC_RELATIVE_LABEL, t.relativeLabel);
    m_pDialog->m_strAbsolute = t.absolute;
    m_pDialog->m_strUser = t.user;
    m_pDialog->m_strRelative = t.relative;
    m_pDialog->m_strSelection = t.selection;
    // Must follow the four assignments, as it copies the member strings into the controls.
    m_pDialog->UpdateData(false);
    m_shown = t;
}

// Empties the four values but leaves the labels with their last units.
void CVXCoordinatesBar::ClearCoordinateText()
{
    m_pDialog->m_strAbsolute.clear();
    m_pDialog->m_strUser.clear();
    m_pDialog->m_strRelative.clear();
    m_pDialog->m_strSelection.clear();
    m_pDialog->UpdateData(false);
    // Without this, a refresh with the same texts as before would find them equal and leave the
    // bar empty.
    m_shown.reset();
}

QString CVXCoordinatesBar::ControlText(int id) const
{
    return m_pDialog->GetDlgItemText(id);
}
