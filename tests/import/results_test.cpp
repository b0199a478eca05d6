/*
 * Exercises the import results viewer, from the functions that build and save its rows up to the
 * whole property sheet. The row tests put hand-made results on a layer and tie them to a node by
 * load context. The sheet tests import real files, register a script with Expect and call DoModal,
 * which runs the script while the sheet is open. The sheet works on the test's own job and node
 * array, so scripts change these under it and the later checks read the outcome. An answer to a
 * prompt is queued before the step that raises it.
 */
#include "import/vximpresults.h"

#include "importfixture.h"

#include "explorer/vxphyslayerchilddlg.h"
#include "vxui/vxtoollistcombo.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace {

// The two helpers belong together: a node finds a layer's results only through the load context,
// so a test gives both the same number.
class ImportResults : public ImportTest {
protected:
    // A data layer that a file's import made, with load results: a root of the type given and
    // children (type, severity, text, line), then the end marker.
    CVXDataLayer* LayerWithResults(int slot, int context, int rootType, const QList<std::tuple<int, int, QString, int>>& results)
    {
        CVXDataLayer* layer = job.GetNthDataLayer(slot);
        layer->ImportRecord().loadContext = context;
        layer->ImportRecord().importMark = true;
        auto root = std::make_unique<CVXResult>(QStringLiteral("root"), nullptr, rootType);
        for (const auto& [type, severity, text, line] : results) {
            auto r = std::make_unique<CVXResult>(text, nullptr, type);
            r->SetSeverity(severity);
            r->SetLineNumber(line);
            r->SetDataText(QStringLiteral("X1Y2"));
            root->AppendChild(std::move(r));
        }
        // The end marker is a child like the others but never a row: four results plus the marker
        // give four rows.
        root->AppendChild(std::make_unique<CVXResult>(QString(), nullptr, 7));
        // The layer takes over the whole tree; tests reach it again through GetLoadResults.
        layer->SetLoadResults(std::move(root));
        return layer;
    }
    // Sets the fields an import would set, without reading a file; the path need not exist.
    CVXImportListNode ImportedNode(const QString& name, LoadFlavor flavor, int context)
    {
        CVXImportListNode n(&job, QStringLiteral("/cam/") + name);
        n.m_nLoadFlavor = flavor;
        n.m_bImported = true;
        n.m_nLoadContext = context;
        return n;
    }
};

