#include "dialogparts.h"

#include "vx/controlid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

QHBoxLayout* OkCancelRow(vx::DialogCore& dialog)
{
    QWidget* parent = dialog.Widget();
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), parent);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    dialog.BindControl(ok, vx::IDOK);
    dialog.BindControl(cancel, vx::IDCANCEL);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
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
    grid.addWidget(list, row + 1, column);
    return list;
}

void SetHelpIds(vx::DialogCore& dialog, std::initializer_list<std::pair<int, uint32_t>> pairs)
{
    for (const auto& [id, helpId] : pairs) {
        if (QWidget* control = dialog.GetDlgItem(id))
            vx::SetHelpId(control, helpId);
    }
}
