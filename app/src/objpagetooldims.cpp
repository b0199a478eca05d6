/*
 * Fits a CVXToolDimsDlgManager to the interface that object pages use for tool dimensions. Create
 * has to come first, since it makes the manager's stack and places it in the page's area; until
 * then showing a tool does nothing.
 */
#include "objpagetooldims.h"

#include "tooltables/vxtooldims.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

class CVXToolTableDims : public IVXObjPageToolDims {
public:
    void Create(QWidget* area, CVXJob* job, int units) override
    {
        if (!area)
            return;
        QStackedWidget* stack = m_manager.Create(area, job, units);
        auto* layout = area->layout();
        // A widget holds only one layout, so one that area already has is reused.
        if (!layout) {
            layout = new QVBoxLayout(area);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(stack);
    }
    void ShowForTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units) override
    {
        if (m_manager.GetStack())
            m_manager.ShowForTool(tool, job, units);
    }
    bool SaveToTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units) override
    {
        // Without a stack there is nothing to save, which counts as success.
        return !m_manager.GetStack() || m_manager.SaveToTool(tool, job, units);
    }
    void ApplyReadOnly(bool readOnly) override
    {
        m_manager.m_readOnly = readOnly;
        if (m_manager.GetStack())
            m_manager.ApplyReadOnly();
    }

private:
    CVXToolDimsDlgManager m_manager{true};
};

} // namespace

std::unique_ptr<IVXObjPageToolDims> VXMakeToolTableDims()
{
    return std::make_unique<CVXToolTableDims>();
}