TEST_F(ImportResults, RowsOfAGerberFileTheirIconsAndTheSavedList)
{
    LayerWithResults(3, 5, 5,
                     {{2, 1, QStringLiteral("Aperture D10 redefined"), 12},
                      {2, 1, QStringLiteral("Unknown G code"), 40},
                      {2, 1, QStringLiteral("Arc with zero radius"), 41},
                      {2, 2, QStringLiteral("Undefined aperture D99 selected here and used by a long run of draws"), 77}});
    CVXImportListNode node = ImportedNode(QStringLiteral("top.gbr"), LF_GERBER, 5);
    std::vector<VXImpRsltRow> rows;
    ASSERT_TRUE(VXFillImpRsltRows(node, IMPRSLT_CNC, &rows, nullptr));
    ASSERT_EQ(rows.size(), 4u);
    // The icon follows the severity: 1 for the warnings, 2 for the error in the last row.
    EXPECT_EQ(rows[0].image, 1);
    EXPECT_EQ(rows[3].image, 2);
    EXPECT_FALSE(VXFillImpRsltRows(node, IMPRSLT_LAYERLOAD, &rows, nullptr));

    // Filled again because the refused call above was handed the same vector.
    ASSERT_TRUE(VXFillImpRsltRows(node, IMPRSLT_CNC, &rows, nullptr));
    const QString path = dir.filePath(QStringLiteral("errors.txt"));
    QString error;
    ASSERT_TRUE(VXSaveImpRsltRows(path, QStringLiteral("Import Errors for file /cam/top.gbr"), rows, IMPRSLT_CNC, &error));
    QFile f(path);
    // Opened without the Text flag, so the \r\n line ends are compared as they were written.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Slot 3 is shown as L4, since names count from one. Short descriptions are padded on the left
    // to line up; one wider than its column is written in full and pushes the later columns to the
    // right.
    const QByteArray expected =
        "Import Errors for file /cam/top.gbr\r\n\r\n"
        "Warning        L4                            Aperture D10 redefined      12    X1Y2\r\n"
        "Warning        L4                                    Unknown G code      40    X1Y2\r\n"
        "Warning        L4                              Arc with zero radius      41    X1Y2\r\n"
        " Error        L4  Undefined aperture D99 selected here and used by a long run of draws      77    X1Y2\r\n";
    EXPECT_EQ(QString::fromLatin1(f.readAll()), QString::fromLatin1(expected));
    // The folder "none" does not exist, so the save must fail and give a reason.
    EXPECT_FALSE(VXSaveImpRsltRows(dir.filePath(QStringLiteral("none/errors.txt")), {}, rows, IMPRSLT_CNC, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImportResults, ALayerWithoutResultsSaysSoOnceWithTheRootAsParent)
{
    CVXDataLayer* layer = LayerWithResults(2, 9, 4, {});
    CVXImportListNode node = ImportedNode(QStringLiteral("outline.dxf"), LF_DXF, 9);
    std::vector<VXImpRsltRow> rows;
    // Starts true so that a fill which never sets it is caught.
    bool anyLine = true;
    // The first fill adds the "no errors" result to the layer's own tree. The second must find it
    // there and not add another.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(VXFillImpRsltRows(node, IMPRSLT_LAYERLOAD, &rows, &anyLine));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].description, QStringLiteral("Layer imported with no errors"));
        // Listed like any other result once it is one.
        EXPECT_EQ(rows[0].layer, pass == 0 ? QString() : layer->GetStrShortText());
        EXPECT_EQ(rows[0].image, 0);
        EXPECT_FALSE(anyLine);
    }
    CVXResult* root = layer->GetLoadResults();
    // The added result and the end marker. The new one goes in before the marker, which has to
    // stay last.
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0)->GetParent(), root);
    EXPECT_EQ(root->GetChild(1)->GetResultTypeID(), 7);
}

TEST_F(ImportResults, TheLineColumnGoesWithoutLineNumbersAndComesBack)
{
    CVXImpRsltListModel model;
    model.Reset(IMPRSLT_LAYERLOAD, {}, false);
    EXPECT_EQ(model.ColumnCaptions(), (QStringList{QString(), QStringLiteral("Layer"), QStringLiteral("Description")}));
    // The last argument says whether some row has a line number; with it the Line column comes in
    // at index 2 and the count goes from 3 to 4.
    model.Reset(IMPRSLT_LAYERLOAD, {}, true);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Line"));
    model.Reset(IMPRSLT_CNC, {}, true);
    EXPECT_EQ(model.columnCount(), 5);
}

TEST_F(ImportResults, AbbreviatedPaths)
{
    EXPECT_EQ(AbbreviatePath(QStringLiteral("/cam/top.gbr"), 30), QStringLiteral("/cam/top.gbr"));
    // Leading folders are kept while the result fits. "/home/user/.../top.gbr" has 22 characters;
    // keeping "/projects" as well would make 31, one over the limit.
    EXPECT_EQ(AbbreviatePath(QStringLiteral("/home/user/projects/boards/rev2/top.gbr"), 30),
              QStringLiteral("/home/user/.../top.gbr"));
    // The file name is never cut: it has 39 characters by itself, so the path comes back whole
    // although it exceeds 30.
    EXPECT_EQ(AbbreviatePath(QStringLiteral("/a/a-very-long-file-name-for-this-test.gbr"), 30),
              QStringLiteral("/a/a-very-long-file-name-for-this-test.gbr"));
}

