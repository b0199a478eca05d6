/*
 * Edits the state of a view-repair interface through Qt controls. A changed net, colour, check box
 * or dimming value goes to the interface at once, while the redraw of the views is requested when
 * Apply calls the program's callback. Create has to run first: it obtains the interface, builds
 * the three groups and then loads the interface's state into them. The interface's highlight set
 * is the master copy of the points, and the list is rebuilt from it after each change made here.
 * The colours are kept in the panel and sent along with a net code.
 */
#include "vxrs/vxrepairstation.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The largest net code a job holds.
constexpr int kMaxNetCode = 262'143;

QIcon Swatch(QRgb colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromRgb(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // The outline of a rectangle drawn with a one-pixel pen is one pixel wider and higher than its
    // size, so 15 puts the right and bottom edges on pixel 15, the last of the pixmap.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

// A point in the active job's display units (millimetres without a job).
QString PointText(const CVXPoint& p)
{
    // Both tables are indexed by the units code, so their order must stay inch, millimetre, mil.
    static const char* const abbreviations[kUnitsCount] = {"in", "mm", "mil"};
    static const int decimals[kUnitsCount] = {5, 4, 2};
    IVXAppServices* services = VXGetProcessAppServices();
    const CVXJob* job = services ? services->GetActiveJob() : nullptr;
    // A job whose units code is out of range is treated like no job, which keeps u a valid index
    // for the tables.
    const int u = job && IsValidUnits(job->GetDisplayUnits()) ? job->GetDisplayUnits() : kUnitsMillimetre;
    // 25400000 nm gives 1.00000 in, 25.4000 mm or 1000.00 mil. QString::number ignores the user's
    // locale, so a decimal comma cannot be confused with the comma between x and y.
    const auto value = [&](int32_t nm) { return QString::number(nm * UnitsPerNanometre[u], 'f', decimals[u]); };
    return QStringLiteral("%1, %2 %3").arg(value(p.x), value(p.y), QLatin1String(abbreviations[u]));
}

} // namespace

// Leaves the panel empty; the controls and the interface come with Create.
CVXRepairStationDlg::CVXRepairStationDlg(RepairStationCallback callback, QWidget* parent)
    : QWidget(parent), m_callback(callback)
{
    setObjectName(QStringLiteral("repairstation"));
}

// Defined here because the header only forward-declares IVXViewRepair, and unique_ptr needs the
// complete type to delete it.
CVXRepairStationDlg::~CVXRepairStationDlg() = default;

// The list is built on the first call and lives as long as the program, so the reference stays
// valid. A position in it is the index ChooseColour takes. The first two entries match the
// starting colours of nets A and B.
const std::vector<std::pair<QString, QRgb>>& CVXRepairStationDlg::NetColours()
{
    static const std::vector<std::pair<QString, QRgb>> colours = {
        {QStringLiteral("Red"), qRgb(255, 0, 0)},       {QStringLiteral("Cyan"), qRgb(0, 255, 255)},
        {QStringLiteral("Yellow"), qRgb(255, 255, 0)},  {QStringLiteral("Magenta"), qRgb(255, 0, 255)},
        {QStringLiteral("Green"), qRgb(0, 255, 0)},     {QStringLiteral("Blue"), qRgb(0, 0, 255)},
        {QStringLiteral("White"), qRgb(255, 255, 255)}, {QStringLiteral("Orange"), qRgb(255, 128, 0)},
    };
    return colours;
}

// Works once: m_apply marks a built panel, and a second call returns false before it changes
// anything. The result is true even when no interface was obtained; the groups are then disabled.
bool CVXRepairStationDlg::Create(QWidget* parent)
{
    if (m_apply)
        return false;
    if (parent)
        setParent(parent);
    if (IVXAppServices* services = VXGetProcessAppServices())
        m_repair.reset(services->CreateViewRepair());
    // The controls scroll in a narrow or low bar, which so never sets a least size for the
    // main window.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* inside = new QWidget(scroll);
    scroll->setWidget(inside);
    auto* layout = new QVBoxLayout(inside);
    layout->addWidget(BuildNets(inside));
    layout->addWidget(BuildDisplay(inside));
    // The stretch of 1 gives spare height to the point list and leaves the other groups at their
    // natural height.
    layout->addWidget(BuildPoints(inside), 1);
    m_apply = new QPushButton(QStringLiteral("Apply"), inside);
    layout->addWidget(m_apply);
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    // Has to follow the Build methods, because it writes through the control pointers they set.
    FillFromRepair();
    return true;
}

QWidget* CVXRepairStationDlg::BuildNets(QWidget* parent)
{
    auto* box = new QGroupBox(QStringLiteral("Highlighted nets"), parent);
    auto* form = new QFormLayout(box);
    for (int i = 0; i < 2; ++i) {
        const bool second = i == 1;
        auto* net = new QSpinBox(box);
        net->setRange(0, kMaxNetCode);
        // Qt shows this text in place of the minimum value, so code 0 reads as None.
        net->setSpecialValueText(QStringLiteral("None"));
        // A net is set when the user has finished typing its code, not at every digit.
        net->setKeyboardTracking(false);
        auto* colour = new QToolButton(box);
        colour->setPopupMode(QToolButton::InstantPopup);
        colour->setToolTip(QStringLiteral("Colour of net %1").arg(second ? u'B' : u'A'));
        auto* menu = new QMenu(colour);
        const auto& colours = NetColours();
        for (int c = 0; c < int(colours.size()); ++c) {
            QAction* a = menu->addAction(Swatch(colours[size_t(c)].second), colours[size_t(c)].first);
            // The net and the colour index are captured by value, since the loop variables are
            // gone when the menu is used.
            connect(a, &QAction::triggered, this, [this, second, c] { ChooseColour(second, c); });
        }
        colour->setMenu(menu);
        colour->setIcon(Swatch(m_colours[i]));
        auto* row = new QHBoxLayout;
        row->addWidget(net, 1);
        row->addWidget(colour);
        form->addRow(second ? QStringLiteral("Net &B:") : QStringLiteral("Net &A:"), row);
        m_nets[i] = net;
        m_colourButtons[i] = colour;
        // SetNet reads the code from the spin box itself, so the emitted value is not passed on.
        connect(net, &QSpinBox::valueChanged, this, [this, second] { SetNet(second); });
    }
    return box;
}

// The index of a check box links its text, its place in m_params and its setter in the switch.
// FillFromRepair reads the getters in the same order, so a reordering has to be made in all these
// places.
QWidget* CVXRepairStationDlg::BuildDisplay(QWidget* parent)
{
    auto* box = new QGroupBox(QStringLiteral("Display"), parent);
    auto* layout = new QVBoxLayout(box);
    const QString texts[4] = {QStringLiteral("Show hidden layers with highlights"),
                              QStringLiteral("Show bottom plane layers"),
                              QStringLiteral("No net colours on hidden layers"), QStringLiteral("Dim bottom layers")};
    for (int i = 0; i < 4; ++i) {
        auto* check = new QCheckBox(texts[i], box);
        layout->addWidget(check);
        m_params[i] = check;
        connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
            if (!m_repair)
                return;
            const int v = on ? 1 : 0;
            switch (i) {
            case 0: m_repair->SetDisplayParam1(v); break;
            case 1: m_repair->SetDisplayParam2(v); break;
            case 2: m_repair->SetDisplayParam3(v); break;
            default: m_repair->SetDisplayParam4(v); break;
            }
        });
    }
    m_dimming = new QSpinBox(box);
    m_dimming->setRange(0, 100);
    m_dimming->setSuffix(QStringLiteral(" %"));
    m_dimming->setKeyboardTracking(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Dimming:"), m_dimming);
    layout->addLayout(form);
    // The box holds whole percent and the interface a fraction: 35 is sent as 0.35.
    connect(m_dimming, &QSpinBox::valueChanged, this, [this](int percent) {
        if (m_repair)
            m_repair->SetDimFraction(percent / 100.0);
    });
    return box;
}

