// The explorer tree's commands: the edit bracket around the rows of the command table, and the
// commands with handlers of their own (deletes, Properties, Layer Information).

#include "explorer/vxexplorercommands.h"
#include "explorer/vxexplorerdialogs.h"
#include "explorer/vxexploreredits.h"
#include "explorer/vxexplorerids.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxexplorertree.h"

#include "vx/message.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxlayergroup.h"
#include "vxdb/vxtool.h"

namespace {

const QString kInvertFailed = QStringLiteral("Error in Inverting Polarity");

bool IsDeleteTables(uint32_t id)
{
    return id == ID_EXPLORER_APERTURE_TABLE_DELETE || id == ID_EXPLORER_DRILL_TABLE_DELETE ||
           id == ID_EXPLORER_PROBE_TABLE_DELETE;
}

bool IsProperties(uint32_t id)
{
    return id == ID_EXPLORER_APERTURE_TABLE_PROPERTIES || id == ID_EXPLORER_DATA_LAYER_PROPERTIES ||
           id == ID_EXPLORER_DRILL_LAYER_PROPERTIES || id == ID_EXPLORER_DRILL_TABLE_PROPERTIES ||
           id == ID_EXPLORER_PHYS_LAYER_PROPERTIES || id == ID_EXPLORER_PROBE_TABLE_PROPERTIES;
}

QString DeleteQuestion(bool plural, const QString& names)
{
    return (plural ? QStringLiteral("About to delete layers %1\nCannot undo this operation")
                   : QStringLiteral("About to delete layer %1\nCannot undo this operation"))
        .arg(names);
}

} // namespace

// Remembers the job's version before the edit. The destructor compares against it, so open the
// scope before the first change; a change made earlier is already in the baseline and would not
// mark the document modified.
CVXExplorerEditScope::CVXExplorerEditScope(CVXTreeCtrl& tree)
    : m_tree(tree), m_version(CVXTreeCtrl::BringVersionUpToDate(tree.GetJob()))
{
}

// Runs on every way out of the enclosing block, so a failed or abandoned edit also rebuilds the
// rows and sends the parent its closing notification.
CVXExplorerEditScope::~CVXExplorerEditScope()
{
    CVXJob* job = m_tree.GetJob();
    // Closing must not lose what the edit did.
    if (job && CVXTreeCtrl::BringVersionUpToDate(job) != m_version)
        if (IVXDocument* document = job->GetDocument())
            document->SetModifiedFlag(true);
    m_tree.Populate();
    m_tree.NotifyParent(0);
}

// Moves the baseline to the job's present version, so that whatever happened up to here does not
// set the modified flag. A change made after this call still does.
void CVXExplorerEditScope::NothingChanged()
{
    m_version = CVXTreeCtrl::BringVersionUpToDate(m_tree.GetJob());
}

void CVXExplorerTreeCtrl::WarnOf(const QString& err) const
{
    if (m_job)
        m_job->Warn(err, nullptr, 2, 0);
}

void CVXExplorerTreeCtrl::RunExplorerCommand(uint32_t id)
{
    const ExplorerCommand* row = FindExplorerCommand(id);
    if (!row || !m_job || !CanEdit())
        return;
    // Special rows leave before the scope below opens. The deletes open one of their own, and
    // Properties and Layer Information need none.
    if (row->mode == ExplorerRunMode::Special) {
        if (IsProperties(id))
            NotifyParentOf(vx::NM_RETURN);
        else if (id == ID_EXPLORER_DATA_LAYER_LAYER_INFORMATION || id == ID_EXPLORER_DRILL_LAYER_LAYER_INFORMATION)
            ShowSelectedLayersInformation();
        else if (IsDeleteTables(id))
            DeleteSelectedTables();
        else if (id == ID_EXPLORER_PHYS_LAYER_DELETE)
            DeleteSelectedPhysicalLayers();
        else
            DeleteSelectedDataLayers();
        return;
    }
    ExplorerCommandContext context;
    context.tree = this;
    context.job = m_job;
    context.nodes = GetSelectedExplorerNodes();
    context.redraw = row->redraw;
    // Opened before the parent is asked: if NotifyParent(1) answers 0, no edit runs, but closing
    // the scope still repopulates the tree and sends the matching NotifyParent(0).
    CVXExplorerEditScope scope(*this);
    if (NotifyParent(1) == 0)
        return;
    QString err;
    bool ok = true;
    // Every call shares one context and one err, so text left by one node's edit is still there
    // for the next unless it is cleared.
    const auto run = [&](CVXExplorerTreeNode* node) {
        context.node = node;
        return row->edit(context, err);
    };
    switch (row->mode) {
    case ExplorerRunMode::First:
        if (!context.nodes.empty())
            ok = run(context.nodes.front());
        break;
    case ExplorerRunMode::Each:
    case ExplorerRunMode::EachContinue:
        // The call stands left of && so that the remaining nodes still run after a failure. With
        // the operands swapped, the first failure would skip the rest.
        for (CVXExplorerTreeNode* node : context.nodes)
            ok = run(node) && ok;
        if (!ok && row->mode == ExplorerRunMode::EachContinue)
            err += kInvertFailed;
        break;
    case ExplorerRunMode::EachStop:
        // The assignment inside the condition is intended: ok keeps the failure for the warning
        // after the switch. Nodes edited before the failing one stay edited.
        for (CVXExplorerTreeNode* node : context.nodes)
            if (!(ok = run(node)))
                break;
        break;
    case ExplorerRunMode::EachReport:
        for (CVXExplorerTreeNode* node : context.nodes) {
            // Each failure is reported on its own, and err is cleared so that the next warning
            // does not repeat it. Since ok stays true, the view is redrawn even when some nodes
            // failed.
            if (!run(node)) {
                WarnOf(err);
                err.clear();
            }
        }
        break;
    case ExplorerRunMode::EachReverse:
        for (auto it = context.nodes.rbegin(); it != context.nodes.rend(); ++it)
            if (!(ok = run(*it)))
                break;
        break;
    case ExplorerRunMode::All:
    case ExplorerRunMode::Folder:
    case ExplorerRunMode::Special:
        // Called once with a null context.node, so an edit in these modes has to work from the
        // rest of the context. Special has already returned above and is listed only to complete
        // the switch.
        ok = run(nullptr);
        break;
    }
    // Has to come after the edits and before the scope closes, because the destructor does the
    // comparison.
    if (context.unchanged)
        scope.NothingChanged();
    if (!ok)
        WarnOf(err);
    else if (context.redraw)
        RequestViewRedraw();
}

