#pragma once
// A dialog that lives inside a page: Enter and Escape belong to the sheet around it, as the keys
// of an embedded dialog went to its host.

#include "vxai/vxaiexport.h"

#include "vx/dialog.h"

class VXAI_EXPORT CVXChildDlg : public vx::Dialog {
public:
    using vx::Dialog::Dialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