TEST_F(ImportResults, NoFilesWarnsAndShowsNothing)
{
    CVXImportNodeArray none;
    // No script is registered for the sheet, since with an empty list it must give up before it
    // opens.
    CVXImpRsltViewerPropSheet sheet(&job, &none);
    vx::test::Prompter().Answer(kVXAnswerOk);
    EXPECT_EQ(sheet.DoModal(), -1);
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("No files imported, can't show import results.")});
}

} // namespace

namespace {

// Holds the node array whose address the sheets receive; scripts and checks read the same nodes
// the sheet changes.
class ImportResultsSheet : public ImportResults {
protected:
    // Two Gerber files imported onto unassigned layers.
    void ImportTwo()
    {
        for (const QString& name : {QStringLiteral("a.gbr"), QStringLiteral("b.gbr")}) {
            CVXImportListNode n = Node(CopyData(QStringLiteral("gerber/example_flash_circle.gbr"), name));
            n.SetImportDestination(IMPDEST_UNASSIGNED);
            // ASSERT_TRUE returns from this helper only. After a failed import the calling test
            // goes on with fewer entries in files.
            ASSERT_TRUE(n.Import()) << n.GetImportErrorStr().toStdString();
            files.push_back(n);
        }
    }
    CVXImportNodeArray files;
};

TEST_F(ImportResultsSheet, SteppingRestrictsTheViewsToEachFilesLayer)
{
    ImportTwo();
    QList<uint32_t> commands;
    // The sink captures a local list by reference, so it has to be removed before the test
    // returns.
    VXSetImportCommandSink([&](uint32_t id) { commands << id; });
    {
        // The block ends the sheet's life before the hints and commands are compared, so anything
        // its destructor sends is counted too.
        CVXImpRsltViewerPropSheet sheet(&job, &files);
        vx::test::ModalDriverSeam().Expect<CVXImpRsltViewerPropSheet>([&](CVXImpRsltViewerPropSheet&) {
            EXPECT_EQ(sheet.GetIndex(), 0);
            // Stepping does not wrap around: the first file has no previous one, and the second of
            // two has no next one.
            EXPECT_FALSE(sheet.Button(CVXImpRsltViewerPropSheet::ID_PREVIOUS_FILE)->isEnabled());
            EXPECT_TRUE(sheet.Button(CVXImpRsltViewerPropSheet::ID_NEXT_FILE)->isEnabled());
            EXPECT_EQ(sheet.FilePage().GetStatusText(), QStringLiteral("0 errors, 0 warnings, 0 messages"));
            sheet.ShowNextFile();
            EXPECT_EQ(sheet.GetIndex(), 1);
            EXPECT_FALSE(sheet.Button(CVXImpRsltViewerPropSheet::ID_NEXT_FILE)->isEnabled());
            sheet.PressButton(vx::PSBTN_OK);
        });
        EXPECT_EQ(sheet.DoModal(), vx::IDOK);
        EXPECT_TRUE(sheet.IsRestricted());
    }
    VXSetImportCommandSink(nullptr);
    EXPECT_EQ(doc.hints, (std::vector<int>{21, 21, 22}));
    EXPECT_EQ(commands, QList<uint32_t>{32937});
}

} // namespace

