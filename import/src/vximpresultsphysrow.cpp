/*
 * Wraps a CVXPhysLayerChildDlg as an IVXImpRsltPhysLayerRow and hands out a factory for such rows,
 * so a caller can load, show and save a physical layer's row without knowing the dialog class.
 */
#include "import/vximpresults.h"

#include "explorer/vxphyslayerchilddlg.h"
#include "vxdb/vxjob.h"

namespace {

class ExplorerPhysLayerRow final : public IVXImpRsltPhysLayerRow {
public:
    explicit ExplorerPhysLayerRow(QWidget* parent) { m_row->Create(parent, true); }
    QWidget* Widget() override { return m_row; }
    bool LoadLayer(CVXJob* job, int physLayer) override
    {
        // A null job, or a number with no physical layer, returns false and leaves the row
        // unloaded.
        CVXPhysicalLayer* layer = job ? job->GetNthPhysicalLayer(physLayer) : nullptr;
        return layer && m_row->LoadLayer(layer);
    }
    void SaveLayer() override { m_row->SaveLayer(); }

private:
    // Owned by the page it is embedded in, as its child window.
    CVXPhysLayerChildDlg* m_row = new CVXPhysLayerChildDlg;
};

} // namespace

VXPhysLayerRowFactory VXExplorerPhysLayerRowFactory()
{
    return [](QWidget* parent) -> std::unique_ptr<IVXImpRsltPhysLayerRow> {
        return std::make_unique<ExplorerPhysLayerRow>(parent);
    };
}
