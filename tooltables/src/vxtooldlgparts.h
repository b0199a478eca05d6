#pragma once
// What the Tool Table Editor and Select Tool share around their grid: the units line with the
// spindle and feed-speed statics of drill tables, the three caption statics of the selected
// row, and their texts.

#include "foundation/vxdlg.h"

#include <QString>

class QBoxLayout;
class QLabel;

struct VXToolGridDialogIds {
    int unitsLabel, unitsText, spindleLabel, spindleUnits, feedLabel, feedUnits;
    int caption1, caption2, caption3;
};

// A static with the text, bound to id when id is not 0.
QLabel* VXAddStatic(vx::DialogCore& dialog, const QString& text, int id);
// The units line above the grid and the caption line below it.
void VXAddUnitsLine(vx::DialogCore& dialog, QBoxLayout* layout, const VXToolGridDialogIds& ids);
void VXAddCaptionLine(vx::DialogCore& dialog, QBoxLayout* layout, const VXToolGridDialogIds& ids);
// The units and feed-speed units texts; the spindle and feed statics shown for drills only.
void VXShowUnitsLine(vx::DialogCore& dialog, const VXToolGridDialogIds& ids, int units, bool drill);
// The grid's report of the selected row (WM_TOOLTABLE_SELCHANGED's lParam) into the captions.
void VXShowCaptions(vx::DialogCore& dialog, const VXToolGridDialogIds& ids, intptr_t captions);
