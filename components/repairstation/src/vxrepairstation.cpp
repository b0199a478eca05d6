#include "vxrs/vxrepairstation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CVXRepairStationDlg::CVXRepairStationDlg(RepairStationCallback callback, QWidget* parent)
    : QWidget(parent), m_callback(callback)
{
    setObjectName(QStringLiteral("repairstation"));
}

CVXRepairStationDlg::~CVXRepairStationDlg() = default;

bool CVXRepairStationDlg::Create(QWidget* parent)
{
    if (m_apply)
        return false;
    if (parent)
        setParent(parent);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Highlighted nets and display settings"), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    layout->addWidget(m_apply);
    layout->addStretch();
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    return true;
}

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