// Stops at the first table that cannot be deleted. Tables deleted before it stay deleted, and the
// scope still refreshes the tree, but no view redraw is requested.
void CVXExplorerTreeCtrl::DeleteSelectedTables()
{
    // Tables go without a question; the last selected first.
    const std::vector<CVXExplorerTreeNode*> nodes = GetSelectedExplorerNodes();
    CVXExplorerEditScope scope(*this);
    QString err;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const auto* node = dynamic_cast<const CVXToolTableNode*>(*it);
        if (node && !DeleteToolTable(node->GetToolList(), err)) {
            WarnOf(err);
            return;
        }
    }
    RequestViewRedraw();
}

void CVXExplorerTreeCtrl::DeleteSelectedDataLayers()
{
    // Filled in step: the pointers are for the deletion, the numbers for the text of the question.
    std::vector<CVXDataLayer*> layers;
    CVXLayerSet set;
    for (CVXExplorerTreeNode* n : GetSelectedExplorerNodes())
        if (const auto* node = dynamic_cast<const CVXDataLyrTreeNode*>(n))
            if (CVXDataLayer* layer = node->GetDataLayer()) {
                layers.push_back(layer);
                set.Add(layer->GetLayerNum());
            }
    if (set.IsEmpty())
        return;
    const QString question = DeleteQuestion(true, CVXReverseLayerGroupParser::FabricateText(m_job, set, 1));
    // The scope opens only after the answer is 1, so a cancelled delete leaves the tree and its
    // parent undisturbed.
    if (m_job->LegacyOKOrCancel(question) != 1)
        return;
    CVXExplorerEditScope scope(*this);
    for (CVXDataLayer* layer : layers)
        layer->DeleteContents();
    m_job->UpdateLastUsed();
    RequestViewRedraw();
}

void CVXExplorerTreeCtrl::DeleteSelectedPhysicalLayers()
{
    QStringList shortTexts;
    std::vector<int> numbers;
    for (CVXExplorerTreeNode* n : GetSelectedExplorerNodes())
        if (const auto* node = dynamic_cast<const CVXPhysLyrTreeNode*>(n))
            if (const CVXPhysicalLayer* layer = node->GetPhysicalLayer()) {
                shortTexts << layer->GetStrShortText();
                numbers.push_back(layer->GetPhysicalLayerNum());
            }
    if (numbers.empty())
        return;
    const QString joined = shortTexts.join(QLatin1Char(','));
    CVXLayerSet set;
    // The joined short texts are parsed into a set of layers, so that the question can name those
    // layers. If nothing comes out, the question quotes the joined texts themselves.
    CVXLayerGroupParser(m_job, CVXLayerGroup(joined, 2, 0), 0).Evaluate(set, nullptr);
    const QString question = set.IsEmpty() ? DeleteQuestion(false, joined)
                                           : DeleteQuestion(true, CVXReverseLayerGroupParser::FabricateText(m_job, set, 1));
    const bool ok = m_job->LegacyOKOrCancel(question) == 1;
    // Opened whatever the answer was, so here a cancel also repopulates the tree and notifies the
    // parent.
    CVXExplorerEditScope scope(*this);
    if (ok) {
        m_job->DeleteListedPhysicalLayers(numbers);
        RequestViewRedraw();
    }
}

void CVXExplorerTreeCtrl::ShowSelectedLayersInformation()
{
    QStringList texts;
    for (CVXExplorerTreeNode* n : GetSelectedExplorerNodes())
        if (const auto* node = dynamic_cast<const CVXDataLyrTreeNode*>(n))
            if (const CVXDataLayer* layer = node->GetDataLayer())
                texts << layer->GetStrShortText();
    // Two selected layers with the texts 3 and 5 give "3,5". With no data layer selected the text
    // is empty and no dialog appears.
    const QString joined = texts.join(QLatin1Char(','));
    if (!joined.isEmpty())
        VXGetExplorerDialogs().ShowLayerInformation(m_job, joined);
}
