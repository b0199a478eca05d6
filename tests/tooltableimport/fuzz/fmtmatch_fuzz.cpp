// The memorised-format file: parse every line, match a report head against it, and remove the
// entries that clash with a new format. Answering No leaves the file byte for byte; answering Yes
// keeps every other line byte for byte and leaves no clashing entry.

#include "vxai/vxapimp.h"
#include "vxai/vxtoollistparser.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxprompter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

class AnswerAll : public IVXPrompter {
public:
    int answer = kVXAnswerYes;
    int Ask(const VXPrompt& prompt) override
    {
        return prompt.kind == VXPrompt::Message ? kVXAnswerOk : answer;
    }
    void Beep() override {}
};

QByteArray Slurp(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CVXJob job;
    static AnswerAll prompter;
    static QTemporaryDir dir;
    static bool installed = (VXSetPrompter(&prompter), true);
    (void)installed;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString cfg = dir.filePath("fmtmatch.cfg");
    Put(cfg, bytes);
    Put(dir.filePath("fmt1.cnv"), "OUTPUT = RCK\n");

    unsigned flavor = 0;
    ApimpMatchMemorisedFormat(dir.path(), bytes.left(4096), &flavor);

    CVXToolListParser parser(&job, dir.path(), 1);
    const QString keywords = QStringLiteral("report gerber");
    const QString name = QStringLiteral("fmt1.cnv");
    QString oldName, oldKeywords;
    for (const QByteArray& line : bytes.split('\n'))
        parser.ParseFormatEntry(keywords, name, QString::fromLatin1(line), oldName, oldKeywords);

    prompter.answer = kVXAnswerNo;
    parser.RemoveMatchingFormatEntries(keywords, name);
    if (Slurp(cfg) != bytes)
        std::abort();

    prompter.answer = kVXAnswerYes;
    if (parser.RemoveMatchingFormatEntries(keywords, name)) {
        const QByteArray after = Slurp(cfg);
        // What stays is the input's lines, in order, minus the clashing ones.
        QList<QByteArray> kept = after.split('\n');
        QList<QByteArray> all = bytes.split('\n');
        qsizetype k = 0;
        for (qsizetype i = 0; i < all.size() && k < kept.size(); ++i)
            if (all[i] == kept[k])
                ++k;
        if (k != kept.size())
            std::abort();
        for (const QByteArray& line : kept) {
            QByteArray content = line;
            while (content.endsWith('\r'))
                content.chop(1);
            if (parser.ParseFormatEntry(keywords, name, QString::fromLatin1(content), oldName, oldKeywords))
                std::abort();
        }
    }
    return 0;
}
