// Layer files read at the same time and committed in order make the same job as reading them one
// after the other, and stop at the same file.

#ifdef LUMORA_HAVE_IMPORT

#include "vxdb/vxjob.h"
#include "vxip/vximportfiles.h"
#include "vxip/vxinputs.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class ImportFiles : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // One after the other, through the import list node; the index of the file that failed or -1.
    static int ImportInTurn(CVXJob& job, const QStringList& paths)
    {
        for (int i = 0; i < paths.size(); ++i) {
            CVXImportListNode node(&job, paths[i]);
            if (!node.Recognize() ||
                node.ImportLyrTypeFile(node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED, 0) != 1)
                return i;
        }
        return -1;
    }
    QByteArray Saved(CVXJob& job, const char* name)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        job.SaveWorkfileAtomically(path);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QStringList Layers()
    {
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            QByteArray text = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.1" + QByteArray::number(i) + "*%\n%ADD11R,0.2X0.3*%\nD10*\n";
            for (int k = 0; k < 200 * (i + 1); ++k)
                text += "X" + QByteArray::number(k * 37 % 5000) + "Y" + QByteArray::number(k * 53 % 4000) +
                        (k % 3 == 0 ? "D02*\n" : "D01*\n");
            text += "D11*\nX" + QByteArray::number(100 * i) + "Y100D03*\nG36*\nX0Y0D02*\nX900Y0D01*\nX900Y900D01*\nX0Y0D01*\nG37*\nM02*\n";
            paths << Write(QStringLiteral("l%1.gbr").arg(i), text);
        }
        paths.insert(3, Write(QStringLiteral("d.drl"), "M48\nMETRIC,LZ\nT1C0.300\n%\nT1\nX0.900Y1.500\nX4.100Y4.300\nM30\n"));
        return paths;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ImportFiles, SameJobAsOneAfterTheOther)
{
    const QStringList paths = Layers();
    CVXJob serial, together;
    ASSERT_EQ(ImportInTurn(serial, paths), -1);
    QString error;
    ASSERT_TRUE(VXImportFilesIntoJob(together, paths, &error)) << error.toStdString();
    EXPECT_EQ(Saved(together, "together.job"), Saved(serial, "serial.job"));
}

// A file that cannot be read ends the import there: the files before it are in the job, the ones
// after it are not, and the error names it.
TEST_F(ImportFiles, StopsAtTheFirstFileThatFails)
{
    QStringList paths = Layers();
    paths.insert(2, Write(QStringLiteral("bad.gbr"), "%FSLAX33Y33*%\n%MOMM*%\nD10*\nX0Y0D03*\nM02*\n"));
    CVXJob serial, together;
    ASSERT_EQ(ImportInTurn(serial, paths), 2);
    QString error;
    EXPECT_FALSE(VXImportFilesIntoJob(together, paths, &error));
    EXPECT_TRUE(error.startsWith(paths[2] + QLatin1Char(':'))) << error.toStdString();
    EXPECT_EQ(Saved(together, "together.job"), Saved(serial, "serial.job"));
}

// Asked to go on, the import leaves out each file that cannot be read and lists it with its
// reason; the job holds the others, as when only they are read.
TEST_F(ImportFiles, LeavesOutTheFilesThatFailAndListsThem)
{
    const QStringList good = Layers();
    QStringList paths = good;
    const QString placement = Write("pnp.csv", "Designator,Mid X,Mid Y,Rotation\nR1,10.0,20.0,90\n");
    const QString badLayer = Write("bad.gbr", "%FSLAX33Y33*%\n%MOMM*%\nD10*\nX0Y0D03*\nM02*\n");
    const QString binary = Write("drill.bin", QByteArray("\x00\x01\xfe\xff\x10\x80", 6).repeated(50));
    paths.insert(1, placement);
    paths.insert(4, badLayer);
    paths << binary;
    CVXJob expected, together;
    ASSERT_EQ(ImportInTurn(expected, good), -1);
    QList<VXImportFailure> failures;
    EXPECT_EQ(VXImportReadableFilesIntoJob(together, paths, &failures), good.size());
    ASSERT_EQ(failures.size(), 3);
    EXPECT_EQ(failures[0].path, placement);
    EXPECT_EQ(failures[0].reason, "the file type was not recognised");
    EXPECT_EQ(failures[1].path, badLayer);
    EXPECT_FALSE(failures[1].reason.isEmpty());
    EXPECT_EQ(failures[2].path, binary);
    EXPECT_EQ(Saved(together, "together.job"), Saved(expected, "expected.job"));
}

// The workfile of a small import, byte for byte, so that what an import stores (records and their
// chunks, polarity runs, tools, nets, results) changes only on purpose. The file names, which
// name the temporary folder, are made plain first.
TEST_F(ImportFiles, StoreAWorkfileOfTheseBytes)
{
    const QStringList paths = {
        Write("pin.gbr", "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.100*%\n%ADD11R,0.200X0.300*%\n%ADD12O,0.300X0.200*%\n"
                         "%TO.N,GND*%\nD10*\nX0Y0D02*\nX1000Y0D01*\nX1000Y1000D01*\nG75*\nG03*\nX0Y1000I-500J0D01*\nG01*\n"
                         "%TD*%\nD11*\nX500Y500D03*\nX2000Y300D03*\n%LPC*%\nD10*\nX200Y200D02*\nX800Y200D01*\n"
                         "D12*\nX600Y600D03*\n%LPD*%\nG36*\nX3000Y0D02*\nX4000Y0D01*\nX4000Y1000D01*\nX3000Y0D01*\nG37*\n"
                         "D11*\nX100Y2000D03*\n%LPC*%\nG36*\nX3200Y100D02*\nX3800Y100D01*\nX3800Y500D01*\nX3200Y100D01*\nG37*\n"
                         "%LPD*%\nD10*\nX5000Y5000D02*\nX5500Y5000D01*\nM02*\n"),
        Write("pin.drl", "M48\nMETRIC,LZ\nT1C0.300\nT2C0.800\n%\nT1\nX0.900Y1.500\nX4.100Y4.300\nT2\nX2.000Y2.000\nM30\n")};
    CVXJob job;
    ASSERT_EQ(ImportInTurn(job, paths), -1);
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        CVXDataLayer* layer = job.GetNthDataLayer(i);
        if (!layer->IsBlank())
            layer->ImportRecord().path = QFileInfo(layer->GetSourceFileName()).fileName();
    }
    for (int i = 0; i < kVXToolListSlots; ++i) {
        CVXToolList* list = job.GetToolList(i);
        if (!list->GetFileName().isEmpty())
            list->SetFileName(QFileInfo(list->GetFileName()).fileName());
    }
    const QByteArray bytes = Saved(job, "pin.job");
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(),
              "f8036d93f238aaf8c05d060cf6306778cd9754b7214bb853bb443225a31791f2") << bytes.size() << " bytes";
}

#endif