namespace {

using Sheet = CVXImpRsltViewerPropSheet;

TEST_F(ImportResultsSheet, CancelRestoresTheTableShownAndTheComboNeverOffersTheBackup)
{
    ImportTwo();
    CVXToolList* table = nullptr;
    int32_t width = 0;
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        // The table and its backup are read only once the tools page has been activated.
        s.SetActivePage(2);
        CVXImpRsltToolTablePropPage& page = s.ToolsPage();
        table = page.GetTable();
        ASSERT_NE(table, nullptr);
        ASSERT_NE(page.GetBackup(), nullptr);
        // The backup occupies a table slot of the job like any other list, so the combo has to
        // leave it out; findData gives -1 for an entry that is not there.
        EXPECT_EQ(page.GetCombo()->findData(page.GetBackup()->GetToolListNumber()), -1);
        EXPECT_NE(page.GetCombo()->findData(table->GetToolListNumber()), -1);
        auto* aperture = static_cast<CVXAperture*>(table->GetToolAt(0));
        width = aperture->GetWidth();
        aperture->SetWidth(width + 1000);
        s.PressButton(vx::PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), vx::IDCANCEL);
    ASSERT_NE(table, nullptr);
    // The pointer was taken while the sheet was open and is read after it closed. Cancel must
    // therefore restore the contents of this very table rather than put another in its place.
    EXPECT_EQ(static_cast<CVXAperture*>(table->GetToolAt(0))->GetWidth(), width);
}

TEST_F(ImportResultsSheet, ChangedParametersAskBeforeLeavingTheFile)
{
    ImportTwo();
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        files[0].SetLoadFlavor(LF_DXF); // as the file-type combo does
        // Cancel keeps the user on the file with the change still pending, which is why the next
        // step asks again.
        vx::test::Prompter().Answer(kVXAnswerCancel);
        s.ShowNextFile();
        EXPECT_EQ(s.GetIndex(), 0);
        // No moves on and drops the change, so the flavour is Gerber again at the end.
        vx::test::Prompter().Answer(kVXAnswerNo);
        s.ShowNextFile();
        EXPECT_EQ(s.GetIndex(), 1);
        s.PressButton(vx::PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), vx::IDOK);
    // One question for each attempt to leave; the final OK adds none, because nothing is pending
    // any more.
    EXPECT_EQ(Prompts(), (QStringList(2, QStringLiteral("Load Parameters have been changed.  Do you want to reload?"))));
    EXPECT_EQ(files[0].m_nLoadFlavor, LF_GERBER);
}

TEST_F(ImportResultsSheet, AReloadThatCannotReadTheFileKeepsItsLayers)
{
    ImportTwo();
    // The slot is looked up by load context, the link between a node and the layer its import
    // filled.
    const int slot = job.GetDataLayerNumForLoadContext(files[0].m_nLoadContext);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(job.GetNthDataLayer(slot)->HasObjects());
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        // The file changed on disk into something that no longer reads.
        QFile f(files[0].GetFullFilename());
        // Opening with Truncate and closing at once leaves a file of zero bytes, from which no
        // layer can be read.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.close();
        s.FilePage().OnReload();
        EXPECT_FALSE(s.FilePage().IsReloading());
        s.PressButton(vx::PSBTN_OK);
    });
    sheet.DoModal();
    EXPECT_TRUE(job.GetNthDataLayer(slot)->HasObjects());
    EXPECT_TRUE(files[0].m_bImported);
    // Looked up afresh, because the node's context and the layer's must still agree after the
    // failed reload.
    EXPECT_EQ(job.GetDataLayerNumForLoadContext(files[0].m_nLoadContext), slot);
}

} // namespace

