/*
 * Builds the file type filters for the load flavours, runs the import file dialogs with them, and
 * fills the combo boxes that pick a flavour. A dialog's BuildFilter leaves its text in m_filter,
 * which DoModal converts to Qt's form, so it must have run before DoModal. The combos share
 * CVXLoadFlavorSet, which leaves out excluded flavours and stores each flavour's number with its
 * entry.
 */
#include "import/vxloadflavors.h"

#include "vxip/vxinputs.h"

#include "foundation/stringcache.h"
#include "foundation/vxsettings.h"
#include "vx/dialog.h"
#include "vx/ui.h"

#include <QFileInfo>

namespace {

constexpr uint32_t IDS_IMPORT = 20182;
constexpr uint32_t IDS_ALL_FILES_FILTER = 20190;

// The string of each flavour's filter; 0 for flavour 0, which joins others.
constexpr uint32_t kFilterIds[kVXLoadFlavorCount] = {0,     20221, 20224, 20225, 20225, 20226, 20227, 20223,
                                                     20229, 20221, 20221, 20223, 20222, 20230, 20233, 20228};

QString HintText()
{
    return QStringLiteral("Click in list and press Ctrl-A to Select All Files");
}

} // namespace

// Returns false with an empty filter for a flavour out of range, and also when the string itself
// loads empty.
bool GetFilterForFlavor(QString& filter, unsigned flavor)
{
    filter.clear();
    if (flavor >= kVXLoadFlavorCount)
        return false;
    if (flavor == LF_AUTOMATIC) {
        for (unsigned f : {LF_GERBER, LF_NCROUT, LF_DXF, LF_DWG, LF_DPF, LF_HPGL, LF_QUEST, LF_MENTOR})
            filter += LoadStr(kFilterIds[f]);
    } else {
        filter = LoadStr(kFilterIds[flavor]);
    }
    return !filter.isEmpty();
}

// ---------------------------------------------------------------- file dialogs

CVXFileImportDlg::CVXFileImportDlg(const QString& defExt, const QString& fileName, unsigned flags)
    : m_defExt(defExt), m_fileName(fileName), m_flags(flags)
{
}

CVXFileImportDlg::~CVXFileImportDlg() = default;

QString CVXFileImportDlg::GetTitle() const
{
    return LoadStr(IDS_IMPORT);
}

void CVXFileImportDlg::BuildFilter()
{
    m_filter = LoadStr(IDS_ALL_FILES_FILTER) + QLatin1Char('|');
}

void CVXFileImportFlavorDlg::BuildFilter()
{
    QString filter = LoadStr(IDS_ALL_FILES_FILTER);
    for (unsigned f = 1; f < kVXLoadFlavorCount; ++f) {
        QString text;
        // Several flavours share a string: 1, 9 and 10 all use 20221, so its text is added once
        // and skipped the other two times.
        if (!GetFilterForFlavor(text, f) || filter.contains(text))
            continue;
        // A filter put in front is the one DoModal preselects with index 0. With flavour 2
        // current, the order becomes 20224, all files, 20221, 20225 and so on.
        filter = f == GetFlavor() ? text + filter : filter + text;
    }
    m_filter = filter + QLatin1Char('|');
}

QStringList CVXFileImportDlg::GetQtFilters() const
{
    return vx::QtFileFilters(m_filter);
}

int CVXFileImportDlg::DoModal()
{
    vx::FileDialogRequest request;
    request.mode = (m_flags & OFN_ALLOWMULTISELECT) ? vx::FileDialogRequest::OpenMany : vx::FileDialogRequest::Open;
    request.mustExist = (m_flags & OFN_FILEMUSTEXIST) != 0;
    request.title = GetTitle();
    request.filters = GetQtFilters();
    request.selectedFilter = 0;
    request.defaultSuffix = m_defExt;
    request.folder = GetDefaultDirectory(0);
    request.fileName = m_fileName;
    request.acceptLabel = LoadStr(IDS_IMPORT);
    request.hint = HintText();
    const vx::FileDialogResult result = vx::GetUi().FileDialog(request);
    // The old paths go before the result is looked at, so a cancelled dialog leaves none behind.
    // Accepting without a path counts as a cancel.
    m_paths.clear();
    if (!result.accepted || result.paths.isEmpty())
        return vx::IDCANCEL;
    m_paths = result.paths;
    // The folder is remembered only once files were chosen for import.
    SetDefaultDirectory(0, QFileInfo(m_paths.front()).absolutePath());
    return vx::IDOK;
}

// This and the two titles below change just the caption; the accept button keeps the IDS_IMPORT
// text.
QString CVXFileImportLayersIntoHolesRoutsDlg::GetTitle() const
{
    return LoadStr(20234);
}

QString CVXFileImportRackDlg::GetTitle() const
{
    return LoadStr(20238);
}

QString CVXFileImportAlistDlg::GetTitle() const
{
    return LoadStr(20235);
}

// ---------------------------------------------------------------- combos

bool CVXLoadFlavorSet::ExcludeFlavor(unsigned flavor)
{
    // Numbers outside the flavour table are refused; excluding the same flavour twice has no
    // further effect.
    if (flavor >= kVXLoadFlavorCount)
        return false;
    m_excluded.insert(flavor);
    return true;
}

// If the current flavour is excluded or unknown, the first entry is selected; an empty combo gets
// index -1.
void CVXLoadFlavorSet::Fill(QComboBox& combo, unsigned current) const
{
    combo.clear();
    int select = 0;
    for (unsigned f = 0; f < kVXLoadFlavorCount; ++f) {
        if (m_excluded.contains(f))
            continue;
        // The count before addItem is the index the new entry will get.
        if (f == current)
            select = combo.count();
        combo.addItem(CVXInputs::GetInputFlavorStrFrFlavor(f), f);
    }
    combo.setCurrentIndex(combo.count() > 0 ? select : -1);
}

// Reads the stored number, not the position: with flavour 2 excluded, flavour 3 sits at index 2.
// With no selection it returns 0, the same value as flavour 0.
unsigned CVXLoadFlavorsComboBox::GetSelectedFlavor() const
{
    return currentIndex() >= 0 ? currentData().toUInt() : 0;
}

void CVXInPlaceLoadFlavorsComboBox::Show(int row, int column, const QRect& cell, unsigned flavor)
{
    // The combo is filled first, because Show is given the index that Fill selected.
    m_set.Fill(*this, flavor);
    vx::InPlaceCombo::Show(row, column, cell, currentIndex());
}

unsigned CVXInPlaceLoadFlavorsComboBox::GetSelectedFlavor() const
{
    return currentIndex() >= 0 ? currentData().toUInt() : 0;
}
