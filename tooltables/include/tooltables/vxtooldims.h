#pragma once
// The dimensions of one aperture or drill, shown in a panel that fits its shape: one length,
// two lengths, the name of a custom description, or the parameters of a formula shape. The
// manager keeps the panels as pages of one stack in the host's layout, shows the one for a
// tool, stores the values back and makes every panel read-only when the host is.

#include "foundation/vxdlg.h"
#include "vx/message.h"

#include <QString>

#include <map>
#include <vector>

VX_PRIVATE_MESSAGE(WM_TOOLDIMS_VALIDATED, 0x1407); // to the host; wParam: the check's result

class CVXApertureOrDrillTool;
class CVXJob;
class QStackedWidget;

// The base of the panels: a child dialog whose keys reach the host, and whose fields are
// checked when the user leaves one (not when the user goes to Cancel).
class CVXDlgToolDims : public CVXDlg {
public:
    explicit CVXDlgToolDims(int templateId) : CVXDlg(templateId) {}

    // The field that the window is (1 and 2 in the length panels, control ids in the formula
    // panels); false when it is none.
    virtual bool FieldFromWindow(const QWidget* window, int* field) const = 0;
    // Focuses the field, or the first field when there is no such field; false without window.
    virtual bool SetFocusToField(int field) = 0;
    // Checks the values and stores them into the tool; false (the user told why) leaves it.
    virtual bool SaveToTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units) = 0;
    virtual void SetUnits(CVXJob* job, int units) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    // The check of the fields when one is left; tells the host the result.
    void OnFieldKillFocus();
    CVXJob* GetJob() const { return m_job; }
    // Whether the last check of a field passed.
    bool LastCheck() const { return m_lastCheck; }

    bool OnCommand(uintptr_t wParam, intptr_t lParam) override;
    bool OnInitDialog() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A refused value, through the job at level 3.
    void WarnImproper(const QString& shapeName, int helpId) const;
    bool m_lastCheck = true;
    bool m_checking = false;
    CVXJob* m_job = nullptr;
};

// Shapes 0, 1, 2, 3 and 10: one length.
class CVXDlgToolDims1D : public CVXDlgToolDims {
public:
    static constexpr int IDD = 142;
    CVXDlgToolDims1D() : CVXDlgToolDims(IDD) {}
    CVXDlgToolDims1D(int templateId, int count) : CVXDlgToolDims(templateId), m_count(count) {}
    void BuildControls() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    bool FieldFromWindow(const QWidget* window, int* field) const override;
    bool SetFocusToField(int field) override;
    bool SaveToTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units) override;
    void SetUnits(CVXJob* job, int units) override;
    void SetReadOnly(bool readOnly) override;
    // The tool's values and prompts shown.
    virtual void Load(const CVXApertureOrDrillTool& tool, int units);

protected:
    int m_count = 1;
};

// Shapes 4 to 8: two lengths.
class CVXDlgToolDims2D : public CVXDlgToolDims1D {
public:
    static constexpr int IDD = 143;
    CVXDlgToolDims2D() : CVXDlgToolDims1D(IDD, 2) {}
};

// A custom tool whose description is no formula: the description's name.
class CVXDlgToolCustDescr : public CVXDlgToolDims {
public:
    static constexpr int IDD = 144;
    CVXDlgToolCustDescr() : CVXDlgToolDims(IDD) {}
    void BuildControls() override;
    bool FieldFromWindow(const QWidget* window, int* field) const override;
    bool SetFocusToField(int field) override;
    // The manager renames the description itself.
    bool SaveToTool(CVXApertureOrDrillTool*, CVXJob*, int) override { return false; }
    void SetUnits(CVXJob*, int) override {}
    void SetReadOnly(bool readOnly) override;
    QString GetText() const;
    void SetText(const QString& text);
};