namespace {

TEST_F(ImportResultsSheet, ACutShortReloadAsksFirstAndCancelOfTheSheetPutsTheLayerBack)
{
    const QString path = MakeFile(QStringLiteral("cut.gbr"),
                                  "%FSLAX24Y24*%%MOIN*%%ADD10C,0.0100*%D10*X010000Y010000D03*X020000Y010000D03*"
                                  "G36*X0Y0D02*X010000Y0D01*Y010000D01*X0D01*Y0D01*G37*X0Y020000D02*X020000D01*M02*");
    CVXImportListNode n = Node(path);
    n.SetImportDestination(IMPDEST_UNASSIGNED);
    ASSERT_TRUE(n.Import()) << n.GetImportErrorStr().toStdString();
    files.push_back(n);
    const int context = files[0].m_nLoadContext;
    const int slot = job.GetDataLayerNumForLoadContext(context);
    const CVXDataLayer* layer = job.GetNthDataLayer(slot);
    // Taken as plain numbers, since the layer pointer stays live and its contents change under the
    // reloads below.
    const int64_t points = layer->CountPoints(), lines = layer->CountLines();
    ASSERT_EQ(points, 2);
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        // The file was cut short: no M02, the region left open, a pad and a half.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("%FSLAX24Y24*%%MOIN*%%ADD10C,0.0100*%D10*X010000Y010000D03*G36*X0Y0D02*X010000Y0D01*");
        f.close();
        // Cancel at the question leaves the old layer untouched: still two pads and every line.
        vx::test::Prompter().Answer(kVXAnswerCancel);
        s.FilePage().OnReload();
        EXPECT_EQ(layer->CountPoints(), points);
        EXPECT_EQ(layer->CountLines(), lines);
        EXPECT_TRUE(files[0].m_bImported);
        // OK accepts the partial file, which has one complete flash, so the pad count falls from 2
        // to 1.
        vx::test::Prompter().Answer(kVXAnswerOk);
        s.FilePage().OnReload();
        EXPECT_EQ(layer->CountPoints(), 1);
        s.PressButton(vx::PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), vx::IDCANCEL);
    // Cancel of the sheet undoes even a reload the user agreed to, in the same slot and under the
    // old context.
    EXPECT_EQ(job.GetDataLayerNumForLoadContext(context), slot);
    EXPECT_EQ(layer->CountPoints(), points);
    EXPECT_EQ(layer->CountLines(), lines);
    // One question for each of the two reloads; restoring on Cancel asks nothing.
    EXPECT_EQ(Prompts().size(), 2);
    for (const QString& p : Prompts())
        EXPECT_TRUE(p.startsWith(QStringLiteral("cut.gbr was not read completely"))) << p.toStdString();
}

TEST_F(ImportResultsSheet, AReloadKeepsTheLayersTableSlotPolarityAndPlaceInTheExplorer)
{
    ImportTwo();
    // The first file unloaded leaves the lower table slot free.
    ASSERT_TRUE(files[0].Unload(nullptr, 0));
    CVXDataLayer* layer = job.GetNthDataLayer(job.GetDataLayerNumForLoadContext(files[1].m_nLoadContext));
    const int table = layer->GetToolListNum();
    // The table must not sit in slot 0 already. With slot 0 free, a reload that took the first
    // empty slot would move the table, and the checks at the end would show it.
    ASSERT_GT(table, 0);
    ASSERT_TRUE(job.GetToolList(0)->IsEmpty());
    // A copy of the layer shares its table; the layer was inverted and its branch is open.
    CVXDataLayer* copy = job.GetNthDataLayer(20);
    // With a second user of the table, a reload cannot treat the table as belonging to this layer
    // alone.
    copy->SetToolListNum(table);
    copy->AppendPoint(CVXPointObj::Make(0, 0, 0));
    layer->SetPolarity(1);
    layer->explorerShown = 1;
    // Slot 20 was filled by hand and not by an import, so the job is told to work out its last
    // used layer again.
    job.UpdateLastUsed();
    const int tools = job.GetToolList(table)->GetNTools();
    ASSERT_GT(tools, 0);
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        s.ShowNextFile();
        ASSERT_EQ(s.GetIndex(), 1);
        s.FilePage().OnReload();
        s.PressButton(vx::PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), vx::IDOK);
    EXPECT_TRUE(Prompts().isEmpty());
    EXPECT_EQ(job.GetNthDataLayer(job.GetDataLayerNumForLoadContext(files[1].m_nLoadContext)), layer);
    EXPECT_EQ(layer->GetToolListNum(), table);
    // An unchanged count shows that the reload did not append the file's apertures to the ones
    // already there.
    EXPECT_EQ(job.GetToolList(table)->GetNTools(), tools);
    EXPECT_TRUE(job.GetToolList(0)->IsEmpty());
    EXPECT_EQ(layer->GetPolarity(), 1);
    EXPECT_EQ(layer->explorerShown, 1);
}

