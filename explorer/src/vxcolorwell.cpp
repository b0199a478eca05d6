/*
 * A tool button that shows one colour and offers a pop-up grid of swatches to change it. The
 * offered list is put together in the constructor, the grid itself on first opening. A click on a
 * swatch goes through Choose, which updates the button and emits colorChosen, while SetColor alone
 * stays silent, so the DDX functions can load a value without looking like a user's choice.
 */
#include "explorer/vxcolorwell.h"

#include "vx/dialog.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

namespace {

constexpr int kCustomColors = 48;
constexpr int kGridColumns = 8;

QColor ToQColor(COLORREF c)
{
    return QColor(ColorRefRed(c), ColorRefGreen(c), ColorRefBlue(c));
}

QIcon Swatch(COLORREF c, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(ToQColor(c));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so a 14 by 14
    // swatch needs a 13 by 13 rectangle to keep its right and bottom edges visible.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

std::vector<COLORREF> VXColorWellCustomColors(int count)
{
    SetupPalette();
    const CVXColor table(COLORREF(0));
    std::vector<COLORREF> colors;
    // Table entries 0 and 15 are left out, and the list may be shorter than count when the table
    // runs out first.
    for (int i = 1; i < kVXColorCount && int(colors.size()) < count; ++i) {
        if (i == 15)
            continue;
        RGBQUAD quad;
        table.GetRGBQuad(&quad, i);
        colors.push_back(VXColorRefOf(quad));
    }
    return colors;
}

CVXPopupColorWell::CVXPopupColorWell(QWidget* parent) : QToolButton(parent)
{
    SetupPalette();
    const auto& base = VXColorWellColors();
    m_offered.assign(base.begin(), base.end());
    const std::vector<COLORREF> custom = VXColorWellCustomColors(kCustomColors);
    m_offered.insert(m_offered.end(), custom.begin(), custom.end());

    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* menu = new QMenu(this);
    // The grid of swatches is made when the pop-up first opens: a page holds several wells and
    // is rebuilt whenever the explorer swaps pages.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // An empty menu marks the first opening; later ones reuse the grid.
        if (!menu->isEmpty())
            return;
        auto* grid = new QWidget(menu);
        auto* layout = new QGridLayout(grid);
        layout->setSpacing(2);
        layout->setContentsMargins(4, 4, 4, 4);
        for (std::size_t i = 0; i < m_offered.size(); ++i) {
            auto* cell = new QToolButton(grid);
            cell->setAutoRaise(true);
            cell->setIcon(Swatch(m_offered[i], QSize(14, 14)));
            const COLORREF color = m_offered[i];
            connect(cell, &QToolButton::clicked, this, [this, menu, color] {
                menu->close();
                Choose(color);
            });
            // Swatches fill row by row: with 8 columns, index 10 lands in row 1, column 2.
            layout->addWidget(cell, int(i) / kGridColumns, int(i) % kGridColumns);
        }
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(grid);
        menu->addAction(action);
    });
    setMenu(menu);
    SetColor(m_color);
}

void CVXPopupColorWell::SetColor(COLORREF color)
{
    m_color = color;
    setIcon(Swatch(color, QSize(24, 12)));
}

void CVXPopupColorWell::Choose(COLORREF color)
{
    SetColor(color);
    emit colorChosen(color);
}

void DDX_ColorWell(vx::DataExchange& dx, CVXPopupColorWell* well, COLORREF& value)
{
    if (dx.Failed() || !well)
        return;
    dx.PrepareCtrl(well);
    if (dx.SaveAndValidate())
        value = well->GetColor();
    else
        well->SetColor(value);
}

void DDX_MixedColorWell(vx::DataExchange& dx, CVXPopupColorWell* well, COLORREF& value, bool& mixed)
{
    DDX_ColorWell(dx, well, value);
    // The flag is cleared only when a save yields a real colour. A well still showing
    // kVXMixedColor leaves it set, and loading never touches it.
    if (dx.SaveAndValidate() && !dx.Failed() && value != kVXMixedColor)
        mixed = false;
}
