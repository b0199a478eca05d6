#pragma once
// Gerber RS-274X (and RS-274-D) reader: turns the text into sink calls.

#include "vxip/vxinputsink.h"

#include <memory>
#include <string>
#include <string_view>

struct VXGerberOptions {
    // RS-274-D: the apertures come from a tool table of the job, so D-codes are not checked
    // against definitions in the file.
    bool externalApertures = false;
    // Number format to use when the file declares none (RS-274-D, or a format chosen by the user).
    bool haveFormat = false;
    VXNumberFormat format;
    VXProgressFn progress;
};

class VXGerberParser {
public:
    // fileName is used in messages only.
    VXGerberParser(IVXLayerSink& sink, std::string fileName, VXGerberOptions options = {});
    ~VXGerberParser();
    VXGerberParser(const VXGerberParser&) = delete;
    VXGerberParser& operator=(const VXGerberParser&) = delete;

    VXParseResult Parse(std::string_view data);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
