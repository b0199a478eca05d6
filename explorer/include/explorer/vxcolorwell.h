#pragma once
// A colour-well button: shows a colour (COLORREF) and picks another from a pop-up grid of the
// base colours and the program's colour table.

#include "render/vxcolor.h"

#include <QToolButton>

#include <vector>

namespace vx {
class DataExchange;
}

// The light grey that stands for a colour differing among several layers.
inline constexpr COLORREF kVXMixedColor = 0x00C0C0C0;

// A colour-table entry as COLORREF.
inline COLORREF VXColorRefOf(const RGBQUAD& quad)
{
    return MakeColorRef(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
}

// The first count entries of the colour table, skipping entries 0 (the background) and 15.
std::vector<COLORREF> VXColorWellCustomColors(int count);

class CVXPopupColorWell : public QToolButton {
    Q_OBJECT
public:
    explicit CVXPopupColorWell(QWidget* parent = nullptr);

    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color);
    // The colours offered: the base colours, then the custom colours.
    const std::vector<COLORREF>& Offered() const { return m_offered; }
    // Picks an offered colour as a click in the pop-up does.
    void Choose(COLORREF color);

signals:
    void colorChosen(COLORREF color);

private:
    COLORREF m_color = 0;
    std::vector<COLORREF> m_offered;
};

// Exchanges a well's colour with value.
void DDX_ColorWell(vx::DataExchange& dx, CVXPopupColorWell* well, COLORREF& value);
// The same for a well that stands for several layers: a colour other than the mixed one read
// back means the user chose one, so mixed is cleared.
void DDX_MixedColorWell(vx::DataExchange& dx, CVXPopupColorWell* well, COLORREF& value, bool& mixed);
