#pragma once
// An 8-bit indexed picture written as a palette PNG: rows unfiltered, deflated with run-length
// matching at the fastest level (which suits pictures that are mostly runs of one index), in strips
// of rows compressed at the same time: several times quicker than a general-purpose image writer.

#include "vxgdi/indexedimage.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

// colours: the palette, index by index (entries past the highest index used may be left out by
// the caller through count). False, with a message in error, when the file cannot be written.
bool VXWriteIndexedPng(const QString& path, const IndexedPixels& pixels, const IndexedColourTable& colours,
                       int count = 256, QString* error = nullptr);

// The same picture deflated strip by strip as its rows are ready, each strip on the thread that
// has it (the bands of a banded drawing deflate their own rows as soon as they are drawn), and
// written once the strips cover every row.
class VXPngStrips {
public:
    // Deflates rows [y0, y1) of the picture; strips may be deflated at the same time, on any
    // threads, in any order, but must not overlap.
    void Deflate(const IndexedPixels& pixels, int y0, int y1);
    // False, with a message in error, when the strips do not cover the picture once or the file
    // cannot be written.
    bool Write(const QString& path, const IndexedPixels& pixels, const IndexedColourTable& colours, int count = 256,
               QString* error = nullptr);

private:
    struct Strip {
        int y0 = 0, y1 = 0;
        std::vector<uint8_t> data; // a raw deflate stream, ended on a byte boundary (final at the last row)
        unsigned long adler = 1;
        bool ok = false;
    };
    std::mutex m_mutex;
    std::vector<Strip> m_strips;
};
