#pragma once
// The wizard's second page, "Tool File Layout": the report's lines split into fields (delimited)
// or raw under a character ruler (fixed width), how fields are separated, which field holds
// which value, the units and the scale.

#include "vxai/vxalapage.h"
#include "vxai/vxttalistctrl.h"

class CVXDlgApertureInfo;
class CVXDlgDelimiters;
class CVXDlgFieldInfo;
class CVXDlgRackInfo;

class VXAI_EXPORT CVXFileLayoutPage : public CVXALAPage {
public:
    static constexpr int IDD = 1510;
    static constexpr int IDC_HEADER_TEXT = 2194;
    static constexpr int IDC_COLUMN_VIEW = 2075;
    static constexpr int IDC_UNITS = 2041;
    static constexpr int IDC_SCALE = 2085;
    static constexpr int IDC_DELIMITERS_FRAME = 2161;
    static constexpr int IDC_FIELDS_FRAME = 2162;

    // The page's mode: 0 delimited aperture table, 1 fixed-width aperture table, 2 delimited
    // drill table, 3 fixed-width drill table.
    enum Mode { DelimitedApertures, FixedApertures, DelimitedDrills, FixedDrills };

    explicit CVXFileLayoutPage(CVXToolListParser* parser);

    ToolFieldLayout m_layout;
    int m_units = 0;
    double m_scale = 1.0;

    // Refills the column view from the lines of the row range.
    void Refresh();
    void AddColumnStart(int pos);
    void RemoveColumnStart(int pos);
    void InvalidateColumnView();
    // The non-empty report lines before the start row, each followed by CR LF.
    QString GetHeaderText() const;
    Mode GetMode() const;
    // The fixed-width column's heading for lines up to length characters: "1..." and then every
    // fifth position's number where it stands, 1...5....10...15...
    static QString MakeRuler(int length);

    CVXTTAColumnListCtrl* ColumnView() const { return m_columnView; }
    CVXDlgDelimiters* DelimitersDialog() const { return m_delimiters; }
    CVXDlgApertureInfo* ShapeDialog() const { return m_shapeInfo; }
    CVXDlgRackInfo* DrillDialog() const { return m_drillInfo; }

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    bool OnSetActive() override;
    int OnWizardNext() override;

private:
    CVXDlgFieldInfo* FieldDialog() const;
    // The lines of the row range as the engine has it now.
    std::pair<int, int> Range() const;

    CVXTTAColumnListCtrl* m_columnView = nullptr;
    CVXALALinesModel m_columnLines;
    CVXDlgDelimiters* m_delimiters = nullptr;
    CVXDlgApertureInfo* m_shapeInfo = nullptr;
    CVXDlgRackInfo* m_drillInfo = nullptr;
    QWidget* m_fieldsFrame = nullptr;
    QString m_ruler;
};