TEST_F(ImportResultsSheet, UnloadingLayerFilesBeforeTheCurrentOneMovesTheIndexBack)
{
    ImportTwo();
    // The second call writes the same two files again and adds two more nodes, four in all, each
    // pair with its own load contexts.
    ImportTwo();
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        for (int i = 0; i < 3; ++i)
            s.ShowNextFile();
        ASSERT_EQ(s.GetIndex(), 3);
        const QList<int> contexts{files[0].m_nLoadContext, files[1].m_nLoadContext};
        // The message carries the address of a local list, which is good only for the length of
        // this call; the receiver must not keep it.
        vx::SendMessage(&s, WM_IMPRESULTS_FILESREMOVED, 0, intptr_t(&contexts));
        // Two entries before the current one are gone, so 3 becomes 1 and still means the same
        // file.
        EXPECT_EQ(s.GetIndex(), 1);
        EXPECT_EQ(files.size(), 2u);
        EXPECT_TRUE(s.Button(Sheet::ID_PREVIOUS_FILE)->isEnabled());
        EXPECT_FALSE(s.Button(Sheet::ID_NEXT_FILE)->isEnabled());
        s.PressButton(vx::PSBTN_CANCEL);
    });
    sheet.DoModal();
}

TEST_F(ImportResultsSheet, TheErrorsPageListsTheNoErrorsResultOnce)
{
    ImportTwo();
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        s.SetActivePage(1);
        CVXImpRsltErrsPropPage& page = s.ErrorsPage();
        EXPECT_EQ(page.GetListKind(), IMPRSLT_CNC);
        EXPECT_TRUE(page.IsListShown());
        const size_t rows = page.Model()->Rows().size();
        // A file read without trouble has a row too, the "no errors" one; were the list empty, the
        // comparison below would prove little.
        ASSERT_GE(rows, 1u);
        // Going away and back fills the page for the first file once more, which must not add a
        // second "no errors" result to its layer.
        s.ShowNextFile();
        s.ShowPreviousFile();
        EXPECT_EQ(page.Model()->Rows().size(), rows);
        s.PressButton(vx::PSBTN_CANCEL);
    });
    sheet.DoModal();
}

} // namespace

namespace {

TEST_F(ImportResultsSheet, WithoutRoomForABackupTheToolsPageSaysCancelWillNotUndo)
{
    ImportTwo();
    int ok = 1;
    // Uses up the free aperture lists: GetNewAperList clears ok when there is none left, which
    // ends the loop. The 200 is only a bound in case that never happens.
    for (int i = 0; ok && i < 200; ++i)
        if (CVXAperList* list = job.GetNewAperList(ok); ok)
            list->SetName(QStringLiteral("T%1").arg(i));
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        // The warning appears as the tools page is activated, so its answer is queued first.
        vx::test::Prompter().Answer(kVXAnswerOk);
        s.SetActivePage(2);
        EXPECT_EQ(s.ToolsPage().GetBackup(), nullptr);
        s.PressButton(vx::PSBTN_OK);
    });
    sheet.DoModal();
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_TRUE(Prompts().front().contains(QStringLiteral("Cancel will not undo")));
}

} // namespace

