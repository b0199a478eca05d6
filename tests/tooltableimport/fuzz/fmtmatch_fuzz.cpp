// The memorised-format file: parse every line, match a report head against it, and remove the
// entries that clash with a new format. Answering No leaves the file byte for byte; answering Yes
// keeps every other line byte for byte and leaves no clashing entry.

#include "vxai/vxapimp.h"
#include "fuzzfiles.h"

#include "vxai/vxtoollistparser.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxprompter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The lines of the file, each with its line end.
QList<QByteArray> RawLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype next = lf < 0 ? bytes.size() : lf + 1;
        lines << bytes.mid(start, next - start);
        start = next;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CVXJob job;
    static AnswerAll prompter;
    static bool installed = (VXSetPrompter(&prompter), true);
    (void)installed;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString cfg = InputFile("fmtmatch.cfg", data, size);
    const QDir dir = QFileInfo(cfg).dir();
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
        // What stays is the input's lines with their line ends, in order, minus the clashing ones.
        const QList<QByteArray> kept = RawLines(Slurp(cfg));
        const QList<QByteArray> all = RawLines(bytes);
        qsizetype k = 0;
        for (qsizetype i = 0; i < all.size() && k < kept.size(); ++i)
            if (all[i] == kept[k])
                ++k;
        if (k != kept.size())
            std::abort();
        for (QByteArray line : kept) {
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            if (parser.ParseFormatEntry(keywords, name, QString::fromLatin1(line), oldName, oldKeywords))
                std::abort();
        }
    }
    return 0;
}
