#pragma once
// How many horizontal bands the editor view draws a plain full picture in, each on a thread of
// its own: 0 one per processor (the default), 1 the whole picture on the GUI thread, n > 1 that
// many bands (small pictures are banded only when asked for).

void VXSetViewBandCount(int bands);
int VXViewBandCount();
