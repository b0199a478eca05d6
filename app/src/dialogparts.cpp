/*
 * Builds control groups for dialogs and ties them to the dialog's control ids, so that GetDlgItem
 * finds them afterwards. SetHelpIds relies on this and therefore has to run after the controls are
 * bound.
 */
#include "dialogparts.h"

#include "vx/controlid.h"
#include "vx/dialogbuttons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

QHBoxLayout* OkCancelRow(vx::DialogCore& dialog)
{
    QHBoxLayout* row = vx::OkCancelButtons(dialog);
    // The stretch in front takes the spare width and pushes the buttons right.
    row->insertStretch(0);
    return row;
}

QListWidget* AddLabelledList(vx::DialogCore& dialog, QGridLayout& grid, int row, int column, int id,
                             const QString& label)
{
    QWidget* parent = dialog.Widget();
    auto* list = new QListWidget(parent);
    dialog.BindControl(list, id);
    auto* text = new QLabel(label, parent);
    text->setBuddy(list);
    grid.addWidget(text, row, column);
    // The pair uses two grid rows, so the next free one is row + 2.
    grid.addWidget(list, row + 1, column);
    return list;
}

void SetHelpIds(vx::DialogCore& dialog, std::initializer_list<std::pair<int, uint32_t>> pairs)
{
    for (const auto& [id, helpId] : pairs) {
        // Ids without a control are passed over.
        if (QWidget* control = dialog.GetDlgItem(id))
            vx::SetHelpId(control, helpId);
    }
}
