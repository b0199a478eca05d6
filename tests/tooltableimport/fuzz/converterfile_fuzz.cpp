// Converter files: read, write, read again. The second write must equal the first one after the
// format has passed once through a file (the first write normalises what a hand-written file
// may hold: blanks around keywords, a scale too small for six decimals, the delimiters' order).

#include "fuzzfiles.h"

#include "vxai/vxtoollistparser.h"

#include "vxdb/vxjob.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Reads path into a fresh engine and writes it to out; the bytes written.
QByteArray Pass(CVXJob& job, const QString& path, const QString& out)
{
    CVXToolListParser parser(&job, QString(), 0);
    parser.ReadConverterFile(path);
    if (!parser.WriteConverterFile(out))
        std::abort();
    return Slurp(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CVXJob job;
    Pass(job, InputFile("in.cnv", data, size), ScratchPath("w1.cnv"));
    const QByteArray second = Pass(job, ScratchPath("w1.cnv"), ScratchPath("w2.cnv"));
    const QByteArray third = Pass(job, ScratchPath("w2.cnv"), ScratchPath("w3.cnv"));
    if (second != third) {
        std::fprintf(stderr, "second write:\n%s\nthird write:\n%s\n", second.constData(), third.constData());
        std::abort();
    }
    return 0;
}
