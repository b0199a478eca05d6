#pragma once
// The field-number dialogs of the Tool File Layout page: which field (delimited) or character
// position (fixed width) holds each value of an aperture or a drill. They keep their numbers
// until the page's Next, where they check them and store them in the page's layout. In a
// fixed-width report a typed position becomes a column start of the engine and the column view
// at once.

#include "vxai/vxaiexport.h"
#include "vxai/vxtoollistparser.h"

#include "vxai/vxchilddlg.h"

#include <QString>

#include <vector>

class CVXFileLayoutPage;

// What the two dialogs share: their numbered fields and the column starts typed into them.
class VXAI_EXPORT CVXDlgFieldInfo : public CVXChildDlg {
public:
    struct Field {
        int kind;    // ToolFieldKind
        int editId;
        const char* label;
        int maximum; // accepted 0 to maximum; below 0: any whole number
    };

    CVXDlgFieldInfo(int templateId, std::vector<Field> fields, ToolFieldLayout* layout, CVXToolListParser* parser,
                    CVXFileLayoutPage* page);

    // True when the numbers can be stored; else false with the message (empty when a value was
    // refused by its range check, which has said so) and the focus on the field at fault.
    virtual bool Validate(QString& message) = 0;
    // The numbers (and the drill's plating rule) into the page's layout.
    virtual void StoreFields();
    // The number last read from the field of kind; 0 when the dialog has no such field.
    int Value(int kind) const;

    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;

protected:
    // Adds the label, edit and arrows of every field to the grid, from row on; answers the next
    // free row.
    int AddFieldRows(class QGridLayout* grid, int row);
    // Sets the empty edits among kinds to "0" and reads every field back.
    bool ReadBackFilled(std::initializer_list<int> kinds);
    // false with the message and the focus on the field of kind.
    bool Refuse(QString& message, uint32_t text, int kind);
    const Field* FieldOf(int kind) const;
    // The largest field count of the lines as the page's last refresh split them.
    int MaxFieldCount() const { return m_parser->GetMaxFieldCount(); }

    ToolFieldLayout* m_layout;
    CVXToolListParser* m_parser;
    CVXFileLayoutPage* m_page;

private:
    void OnFieldChanged(size_t index);

    std::vector<Field> m_fields;
    std::vector<int> m_values;
    bool m_initialized = false;
};

class VXAI_EXPORT CVXDlgApertureInfo : public CVXDlgFieldInfo {
public:
    static constexpr int IDD = 1521;
    static constexpr int IDC_DCODE = 2088;
    static constexpr int IDC_SHAPE = 2090;
    static constexpr int IDC_X = 2092;
    static constexpr int IDC_Y = 2094;
    static constexpr int IDC_CUSTFILENAME = 2096;
    static constexpr int IDC_CORNERRADIUS = 2098;
    static constexpr int IDC_ROTATION = 2100;
    static constexpr int IDC_OUTERDIAM = 2135;
    static constexpr int IDC_INNERDIAM = 2139;
    static constexpr int IDC_NUMGAPS = 2143;
    static constexpr int IDC_GAPWIDTH = 2147;
    static constexpr int IDC_GAPANGLE = 2151;

    CVXDlgApertureInfo(ToolFieldLayout* layout, CVXToolListParser* parser, CVXFileLayoutPage* page);

    void BuildControls() override;
    bool Validate(QString& message) override;

private:
    // A D code or shape field that names a field of the lines.
    bool IsValidField(int number) const;
};

class VXAI_EXPORT CVXDlgRackInfo : public CVXDlgFieldInfo {
public:
    static constexpr int IDD = 1522;
    static constexpr int IDC_TCODE = 2176;
    static constexpr int IDC_DIAMETER = 2175;
    static constexpr int IDC_DRILLSPEED = 2164;
    static constexpr int IDC_FEEDRATE = 2186;
    static constexpr int IDC_PLATED = 2167;
    static constexpr int IDC_KEYWORD = 2183;
    static constexpr int IDC_IMPLIES_PLATED = 2124;
    static constexpr int IDC_IMPLIES_UNPLATED = 2125;

    CVXDlgRackInfo(ToolFieldLayout* layout, CVXToolListParser* parser, CVXFileLayoutPage* page);

    QString m_keyword;
    // 0 "Plated", 1 "Unplated".
    int m_implies = 0;

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    bool Validate(QString& message) override;
    void StoreFields() override;
};
