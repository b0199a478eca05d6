#pragma once
// The drawing and PNG writing of lumora-render, in a module of its own (lumora-render-draw.so
// beside the program): the program reads the files with the data model and Qt Core alone and
// loads the module, with Qt Gui and the libraries that come with it, on a thread meanwhile.

#include <cstdint>

class CVXJob;
class QString;

struct LumoraDrawOptions {
    int width = 1920, height = 1080;
    double dpi = 0; // with the origin, the exact mapping; 0: the job fitted to the picture
    double originX = 0, originY = 0; // inches, the lower-left corner of the picture
    int repeat = 1;
    const QString* output = nullptr;
    bool (*stop)() = nullptr; // asked on the drawing thread
};

struct LumoraDrawResult {
    double renderMs = 0, writeMs = 0; // one drawing; the writing of the last
    int64_t objects = 0;
    bool stopped = false, written = false;
};

struct LumoraDrawModule {
    // Draws the job into a picture and writes it to the output.
    void (*draw)(CVXJob& job, const LumoraDrawOptions& options, LumoraDrawResult* result);
};

extern "C" const LumoraDrawModule* LumoraRenderDrawModule();
using LumoraRenderDrawModuleFn = const LumoraDrawModule* (*)();