namespace {

TEST_F(ImportResultsSheet, AFileOnAPhysicalLayerShowsItsRowAndOkWritesItBack)
{
    // The file page gets its layer row from this factory, so it is set before the sheet is made
    // and taken away only after the block below has destroyed the sheet.
    VXSetImpRsltPhysLayerRowFactory(VXExplorerPhysLayerRowFactory());
    CVXImportListNode n = Node(CopyData(QStringLiteral("gerber/example_flash_circle.gbr"), QStringLiteral("top.gbr")));
    n.SetImportDestination(IMPDEST_PHYSICAL_LAYER);
    n.m_nPhysLayer = 2;
    ASSERT_TRUE(n.Import()) << n.GetImportErrorStr().toStdString();
    files.push_back(n);
    {
        Sheet sheet(&job, &files);
        vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet&) {
            auto* row = sheet.FilePage().findChild<CVXPhysLayerChildDlg*>();
            ASSERT_NE(row, nullptr);
            // isVisibleTo asks whether the row would show if the page did, so the check does not
            // depend on the page being on screen.
            EXPECT_TRUE(row->isVisibleTo(&sheet.FilePage()));
            EXPECT_EQ(row->GetLayer(), job.GetNthPhysicalLayer(2));
            // The text goes only into the edit field here; the layer's name is checked after OK.
            qobject_cast<QLineEdit*>(row->GetDlgItem(IDC_ROW_NAME))->setText(QStringLiteral("Top Copper"));
            sheet.PressButton(vx::PSBTN_OK);
        });
        EXPECT_EQ(sheet.DoModal(), vx::IDOK);
    }
    VXSetImpRsltPhysLayerRowFactory({});
    EXPECT_EQ(job.GetNthPhysicalLayer(2)->GetName(), QStringLiteral("Top Copper"));
}

} // namespace

namespace {

TEST_F(ImportResultsSheet, YesReloadsAFileThatBecameArtworkOntoTheUnassignedLayers)
{
    // A file that both readers take: artwork up to its M02, and a drill program after it.
    const QString path = MakeFile(QStringLiteral("mixed.drl"),
                                  "%FSLAX24Y24*%%MOIN*%%ADD10C,0.0100*%D10*X010000Y010000D03*M02*\nT1\nX010000Y010000\nM30\n");
    CVXImportListNode n(&job, path);
    n.Recognize();
    // Overrides whatever Recognize decided, and the include flag is set by hand as well, so the
    // import does not hang on how this mixed content is recognised.
    n.SetLoadFlavor(LF_NCDRILL);
    n.m_bInclude = true;
    n.SetImportDestination(IMPDEST_HOLES_ROUTS);
    ASSERT_TRUE(n.Import()) << n.GetImportErrorStr().toStdString();
    files.push_back(n);
    ASSERT_TRUE(job.GetNthDataLayer(job.GetDataLayerNumForLoadContext(files[0].m_nLoadContext))->IsHoleOrRoutLayer());
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        files[0].SetLoadFlavor(LF_GERBER); // as the file-type combo does
        // Pressing OK with a changed flavour asks the same question as stepping to another file,
        // and Yes reloads before the sheet closes.
        vx::test::Prompter().Answer(kVXAnswerYes);
        s.PressButton(vx::PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), vx::IDOK);
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("Load Parameters have been changed.  Do you want to reload?")});
    EXPECT_TRUE(files[0].m_bImported) << files[0].GetImportErrorStr().toStdString();
    // Artwork does not belong on a hole or rout layer, so the node's destination changes together
    // with its flavour.
    EXPECT_EQ(files[0].GetImportDestination(), IMPDEST_UNASSIGNED);
    // Looked up again after the reload, since the file may now be on another layer than before.
    const CVXDataLayer* layer = job.GetNthDataLayer(job.GetDataLayerNumForLoadContext(files[0].m_nLoadContext));
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->IsHoleOrRoutLayer());
    EXPECT_EQ(layer->GetImportRecord().flavour, LF_GERBER);
}

} // namespace

