/*
 * Checks the file filters and titles of the import dialogs, the flavour combo box, and how the
 * default folder follows a chosen file. The filter tests build a dialog's filter and read the
 * strings back without showing the dialog. The file dialog test queues an answer with the scripted
 * seam, runs DoModal, and then reads the request the seam logged. In these tests BuildFilter runs
 * before a filter is read or a dialog is shown.
 */
#include "import/vxloadflavors.h"

#include "importfixture.h"

#include "foundation/vxsettings.h"

namespace {

class ImportFilters : public ImportTest {};

// The descriptions of a dialog's filter, in order.
QStringList Descriptions(CVXFileImportDlg& dlg)
{
    // The built filter stays in the dialog, so the later GetQtFilters checks on the same object
    // need no second call.
    dlg.BuildFilter();
    QStringList texts;
    const QStringList parts = dlg.GetFilter().split(QLatin1Char('|'));
    // Descriptions and patterns alternate, hence the step of two. "Probe Table Files
    // (*.prb)|*.prb|" splits into three parts, the last one empty; the bound i + 1 drops it, and
    // the result is just "Probe Table Files".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            texts << parts[i].left(parts[i].indexOf(QLatin1Char('('))).trimmed();
    return texts;
}

TEST_F(ImportFilters, EachDialogPutsItsOwnKindFirstAndEveryTextOnce)
{
    CVXFileImportRackDlg rack({}, 0x0206);
    CVXFileImportAlistDlg alist({}, 0x0206);
    CVXFileImportFlavorDlg any({}, 0x1206);
    CVXFileImportLayersIntoHolesRoutsDlg holes({}, 0x0206);
    CVXFileImportDlg plain(QStringLiteral("txt"), {}, 0);
    const QStringList tail{QStringLiteral("Gerber Files"), QStringLiteral("DPF Files"),
                           QStringLiteral("Drill and Rout Files"), QStringLiteral("HPGL Files"),
                           QStringLiteral("Emma/Quest Files"), QStringLiteral("AutoCAD Files"),
                           QStringLiteral("Mentor Neutral Files")};
    // The dialog's own kind moves to the front and is not repeated among the other tables at the
    // end: 2 + 7 + 3 = 12 texts, the same total the flavour dialog gives below.
    const QStringList alistOrder = QStringList{QStringLiteral("Aperture Table Files"), QStringLiteral("All Files")} +
                                   tail +
                                   QStringList{QStringLiteral("Drill Table Files"), QStringLiteral("Probe Table Files"),
                                               QStringLiteral("BOM Files")};
    EXPECT_EQ(Descriptions(alist), alistOrder);
    const QStringList rackTexts = Descriptions(rack);
    EXPECT_EQ(rackTexts.mid(0, 2), (QStringList{QStringLiteral("Drill Table Files"), QStringLiteral("All Files")}));
    EXPECT_EQ(rackTexts.count(QStringLiteral("Gerber Files")), 1);
    const QStringList anyTexts = Descriptions(any);
    EXPECT_EQ(anyTexts.front(), QStringLiteral("All Files"));
    EXPECT_EQ(anyTexts.size(), 12);
    EXPECT_EQ(Descriptions(holes).front(), QStringLiteral("Drill and Rout Files"));
    EXPECT_EQ(Descriptions(plain), QStringList{QStringLiteral("All Files")});
    EXPECT_EQ(holes.GetTitle(), QStringLiteral("Import Hole/Rout"));
    EXPECT_EQ(rack.GetTitle(), QStringLiteral("Import Drill Rack"));
    EXPECT_EQ(alist.GetTitle(), QStringLiteral("Import Aperture List"));
    EXPECT_EQ(any.GetTitle(), QStringLiteral("Import"));
    // The file dialog's form of the pairs: blanks after ';' dropped, "*.*" matching every name.
    EXPECT_EQ(holes.GetQtFilters().front(), QStringLiteral("Drill and Rout Files (*.drl *.nc)"));
    EXPECT_EQ(holes.GetQtFilters().at(1), QStringLiteral("All Files (*)"));
}

TEST_F(ImportFilters, FilterOfAFlavour)
{
    // Starts non-empty so that the refused call is seen to clear it, not merely to leave it alone.
    QString text = QStringLiteral("left over");
    EXPECT_FALSE(GetFilterForFlavor(text, 16));
    EXPECT_TRUE(text.isEmpty());
    ASSERT_TRUE(GetFilterForFlavor(text, LF_AUTOMATIC));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Gerber Files")));
    // The automatic filter keeps repeats: this text occurs twice here, but once in the aperture
    // dialog's list above. Dropping duplicates is thus the work of the dialog's filter, not of
    // this function.
    EXPECT_EQ(text.count(QStringLiteral("AutoCAD Files")), 2);
    ASSERT_TRUE(GetFilterForFlavor(text, LF_PROBE_LIST));
    // The closing bar lets the pairs of several flavours be joined without a separator.
    EXPECT_EQ(text, QStringLiteral("Probe Table Files (*.prb)|*.prb|"));
}

TEST_F(ImportFilters, ExclusionsTakeEffectAtTheNextFill)
{
    CVXLoadFlavorsComboBox combo;
    combo.FillFlavors(LF_NCROUT);
    EXPECT_EQ(combo.count(), 16);
    EXPECT_EQ(combo.GetSelectedFlavor(), LF_NCROUT);
    EXPECT_FALSE(combo.ExcludeFlavor(16));
    EXPECT_TRUE(combo.ExcludeFlavor(LF_NCROUT));
    EXPECT_TRUE(combo.ExcludeFlavor(LF_AUTOMATIC));
    // An exclusion is only noted; the rows stay until FillFlavors runs again, which then leaves 16
    // - 2 = 14.
    EXPECT_EQ(combo.count(), 16);
    combo.FillFlavors(LF_NCROUT);
    EXPECT_EQ(combo.count(), 14);
    // The flavour asked for is itself excluded, so the selection falls back to the first row left.
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.GetSelectedFlavor(), LF_GERBER);
    EXPECT_EQ(combo.itemText(0), CVXInputs::GetInputFlavorStrFrFlavor(LF_GERBER));
}

