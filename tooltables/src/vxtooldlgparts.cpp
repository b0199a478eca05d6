/*
 * Builds and fills the static texts around a tool grid. The Add functions create labels and bind
 * them to ids; the Show functions later reach those labels through the ids alone, so no label
 * pointer is kept. A dialog must therefore pass the same set of ids to both, and add the lines
 * before it shows anything in them.
 */
#include "vxtooldlgparts.h"

#include "tooltables/vxtooltableops.h"

#include "vxui/vxunitstext.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStringList>

QLabel* VXAddStatic(vx::DialogCore& dialog, const QString& text, int id)
{
    auto* label = new QLabel(text, dialog.Widget());
    if (id)
        dialog.BindControl(label, id);
    return label;
}

void VXAddUnitsLine(vx::DialogCore& dialog, QBoxLayout* layout, const VXToolGridDialogIds& ids)
{
    auto* line = new QHBoxLayout;
    line->addWidget(VXAddStatic(dialog, QStringLiteral("Units :"), ids.unitsLabel));
    // Left blank, as is the feed-speed units text below: VXShowUnitsLine fills both.
    line->addWidget(VXAddStatic(dialog, {}, ids.unitsText));
    line->addSpacing(16);
    line->addWidget(VXAddStatic(dialog, QStringLiteral("Spindle Units:"), ids.spindleLabel));
    line->addWidget(VXAddStatic(dialog, QStringLiteral("Revolutions / Minute"), ids.spindleUnits));
    line->addSpacing(16);
    line->addWidget(VXAddStatic(dialog, QStringLiteral("FeedSpeed Units:"), ids.feedLabel));
    line->addWidget(VXAddStatic(dialog, {}, ids.feedUnits));
    line->addStretch(1);
    layout->addLayout(line);
}

void VXAddCaptionLine(vx::DialogCore& dialog, QBoxLayout* layout, const VXToolGridDialogIds& ids)
{
    auto* line = new QHBoxLayout;
    for (int id : {ids.caption1, ids.caption2, ids.caption3}) {
        QLabel* caption = VXAddStatic(dialog, {}, id);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(caption, 1);
    }
    layout->addLayout(line);
}

void VXShowUnitsLine(vx::DialogCore& dialog, const VXToolGridDialogIds& ids, int units, bool drill)
{
    dialog.SetDlgItemText(ids.unitsText, GetStrUnitsAbbrev(units));
    dialog.SetDlgItemText(ids.feedUnits, VXFeedSpeedUnitsText(units));
    // The general units label and text are not in this list, so they stay visible when drill is
    // false.
    for (int id : {ids.spindleLabel, ids.spindleUnits, ids.feedLabel, ids.feedUnits})
        if (QWidget* w = dialog.GetDlgItem(id))
            w->setVisible(drill);
}

void VXShowCaptions(vx::DialogCore& dialog, const VXToolGridDialogIds& ids, intptr_t captions)
{
    // The integer is the address of a QStringList, or 0 for no captions.
    const auto* texts = reinterpret_cast<const QStringList*>(captions);
    const int targets[] = {ids.caption1, ids.caption2, ids.caption3};
    // Writes all three targets on every call, so nothing of an earlier row remains: a list of two
    // texts fills the first two captions and blanks the third.
    for (int i = 0; i < 3; ++i)
        dialog.SetDlgItemText(targets[i], texts && i < texts->size() ? texts->at(i) : QString());
}
