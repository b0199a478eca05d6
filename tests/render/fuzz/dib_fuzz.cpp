// Any bytes read as a bitmap file: refused as a whole or read; what was read writes, reads back
// the same and draws.
#include "render/dib.h"

#include "vxgdi/gdi.h"
#include "vxgdi/indexedgdi.h"
#include "vxgdi/indexedimage.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CDib dib;
    if (!dib.ReadQuiet(in))
        return 0;

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CDib back;
    QBuffer again(&out.buffer());
    if (!dib.Write(out) || !again.open(QIODevice::ReadOnly) || !back.ReadQuiet(again) || !(back == dib)) {
        std::fprintf(stderr, "a bitmap that was read does not write and read back the same\n");
        std::abort();
    }

    // Drawn shrunk and stretched, and copied in part into a smaller bitmap.
    IndexedImage target(48, 32);
    IndexedGdi gdi(target.Pixels());
    dib.Draw(gdi, -3, 2, 40, 20, SRCCOPY);
    dib.Draw(gdi, 5, -4, 7, 90, SRCINVERT);
    CDib small(16, 9, 8);
    small.CreateSection();
    dib.CopyBlock(&small, -2, 3, 20, 20, 1, 0, 4);
    return 0;
}
