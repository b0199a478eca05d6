#pragma once
// Combo boxes listing a job's tool lists of chosen kinds.

#include <QComboBox>

class CVXJob;

class CVXToolListComboBoxBase : public QComboBox {
public:
    // kinds: bit (1 << kind) for each tool-list kind listed (0 aperture ... 4 package).
    explicit CVXToolListComboBoxBase(unsigned kinds, QWidget* parent = nullptr);

    // Lists every non-empty tool list of the enabled kinds as its text, with its slot as the
    // item data, and selects selectedSlot when it is listed.
    void Refill(CVXJob* job, int selectedSlot);
    // The selected list's slot, or -1.
    int GetCurToolListNum() const;
    unsigned GetKinds() const { return m_kinds; }

private:
    unsigned m_kinds;
};

// Aperture lists, BOMs, drill racks, probe tables (and package lists): every kind.
class CVXToolListComboBoxBOMAlistRackProbeTable : public CVXToolListComboBoxBase {
public:
    explicit CVXToolListComboBoxBOMAlistRackProbeTable(QWidget* parent = nullptr) : CVXToolListComboBoxBase(0x1F, parent) {}
};
