/*
 * Shows the DFM report of the active job in widgets that a docking bar hosts. Create builds the
 * text label, lets the derived class add its controls through BuildContents, and then calls
 * Refresh. Refresh reads the report anew from the active job; the results view keeps a copy of the
 * results, with table row and list index always the same number. Activating a row or pressing
 * Clear goes out through the application services, which do the showing and clearing.
 */
#include "dfmviews.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxdfm.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"
#include "vxui/vxunitstext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Null both without services and without an active job, so callers need one check.
CVXJob* ActiveJob()
{
    IVXAppServices* services = VXGetProcessAppServices();
    return services ? services->GetActiveJob() : nullptr;
}

// The point a result shows: the flagged one, the middle of both, point 1 without a flag.
CVXPoint ResultLocation(const CVXDFMResult& r)
{
    if (r.flag1 && r.flag2)
        return CVXRect(r.point1.x, r.point1.y, r.point2.x, r.point2.y).CenterPoint();
    return r.flag2 ? r.point2 : r.point1;
}

} // namespace

CVXDFMView::CVXDFMView(const QString& name)
{
    setObjectName(name);
}

bool CVXDFMView::Create(QWidget* parent)
{
    // The label marks a view as built: a second Create changes nothing, not even the parent.
    if (m_text)
        return false;
    if (parent)
        setParent(parent);
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    // Called from here and not from the constructor, where the override of a derived class would
    // not be reached. The layout must exist by now, as overrides add to it.
    BuildContents();
    Refresh();
    // Drops the Refresh just made from the count, so RefreshCount starts at 0 after Create.
    m_refreshes = 0;
    return true;
}

void CVXDFMView::Refresh()
{
    ++m_refreshes;
    // Before Create there is no label, and a refresh is merely counted.
    if (m_text)
        m_text->setText(QStringLiteral("No DFM results in this job."));
}

CVXDFMResultsView::CVXDFMResultsView() : CVXDFMView(QStringLiteral("dfmresults")) {}

void CVXDFMResultsView::BuildContents()
{
    m_table = new QTableWidget(0, 5, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Value"), QStringLiteral("Location"),
                                        QStringLiteral("Layer"), QStringLiteral("Text")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout()->addWidget(m_table);
    m_clear = new QPushButton(QStringLiteral("&Clear"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_clear);
    // The cast relies on Create having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(m_table, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* item) { ActivateRow(item->row()); });
    connect(m_clear, &QPushButton::clicked, this, [this] { ClearResult(); });
}

void CVXDFMResultsView::Refresh()
{
    CVXDFMView::Refresh();
    const CVXJob* job = ActiveJob();
    // A copy, so the rows and the pointer ActivateRow passes on do not depend on the job's report
    // staying as it is.
    m_results = job ? job->GetDFMReport().results : std::vector<CVXDFMResult>{};
    if (!m_table)
        return;
    const bool empty = m_results.empty();
    Text()->setVisible(empty);
    m_table->setVisible(!empty);
    m_clear->setVisible(!empty);
    m_table->setRowCount(int(m_results.size()));
    // u also indexes UnitsPerNanometre, so units that are not valid must be replaced, here by
    // millimetres.
    const int u = job && IsValidUnits(job->GetDisplayUnits()) ? job->GetDisplayUnits() : kUnitsMillimetre;
    for (int row = 0; row < int(m_results.size()); ++row) {
        const CVXDFMResult& r = m_results[size_t(row)];
        // job needs no check here: without a job m_results is empty and the loop does not run.
        const CVXDFMCategory* category = job->GetDFMReport().FindCategory(r.categoryId);
        const CVXPoint at = ResultLocation(r);
        const auto distance = [&](int32_t nm) { return FormatVXUserDistance(nm * UnitsPerNanometre[u], u); };
        QString value = QString::number(r.value, 'g', 6);
        if (category && !category->unitText.isEmpty())
            value += u' ' + category->unitText;
        // Layers are stored from 0 and shown from 1: layer 0 reads "1", and a negative layer
        // leaves the cell empty.
        const QString cells[] = {
            QString::number(row + 1),
            value,
            QStringLiteral("%1, %2 %3").arg(distance(at.x), distance(at.y), GetStrUnitsAbbrev(u)),
            r.layer >= 0 ? QString::number(r.layer + 1) : QString(),
            r.text,
        };
        // The table owns its items and deletes the one a new item replaces, so repeated refreshes
        // do not pile them up.
        for (int column = 0; column < 5; ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

void CVXDFMResultsView::ActivateRow(int row)
{
    IVXAppServices* services = VXGetProcessAppServices();
    if (services && row >= 0 && row < int(m_results.size()))
        services->ShowDFMResult(true, &m_results[size_t(row)]);
}

// The rows stay listed, since m_results and the table are not touched.
void CVXDFMResultsView::ClearResult()
{
    if (IVXAppServices* services = VXGetProcessAppServices()) {
        services->ClearDFMResult();
        // The marker goes from the views with the result.
        if (IVXDocument* doc = services->GetActiveDocument())
            doc->UpdateAllViews(nullptr, 1, {});
    }
}
