#pragma once
// Excellon drill and rout reader: header and tool table, hits, rout paths, slots and repeats.

#include "vxip/vxinputsink.h"

#include <memory>
#include <string>
#include <string_view>

struct VXExcellonOptions {
    // A number format chosen by the user replaces what the file states or what would be guessed.
    bool haveFormat = false;
    VXNumberFormat format;
    // Bed extents in nm: a guessed number format must put every hit inside them.
    int64_t bedMinX = 0, bedMinY = 0, bedMaxX = 508000000, bedMaxY = 609600000;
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