class ImportFileDialog : public ImportTest {};

TEST_F(ImportFileDialog, ImportRemembersTheFolderAndCancelDoesNot)
{
    vx::test::TempProfile profile;
    auto& ui = vx::test::ScriptedUiSeam();
    const QString start = GetDefaultDirectory(0);
    // The file lies in a folder below the temporary one, so its folder can be told from the
    // starting one.
    const QString file = MakeFile(QStringLiteral("sub/board.gbr"), "G04*\n");

    // A default result is not accepted, which the dialog reports as IDCANCEL. The answer has to be
    // queued before DoModal asks for it.
    ui.AnswerFileDialog({});
    CVXFileImportFlavorDlg cancelled({}, 0x1206);
    cancelled.BuildFilter();
    EXPECT_EQ(cancelled.DoModal(), vx::IDCANCEL);
    EXPECT_EQ(GetDefaultDirectory(0), start);

    vx::FileDialogResult chosen;
    chosen.accepted = true;
    chosen.paths = {file};
    ui.AnswerFileDialog(chosen);
    CVXFileImportRackDlg rack({}, 0x0206);
    rack.BuildFilter();
    ASSERT_EQ(rack.DoModal(), vx::IDOK);
    EXPECT_EQ(rack.GetPathNames(), QStringList{file});
    EXPECT_EQ(GetDefaultDirectory(0), QFileInfo(file).absolutePath());

    // The log holds both requests in the order shown: the last is the rack dialog's, the first the
    // cancelled one's.
    const vx::FileDialogRequest& asked = ui.FileRequests().back();
    EXPECT_EQ(asked.title, QStringLiteral("Import Drill Rack"));
    EXPECT_EQ(asked.acceptLabel, QStringLiteral("Import"));
    EXPECT_EQ(asked.hint, QStringLiteral("Click in list and press Ctrl-A to Select All Files"));
    EXPECT_EQ(asked.mode, vx::FileDialogRequest::OpenMany);
    EXPECT_EQ(asked.selectedFilter, 0);
    EXPECT_TRUE(asked.filters.front().startsWith(QStringLiteral("Drill Table Files (")));
    EXPECT_EQ(ui.FileRequests().front().mode, vx::FileDialogRequest::OpenMany);
    EXPECT_TRUE(ui.FileRequests().front().mustExist);
}

} // namespace