// One control of a formula panel and the parameter it shows.
struct VXFormulaField {
    enum Kind { Length, Angle, Choice, Check, Radio, Text };
    int param;
    Kind kind;
    int control;      // the input (a Radio's first button; the second is control + 1)
    int label;        // its label, 0 for none; lengths, angles and Thermal's spokes take the name
    const char* labelText;
    int unitsLabel;   // 0 for none
    bool ranged = false;      // rotations checked to lie in -360..360
    int choiceParam = -1;     // a Check's on/off choices come from this parameter
    bool nameInLabel = false; // a Choice's label takes the parameter's name
};

// The panels of the formula shapes: the controls follow the shape's parameter order.
class CVXDlgToolDimsFormula : public CVXDlgToolDims {
public:
    // guard: the control whose window loading needs; first: the field focused by default.
    CVXDlgToolDimsFormula(int templateId, std::vector<VXFormulaField> fields, int guard, int first);
    void BuildControls() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    bool FieldFromWindow(const QWidget* window, int* field) const override;
    bool SetFocusToField(int field) override;
    bool SaveToTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units) override;
    void SetUnits(CVXJob* job, int units) override;
    void SetReadOnly(bool readOnly) override;
    virtual void LoadFromTool(const CVXApertureOrDrillTool& tool, int units);
    const std::vector<VXFormulaField>& Fields() const { return m_fields; }

private:
    std::vector<VXFormulaField> m_fields;
    int m_guard;
    int m_first;
    std::map<int, double> m_angles;
};

class CVXDlgToolDimsBullet : public CVXDlgToolDimsFormula {
public:
    static constexpr int IDD = 327;
    CVXDlgToolDimsBullet();
};
class CVXDlgToolDimsDiamond : public CVXDlgToolDimsFormula {
public:
    static constexpr int IDD = 378;
    CVXDlgToolDimsDiamond();
};
class CVXDlgToolDimsRect : public CVXDlgToolDimsFormula {
public:
    static constexpr int IDD = 326;
    CVXDlgToolDimsRect();
};
class CVXDlgToolDimsText : public CVXDlgToolDimsFormula {
public:
    static constexpr int IDD = 328;
    CVXDlgToolDimsText();
    void SetReadOnly(bool readOnly) override;
};
class CVXDlgToolDimsThermal : public CVXDlgToolDimsFormula {
public:
    static constexpr int IDD = 299;
    CVXDlgToolDimsThermal();
};

class CVXToolDimsDlgManager {
public:
    explicit CVXToolDimsDlgManager(bool readOnly);
    ~CVXToolDimsDlgManager();
    CVXToolDimsDlgManager(const CVXToolDimsDlgManager&) = delete;
    CVXToolDimsDlgManager& operator=(const CVXToolDimsDlgManager&) = delete;

    // The stack of the eight panels and an empty page, for the host's layout; made once.
    QStackedWidget* Create(QWidget* host, CVXJob* job, int units);
    // Shows the panel of the tool's shape with its values (the empty page for none); the focus
    // stays in the same field when it was in the panel shown before.
    void ShowForTool(const CVXApertureOrDrillTool* tool, CVXJob* job, int units);
    bool SaveToTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units);
    // Passes m_readOnly to every panel.
    void ApplyReadOnly();
    // The panel shown; null for none.
    CVXDlgToolDims* GetShown() const { return m_shown; }
    QStackedWidget* GetStack() const { return m_stack; }
    // The panel for a shape code and a formula shape (for shapes 9 and 11); null for none.
    CVXDlgToolDims* PanelFor(int shape, int formulaShape) const;

    bool m_readOnly;

private:
    QStackedWidget* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    CVXDlgToolDims2D* m_2d = nullptr;
    CVXDlgToolDims1D* m_1d = nullptr;
    CVXDlgToolCustDescr* m_custom = nullptr;
    CVXDlgToolDimsThermal* m_thermal = nullptr;
    CVXDlgToolDimsRect* m_rect = nullptr;
    CVXDlgToolDimsBullet* m_bullet = nullptr;
    CVXDlgToolDimsText* m_text = nullptr;
    CVXDlgToolDimsDiamond* m_diamond = nullptr;
    CVXDlgToolDims* m_shown = nullptr;
};

// The shape a tool shows: its own, or a custom tool's formula shape (15-21).
int VXShownShape(const CVXApertureOrDrillTool& tool);
