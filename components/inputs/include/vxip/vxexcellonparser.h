#pragma once
// Excellon drill and rout reader: header and tool table, hits, rout paths, slots and repeats.

#include "vxip/vxinputsink.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VXExcellonOptions {
    // A number format chosen by the user replaces what the file states or what would be guessed.
    bool haveFormat = false;
    VXNumberFormat format;
    // Bed extents in nm: a guessed number format must put every hit inside them.
    int64_t bedMinX = 0, bedMinY = 0, bedMaxX = 508000000, bedMaxY = 609600000;
    // Extents in nm of the job's other layers, when it has any: a guessed number format that
    // puts the holes on them wins over one that spreads them far beyond.
    bool haveArtwork = false;
    int64_t artMinX = 0, artMinY = 0, artMaxX = 0, artMaxY = 0;
    // Pad centres and straight line segments of those layers, in nm: a guessed format that lands
    // the holes on the pads (a rout path on the lines) wins over one that merely puts them
    // inside the extents.
    std::vector<VXPoint64> artFlashes;
    std::vector<std::pair<VXPoint64, VXPoint64>> artLines;
    VXProgressFn progress;
};

class VXExcellonParser {
public:
    VXExcellonParser(IVXLayerSink& sink, std::string fileName, VXExcellonOptions options = {});
    ~VXExcellonParser();
    VXExcellonParser(const VXExcellonParser&) = delete;
    VXExcellonParser& operator=(const VXExcellonParser&) = delete;

    VXParseResult Parse(std::string_view data);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
