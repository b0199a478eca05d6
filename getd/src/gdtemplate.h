#pragma once
// Dialog templates built in memory: the controls of one page as data, in dialog units (a quarter
// of the font's average character width across, an eighth of its height down), laid out in two
// columns of labels and fields with an optional header block and, for a lone dialog, a row of
// buttons. The dialog turns a template into widgets at absolute positions.

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace vxgd {

class CVXSetupItem;

// Window classes of the controls, by their atoms.
inline constexpr uint16_t kAtomButton = 0x80;
inline constexpr uint16_t kAtomEdit = 0x81;
inline constexpr uint16_t kAtomStatic = 0x82;
inline constexpr uint16_t kAtomListBox = 0x83;
inline constexpr uint16_t kAtomScrollBar = 0x84;
inline constexpr uint16_t kAtomComboBox = 0x85;

// Style bits the widgets take from the template.
inline constexpr uint32_t kStyleGroup = 0x00020000;
inline constexpr uint32_t kButtonTypeMask = 0x0F;
inline constexpr uint32_t kButtonCheckBox = 0x03;
inline constexpr uint32_t kButtonRadio = 0x09;

// Command and control ids of the generated dialog.
inline constexpr int ID_CALLER_BUTTON = 94;
inline constexpr int ID_INIT = 95;
inline constexpr int ID_HELP_BUTTON = 96;
inline constexpr int ID_HEADER = 97;
inline constexpr int ID_UNITS = 98;
inline constexpr int ID_PRINT = 99;
inline constexpr int kFirstControlId = 100;

class CDlgTempl {
public:
    struct CDlgItemTempl {
        uint32_t style = 0;
        uint32_t exStyle = 0;
        int x = 0, y = 0, cx = 0, cy = 0;
        int id = 0;
        uint16_t classAtom = 0;
        QString title;
        // The owner's words: the field the control shows, and whether it is the field's
        // auxiliary (or browse) button.
        CVXSetupItem* setupItem = nullptr;
        bool isAux = false;

        QRect Rect() const { return QRect(x, y, cx, cy); }
    };

    virtual ~CDlgTempl() = default;

    void SetHeader(uint32_t style, uint32_t exStyle, int x, int y, int cx, int cy);
    void SetCaption(const QString& caption) { m_caption = caption; }
    // Appends a control; false (and nothing added) for a class outside 0x80 to 0x85.
    bool AddControl(int x, int y, int cx, int cy, int id, uint32_t style, uint16_t classAtom, const QString& text,
                    uint32_t exStyle = 0);
    CDlgItemTempl* FindById(int id);
    const CDlgItemTempl* FindById(int id) const;
    int Count() const { return int(m_items.size()); }
    const CDlgItemTempl& At(int index) const { return m_items[size_t(index)]; }
    CDlgItemTempl& At(int index) { return m_items[size_t(index)]; }

    QString Caption() const { return m_caption; }
    uint32_t Style() const { return m_style; }
    QRect Frame() const { return QRect(m_x, m_y, m_cx, m_cy); }

protected:
    std::vector<CDlgItemTempl> m_items;

private:
    QString m_caption;
    uint32_t m_style = 0;
    uint32_t m_exStyle = 0;
    int m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
};

// What a lone dialog's button row holds beyond OK, Cancel and Help.
struct GetdataButtons {
    bool print = false;     // the run can print and has no caller's button
    bool units = false;     // the run has distance or area fields
    bool init = false;      // some item has an init function
    QString callerLabel;    // the caller's button; empty: none
};

class CVXDlgTemplate : public CDlgTempl {
public:
    CVXDlgTemplate(const GetdataButtons& buttons, bool isPage, const QString& caption);

    bool IsPage() const { return m_isPage; }
    // longest: the longest label of the page's fields but check boxes, in characters without '&'.
    void SetLabelWidth(int longest);
    // A block of text lines above the fields (control 97), width dialog units wide.
    void AddHeaderBlock(int nLines, int width);
    void AddField(CVXSetupItem& item, bool isFocus);
    // The size of a field's control by its class; an unknown class is an internal error.
    static QSize GetControlRect(const CVXSetupItem& item);
    // The room of a distance field's unit tag.
    static int UnitTagWidth();
    void Finish();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int ControlOriginX() const { return m_controlX; }
    int FocusId() const { return m_focusId; }
    int LastId() const { return m_lastId; }
    // The first button of the button row is centred at this y (-1: no row).
    int ButtonRowY() const { return m_buttonRowY; }

private:
    void AddButtonRow();

    GetdataButtons m_buttons;
    bool m_isPage;
    int m_width = 0;
    int m_height = 28;
    QRect m_row;
    int m_lastId = kFirstControlId - 1;
    bool m_done = false;
    int m_labelX = 4, m_labelY = 4;
    int m_controlX = 4, m_controlY = 4;
    int m_focusId = -1;
    int m_buttonRowY = -1;
};

// A label's length as shown: a single '&' marks the mnemonic, "&&" shows one '&'.
int ShownLength(const QString& label);

} // namespace vxgd
