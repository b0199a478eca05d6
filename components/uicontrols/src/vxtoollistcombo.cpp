/*
 * Fills a combo box with the job's non-empty tool lists whose kind has its bit set in m_kinds,
 * storing each slot number as item data because skipped slots make row and slot differ.
 */
#include "vxui/vxtoollistcombo.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

CVXToolListComboBoxBase::CVXToolListComboBoxBase(unsigned kinds, QWidget* parent) : QComboBox(parent), m_kinds(kinds) {}

void CVXToolListComboBoxBase::Refill(CVXJob* job, int selectedSlot)
{
    clear();
    if (!job)
        return;
    int select = -1;
    for (int slot = 0; slot < kVXToolListSlots; ++slot) {
        const CVXToolList* list = job->GetToolList(slot);
        // The 0-31 range test must precede the shift, which is undefined outside it; a mask of 5
        // admits kinds 0 and 2.
        if (!list || list->IsEmpty() || list->IsEditorBackup() || list->GetKind() < 0 || list->GetKind() > 31 ||
            !(m_kinds & (1u << list->GetKind())))
            continue;
        if (slot == selectedSlot)
            select = count();
        addItem(list->GetStrText(), slot);
    }
    setCurrentIndex(select);
}

int CVXToolListComboBoxBase::GetCurToolListNum() const
{
    const int i = currentIndex();
    return i >= 0 ? itemData(i).toInt() : -1;
}
