#include "import/vximpresults.h"

#include "importfixture.h"

namespace {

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
        root->AppendChild(std::make_unique<CVXResult>(QString(), nullptr, 7));
        layer->SetLoadResults(std::move(root));
        return layer;
    }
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
    EXPECT_EQ(rows[0].image, 1);
    EXPECT_EQ(rows[3].image, 2);
    EXPECT_FALSE(VXFillImpRsltRows(node, IMPRSLT_LAYERLOAD, &rows, nullptr));

    ASSERT_TRUE(VXFillImpRsltRows(node, IMPRSLT_CNC, &rows, nullptr));
    const QString path = dir.filePath(QStringLiteral("errors.txt"));
    QString error;
    ASSERT_TRUE(VXSaveImpRsltRows(path, QStringLiteral("Import Errors for file /cam/top.gbr"), rows, IMPRSLT_CNC, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected =
        "Import Errors for file /cam/top.gbr\r\n\r\n"
        "Warning        L4                            Aperture D10 redefined      12    X1Y2\r\n"
        "Warning        L4                                    Unknown G code      40    X1Y2\r\n"
        "Warning        L4                              Arc with zero radius      41    X1Y2\r\n"
        " Error        L4  Undefined aperture D99 selected here and used by a long run of draws      77    X1Y2\r\n";
    EXPECT_EQ(QString::fromLatin1(f.readAll()), QString::fromLatin1(expected));
    EXPECT_FALSE(VXSaveImpRsltRows(dir.filePath(QStringLiteral("none/errors.txt")), {}, rows, IMPRSLT_CNC, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImportResults, ALayerWithoutResultsSaysSoOnceWithTheRootAsParent)
{
    CVXDataLayer* layer = LayerWithResults(2, 9, 4, {});
    CVXImportListNode node = ImportedNode(QStringLiteral("outline.dxf"), LF_DXF, 9);
    std::vector<VXImpRsltRow> rows;
    bool anyLine = true;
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
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0)->GetParent(), root);
    EXPECT_EQ(root->GetChild(1)->GetResultTypeID(), 7);
}

TEST_F(ImportResults, TheLineColumnGoesWithoutLineNumbersAndComesBack)
{
    CVXImpRsltListModel model;
    model.Reset(IMPRSLT_LAYERLOAD, {}, false);
    EXPECT_EQ(model.ColumnCaptions(), (QStringList{QString(), QStringLiteral("Layer"), QStringLiteral("Description")}));
    model.Reset(IMPRSLT_LAYERLOAD, {}, true);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Line"));
    model.Reset(IMPRSLT_CNC, {}, true);
    EXPECT_EQ(model.columnCount(), 5);
}

TEST_F(ImportResults, AbbreviatedPaths)
{
    EXPECT_EQ(AbbreviatePath(QStringLiteral("/cam/top.gbr"), 30), QStringLiteral("/cam/top.gbr"));
    EXPECT_EQ(AbbreviatePath(QStringLiteral("/home/user/projects/boards/rev2/top.gbr"), 30),
              QStringLiteral("/home/user/.../top.gbr"));
    EXPECT_EQ(AbbreviatePath(QStringLiteral("/a/a-very-long-file-name-for-this-test.gbr"), 30),
              QStringLiteral("/a/a-very-long-file-name-for-this-test.gbr"));
}

TEST_F(ImportResults, NoFilesWarnsAndShowsNothing)
{
    CVXImportNodeArray none;
    CVXImpRsltViewerPropSheet sheet(&job, &none);
    vx::test::Prompter().Answer(kVXAnswerOk);
    EXPECT_EQ(sheet.DoModal(), -1);
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("No files imported, can't show import results.")});
}

} // namespace

namespace {

class ImportResultsSheet : public ImportResults {
protected:
    // Two Gerber files imported onto unassigned layers.
    void ImportTwo()
    {
        for (const QString& name : {QStringLiteral("a.gbr"), QStringLiteral("b.gbr")}) {
            CVXImportListNode n = Node(CopyData(QStringLiteral("gerber/example_flash_circle.gbr"), name));
            n.SetImportDestination(IMPDEST_UNASSIGNED);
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
    VXSetImportCommandSink([&](uint32_t id) { commands << id; });
    {
        CVXImpRsltViewerPropSheet sheet(&job, &files);
        vx::test::ModalDriverSeam().Expect<CVXImpRsltViewerPropSheet>([&](CVXImpRsltViewerPropSheet&) {
            EXPECT_EQ(sheet.GetIndex(), 0);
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
