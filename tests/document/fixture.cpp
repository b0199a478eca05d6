/*
 * Builds a small running program before each test, with services, autosave folder, template and
 * recent list connected to one manager, and takes it down afterwards; the other functions prepare
 * and read job files.
 */
#include "fixture.h"

#include <QFile>

void DocFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    VXSetProcessAppServices(&services);
    VXSetAutoRecoverFolder(AutoFolder());
    auto t = std::make_unique<VXSingleDocTemplate>();
    t->SetMdiArea(&area);
    // The raw pointer must be taken before the move on the next line, which hands ownership to the
    // manager.
    tmpl = t.get();
    manager.AddDocTemplate(std::move(t));
    manager.SetRecentFileList(&recent);
}

void DocFixture::TearDown()
{
    // Documents go first, while the services and the autosave folder they may call on are still
    // installed.
    manager.CloseAllDocuments(false);
    vx::test::ProcessDeferredDeletes();
    VXSetAutoRecoverFolder(QString());
    VXSetProcessAppServices(nullptr);
    EXPECT_TRUE(vx::test::Prompter().AllAnswersUsed());
    EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
}

QString DocFixture::WriteJob(const QString& name, const QStringList& layers)
{
    CLumoraDoc doc;
    for (int i = 0; i < layers.size(); ++i)
        doc.GetJob().GetNthDataLayer(i)->SetName(layers[i]);
    doc.GetJob().UpdateLastUsed();
    const QString path = Path(name);
    EXPECT_TRUE(doc.OnSaveDocument(path));
    return path;
}

QStringList DocFixture::LayerNames(CVXJob& job)
{
    QStringList names;
    for (int i = 0; i < 256; ++i) {
        // Blank slots are skipped, so the result tells the order of the names but not their slots.
        if (!job.GetNthDataLayer(i)->IsBlank())
            names << job.GetNthDataLayer(i)->GetName();
    }
    return names;
}

QByteArray DocFixture::Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void DocFixture::WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void DocFixture::AnswerFile(const QString& path, int filter)
{
    vx::test::ScriptedUiSeam().AnswerFileDialog({true, {path}, filter});
}