namespace {

TEST_F(ImportResultsSheet, CancelAfterRemoveUnusedGivesTheObjectsTheirToolsBack)
{
    // Two apertures are defined but only D11 is flashed. D10 becomes tool 0 and D11 tool 1, so
    // removing the unused D10 has to renumber the flash.
    CVXImportListNode n = Node(MakeFile(QStringLiteral("two.gbr"),
                                        "%FSLAX24Y24*%%MOIN*%%ADD10C,0.0100*%%ADD11C,0.0200*%D11*X0Y0D03*M02*\n"));
    n.SetImportDestination(IMPDEST_UNASSIGNED);
    ASSERT_TRUE(n.Import()) << n.GetImportErrorStr().toStdString();
    files.push_back(n);
    const CVXDataLayer* layer = job.GetNthDataLayer(job.GetDataLayerNumForLoadContext(files[0].m_nLoadContext));
    // Reads through the layer on each call, so the same lambda shows the number before, during and
    // after the sheet.
    auto toolOfFlash = [&] { return (*layer->Points().GetChunk(0))[0].GetToolNumber(); };
    ASSERT_EQ(toolOfFlash(), 1);
    CVXToolList* table = nullptr;
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        s.SetActivePage(2);
        table = s.ToolsPage().GetTable();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetNTools(), 2);
        QString error;
        VXGetToolTableOps().RemoveUnusedTools(table, error); // as the row menu does
        EXPECT_EQ(table->GetNTools(), 1);
        // With D10 gone, D11 moves from position 1 to 0 and the flash follows it.
        EXPECT_EQ(toolOfFlash(), 0);
        s.PressButton(vx::PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), vx::IDCANCEL);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetNTools(), 2);
    // Cancel must restore the objects as well as the table. With only the table back, the flash
    // would stay at tool 0 and turn from the 0.0200 aperture into the 0.0100 one.
    EXPECT_EQ(toolOfFlash(), 1);
}

} // namespace

namespace {

// A label's mnemonic shows as an underline only with a buddy; without one the user reads "Na&me:".
TEST_F(ImportResultsSheet, TheFilePagesLabelsShowNoAmpersands)
{
    CVXImportListNode n = Node(CopyData(QStringLiteral("import/toollists/board.apr"), QStringLiteral("board.apr")));
    // A table file fills a tool table and no layer, so it goes through its own import call.
    ASSERT_TRUE(n.ImportToolTableFile()) << n.GetImportErrorStr().toStdString();
    files.push_back(n);
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        int mnemonics = 0;
        for (const QLabel* label : s.FilePage().findChildren<QLabel*>()) {
            // In Qt a doubled ampersand is a literal one. With those removed, an ampersand still
            // present marks a mnemonic.
            if (!QString(label->text()).remove(QStringLiteral("&&")).contains(u'&'))
                continue;
            ++mnemonics;
            EXPECT_TRUE(label->buddy()) << label->text().toStdString();
        }
        // Makes sure that labels with mnemonics were found at all; otherwise the loop would pass
        // without checking anything.
        EXPECT_GE(mnemonics, 2);
        s.PressButton(vx::PSBTN_CANCEL);
    });
    sheet.DoModal();
}

TEST_F(ImportResultsSheet, ATableFilesNameTakesAnyText)
{
    CVXImportListNode n = Node(CopyData(QStringLiteral("import/toollists/board.apr"), QStringLiteral("board.apr")));
    ASSERT_TRUE(n.ImportToolTableFile()) << n.GetImportErrorStr().toStdString();
    files.push_back(n);
    // Holds what careless handling would spoil: a %1 that a later arg() would replace, a bar,
    // quotes, letters outside Latin-1, and a length of 320 characters.
    const QString name = QStringLiteral("Top %1 | \"Ätzung\" 表 ") + QString(300, u'x');
    Sheet sheet(&job, &files);
    vx::test::ModalDriverSeam().Expect<Sheet>([&](Sheet& s) {
        vx::test::Type(s.FilePage(), CVXImpRsltFilePropPage::IDC_NAME, name);
        s.PressButton(vx::PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), vx::IDOK);
    // The comparison is exact, so a name that was cut, escaped or converted on its way from the
    // edit field to the table fails.
    EXPECT_EQ(job.GetToolList(files[0].m_nToolTableNum)->GetName(), name);
}

} // namespace
