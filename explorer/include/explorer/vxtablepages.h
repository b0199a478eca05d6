#pragma once
// The explorer's tool-table pages: short text, name, source file and display units of the
// selected aperture, drill or probe tables. With several tables selected the name is left alone
// and units that differ show an empty entry, which changes nothing.

#include "explorer/vxexplorerdlg.h"

class CVXToolList;
class QListWidget;

// The controls of one kind's page.
struct VXTablePageIds {
    int units;
    int shortText;
    int name;
    int source;   // 0: none
    struct Button {
        int id;
        const char* caption;
        int command;
        bool singleOnly; // disabled while several tables are selected
    };
    std::vector<Button> buttons;
};

class CVXToolTablePropPage : public CVXExplorerPropPage {
public:
    CVXToolTablePropPage(int templateId, const QString& caption, VXTablePageIds ids, bool firstOnly);

    bool LoadFromSelection() override;
    bool ApplyChanges() override;
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    virtual void UpdateForSelection();

    const VXTablePageIds& Ids() const { return m_ids; }
    QListWidget* UnitsList() const { return m_unitsList; }

    QString m_shortText;
    QString m_name;
    QString m_sourceFile;
    int m_units = 0;
    bool m_multi = false;
    bool m_unitsDiffer = false;

protected:
    CVXToolList* TableOf(const CVXExplorerTreeNode* node) const;
    // The nodes the page works on: the probe page takes the first only.
    std::vector<CVXExplorerTreeNode*> Targets() const;
    void ShowUnits();

    VXTablePageIds m_ids;
    bool m_firstOnly;
    QListWidget* m_unitsList = nullptr;
};

class CVXAperListPropPage : public CVXToolTablePropPage {
public:
    CVXAperListPropPage();
};

class CVXDrillRackPropPage : public CVXToolTablePropPage {
public:
    CVXDrillRackPropPage();
};

class CVXProbeListPropPage : public CVXToolTablePropPage {
public:
    CVXProbeListPropPage();
};