// The buttons change the interface's own set through the reference it returns and then rebuild the
// list, so that row n of the list stands for point n of the set.
QWidget* CVXRepairStationDlg::BuildPoints(QWidget* parent)
{
    auto* box = new QGroupBox(QStringLiteral("Highlighted points"), parent);
    auto* layout = new QVBoxLayout(box);
    m_points = new QListWidget(box);
    layout->addWidget(m_points, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add current location"), box);
    auto* remove = new QPushButton(QStringLiteral("Remove"), box);
    auto* clear = new QPushButton(QStringLiteral("Clear"), box);
    add->setObjectName(QStringLiteral("addpoint"));
    remove->setObjectName(QStringLiteral("removepoint"));
    clear->setObjectName(QStringLiteral("clearpoints"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(clear);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] {
        IVXAppServices* services = VXGetProcessAppServices();
        CVXJob* job = services ? services->GetActiveJob() : nullptr;
        if (!m_repair || !job)
            return;
        // Equal points are not merged: adding the same location twice gives two rows.
        m_repair->GetHighlightSet().push_back(job->GetCurrentLocation());
        RefillPoints();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = m_points->currentRow();
        // The current row is -1 when the list has no current item.
        if (!m_repair || row < 0)
            return;
        std::vector<CVXPoint>& points = m_repair->GetHighlightSet();
        // The set can also be changed through ViewRepair() after the list was filled, so the row
        // may lie past its end. Nothing is erased then, and the refill brings the list up to date.
        if (row < int(points.size()))
            points.erase(points.begin() + row);
        RefillPoints();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        if (!m_repair)
            return;
        m_repair->GetHighlightSet().clear();
        RefillPoints();
    });
    return box;
}

void CVXRepairStationDlg::FillFromRepair()
{
    const bool enabled = m_repair != nullptr;
    // Disabling a group disables the controls in it. The Apply button is outside the groups and
    // stays enabled.
    for (QWidget* w : findChildren<QGroupBox*>())
        w->setEnabled(enabled);
    if (!m_repair)
        return;
    // The controls show the state without setting it again.
    const QSignalBlocker blocks[] = {QSignalBlocker(m_nets[0]), QSignalBlocker(m_nets[1]),
                                     QSignalBlocker(m_params[0]), QSignalBlocker(m_params[1]),
                                     QSignalBlocker(m_params[2]), QSignalBlocker(m_params[3]),
                                     QSignalBlocker(m_dimming)};
    VXHighlightNet second, first;
    // The second net comes first in this call, so the order of the arguments matters. Just the net
    // codes are taken from the result; the colour buttons keep showing m_colours.
    m_repair->GetHighlightNets(&second, &first);
    m_nets[0]->setValue(first.netCode);
    m_nets[1]->setValue(second.netCode);
    const int params[4] = {m_repair->GetDisplayParam1(), m_repair->GetDisplayParam2(), m_repair->GetDisplayParam3(),
                           m_repair->GetDisplayParam4()};
    for (int i = 0; i < 4; ++i)
        m_params[i]->setChecked(params[i] != 0);
    const double dim = m_repair->GetDimFraction();
    // A value that is not finite shows as 0, because clamp would let a NaN through to lround.
    // Others are limited first: 1.7 shows 100, -0.2 shows 0 and 0.354 shows 35.
    m_dimming->setValue(std::isfinite(dim) ? int(std::lround(std::clamp(dim, 0.0, 1.0) * 100)) : 0);
    RefillPoints();
}

// Clears before testing the interface, so the list is empty without one. The texts are made here,
// so a change of the job's display units appears at the next refill.
void CVXRepairStationDlg::RefillPoints()
{
    m_points->clear();
    if (!m_repair)
        return;
    for (const CVXPoint& p : m_repair->GetHighlightSet())
        m_points->addItem(PointText(p));
}

// Code and colour travel together, so this serves both a new code and a new colour. Code 0 is sent
// as well.
void CVXRepairStationDlg::SetNet(bool second)
{
    const int i = second ? 1 : 0;
    if (m_repair)
        m_repair->SetHighlightNet(m_nets[i]->value(), m_colours[i], second);
}

// An index outside the list changes nothing. The choice is stored even without an interface or a
// net.
void CVXRepairStationDlg::ChooseColour(bool second, int index)
{
    const auto& colours = NetColours();
    if (index < 0 || index >= int(colours.size()))
        return;
    const int i = second ? 1 : 0;
    m_colours[i] = colours[size_t(index)].second;
    // The button and spin box pointers are null until Create has run, so a colour can be chosen
    // before that.
    if (m_colourButtons[i])
        m_colourButtons[i]->setIcon(Swatch(m_colours[i]));
    // With code 0 there is no net to recolour; the stored colour goes out with the next code
    // entered.
    if (m_nets[i] && m_nets[i]->value() != 0)
        SetNet(second);
}

// Returns the callback's own answer, or 0 when the panel was made without a callback.
int CVXRepairStationDlg::Apply()
{
    return m_callback ? m_callback(1) : 0;
}

void RepairStation_component_init(appinfo_struct* info, int)
{
    if (!info)
        return;
    info->name = QStringLiteral("Repair Station");
    info->version = QStringLiteral("1.0.6");
    info->build = 2000092217;
}
