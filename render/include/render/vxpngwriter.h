#pragma once
// An 8-bit indexed picture written as a palette PNG: rows unfiltered, deflated with run-length
// matching at the fastest level (which suits pictures that are mostly runs of one index), in strips
// of rows compressed at the same time: several times quicker than a general-purpose image writer.

#include "vxgdi/indexedimage.h"

#include <QString>

// colours: the palette, index by index (entries past the highest index used may be left out by
// the caller through count). False, with a message in error, when the file cannot be written.
bool VXWriteIndexedPng(const QString& path, const IndexedPixels& pixels, const IndexedColourTable& colours,
                       int count = 256, QString* error = nullptr);
