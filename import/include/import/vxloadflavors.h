#pragma once
// Load flavours as the user meets them: the file filter of each, the open-file dialogs through
// which the import commands choose their files, and the combo boxes that offer the flavours.

#include "vxip/vxloadflavor.h"

#include "vx/inplaceedit.h"

#include <QComboBox>
#include <QSet>
#include <QString>
#include <QStringList>

// The filter text of one flavour ("desc|patterns|"); false and an empty text for a flavour
// above 15.
bool GetFilterForFlavor(QString& filter, unsigned flavor);

// Flags of the import dialogs.
inline constexpr unsigned OFN_ALLOWMULTISELECT = 0x0200;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

// An open-file dialog of the import commands: caption, filter with the dialog's own flavour
// first, "Import" on the accept button and a hint below the list. The folder is the workfile
// folder of this run; a choice made with Import becomes the new one.
class CVXFileImportDlg {
public:
    CVXFileImportDlg(const QString& defExt, const QString& fileName, unsigned flags);
    virtual ~CVXFileImportDlg();

    virtual QString GetTitle() const;
    // Fills the filter; called by the commands before DoModal.
    virtual void BuildFilter();
    // The flavour whose filter comes first; 0 for none.
    virtual LoadFlavor GetFlavor() const { return LF_AUTOMATIC; }

    // 1 (OK) when files were chosen, else 2 (Cancel).
    int DoModal();
    // The filter as built: pairs of description and patterns, each ended by '|', closed by a
    // further '|'.
    const QString& GetFilter() const { return m_filter; }
    // The filter as the file dialog takes it.
    QStringList GetQtFilters() const;
    QStringList GetPathNames() const { return m_paths; }
    unsigned GetFlags() const { return m_flags; }

protected:
    QString m_filter;

private:
    QString m_defExt;
    QString m_fileName;
    unsigned m_flags;
    QStringList m_paths;
};

class CVXFileImportFlavorDlg : public CVXFileImportDlg {
public:
    CVXFileImportFlavorDlg(const QString& fileName, unsigned flags) : CVXFileImportDlg({}, fileName, flags) {}
    void BuildFilter() override;
};

class CVXFileImportNonDrillLayersDlg : public CVXFileImportFlavorDlg {
public:
    using CVXFileImportFlavorDlg::CVXFileImportFlavorDlg;
};

class CVXFileImportLayersIntoHolesRoutsDlg : public CVXFileImportFlavorDlg {
public:
    using CVXFileImportFlavorDlg::CVXFileImportFlavorDlg;
    QString GetTitle() const override;
    LoadFlavor GetFlavor() const override { return LF_NCDRILL; }
};

class CVXFileImportRackDlg : public CVXFileImportFlavorDlg {
public:
    using CVXFileImportFlavorDlg::CVXFileImportFlavorDlg;
    QString GetTitle() const override;
    LoadFlavor GetFlavor() const override { return LF_DRILL_RACK; }
};

class CVXFileImportAlistDlg : public CVXFileImportFlavorDlg {
public:
    using CVXFileImportFlavorDlg::CVXFileImportFlavorDlg;
    QString GetTitle() const override;
    LoadFlavor GetFlavor() const override { return LF_APERTURE_LIST; }
};

// The flavours the combos list and their exclusions, shared by the plain and the in-place combo.
class CVXLoadFlavorSet {
public:
    // False for a flavour of 16 or more; takes effect at the next fill.
    bool ExcludeFlavor(unsigned flavor);
    // Empties combo and lists the flavours not excluded in ascending order (item data the
    // flavour); current is selected, else the first entry.
    void Fill(QComboBox& combo, unsigned current) const;

private:
    QSet<unsigned> m_excluded;
};

class CVXLoadFlavorsComboBox : public QComboBox {
public:
    explicit CVXLoadFlavorsComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    void FillFlavors(unsigned current) { m_set.Fill(*this, current); }
    bool ExcludeFlavor(unsigned flavor) { return m_set.ExcludeFlavor(flavor); }
    // The selected entry's flavour; 0 when none is selected.
    unsigned GetSelectedFlavor() const;

private:
    CVXLoadFlavorSet m_set;
};

// The flavour combo over one cell of a list: it hands the host the selected entry when the edit
// ends, after Escape as after Return. Its host reads the flavour with GetSelectedFlavor.
class CVXInPlaceLoadFlavorsComboBox : public vx::InPlaceCombo {
public:
    CVXInPlaceLoadFlavorsComboBox(QWidget* parent, vx::InPlaceHost* host, const CVXLoadFlavorSet& flavors)
        : vx::InPlaceCombo(parent, host), m_set(flavors)
    {
    }
    // Fills with flavor selected and opens over the cell.
    void Show(int row, int column, const QRect& cell, unsigned flavor);
    unsigned GetSelectedFlavor() const;

private:
    CVXLoadFlavorSet m_set;
};
