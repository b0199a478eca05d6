#pragma once
// What the format readers produce, before anything touches a job. The Gerber and Excellon
// parsers emit into an IVXLayerSink; the binding to the data model is one such sink, and the
// tests use recording sinks. Lengths are nanometres in 64 bits here: the range check against
// the model's coordinate limit happens where a value becomes an object.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct VXPoint64 {
    int64_t x = 0;
    int64_t y = 0;
    friend bool operator==(const VXPoint64&, const VXPoint64&) = default;
};

// Units of a file's numbers.
enum : int { kVXFileInch = 0, kVXFileMm = 1 };

// Number format of a layer file. Zero suppression: 0 none, 1 leading zeros omitted,
// 2 trailing zeros omitted.
struct VXNumberFormat {
    int units = kVXFileInch;
    int intDigits = 2;
    int decDigits = 4;
    int zeroSuppression = 1;
    bool incremental = false;
    friend bool operator==(const VXNumberFormat&, const VXNumberFormat&) = default;
};

// One edge of a contour: a straight line or an arc to `end`.
struct VXContourSeg {
    VXPoint64 end;
    VXPoint64 center;   // arcs only
    bool arc = false;
    bool clockwise = false;
};

// A closed outline: region contours, macro outlines, thermal spokes.
struct VXContour {
    VXPoint64 start;
    std::vector<VXContourSeg> segs;
    void clear() { segs.clear(); }
};

// How a flash turns its aperture: mirror x → -x first, then scale, then turn counter-clockwise
// by `rotation` degrees (0 ≤ rotation < 360). A mirror of y is a mirror of x and a half turn,
// so the readers always give it in this one form.
struct VXApTransform {
    bool mirrorX = false;
    double rotation = 0.0;
    double scale = 1.0;
    bool IsIdentity() const { return !mirrorX && rotation == 0.0 && scale == 1.0; }
    friend bool operator==(const VXApTransform&, const VXApTransform&) = default;
};

enum class VXObjKind : uint8_t { Flash, Line, Arc, Region };

// A drawn object. Flash: `end` is the position. Line: start → end. Arc: start → end about
// `center`; `fullCircle` when start = end sweeps 360°. Region: `region` indexes the contours of
// the block that holds it (in a sink call the contour is passed beside the object).
struct VXObject {
    VXObjKind kind = VXObjKind::Flash;
    bool clear = false;
    bool clockwise = false;
    bool fullCircle = false;
    int32_t code = 0;        // aperture D-code or drill tool number
    int32_t region = -1;
    int32_t line = 0;        // line of the file, for messages
    VXPoint64 start;
    VXPoint64 end;
    VXPoint64 center;
    VXApTransform xf;        // flashes (Gerber LM/LR/LS and image transforms)
};

// An element of a macro aperture after evaluation, relative to the flash point.
struct VXApElement {
    enum Kind : uint8_t { Circle, Outline, Ring } kind = Circle;
    bool exposure = true;    // false: clears within the aperture's own image
    VXPoint64 center;        // Circle, Ring
    int64_t diameter = 0;    // Circle: outer diameter; Ring: diameter of the centre line
    int64_t width = 0;       // Ring: line width
    VXContour outline;       // Outline
};

enum class VXApShape : uint8_t { Circle, Rect, Obround, Polygon, Macro, Block };

struct VXAperture {
    int32_t code = 0;
    VXApShape shape = VXApShape::Circle;
    int64_t sizeX = 0;       // diameter for Circle and Polygon
    int64_t sizeY = 0;
    int vertices = 0;        // Polygon
    double rotation = 0.0;   // Polygon, degrees
    int holeKind = 0;        // 0 none, 1 round (holeX = diameter), 2 rectangular
    int64_t holeX = 0;
    int64_t holeY = 0;
    std::string macroName;
    std::vector<VXApElement> elements;        // Macro
    std::vector<VXObject> blockObjects;       // Block, in file order
    std::vector<VXContour> blockContours;     // Block regions, indexed by VXObject::region
    int32_t line = 0;
};

// A drill or rout tool of an Excellon header (or of its comments).
struct VXDrillTool {
    int32_t number = 0;
    int64_t diameter = 0;
    int plated = -1;         // -1 unknown, 0 non-plated, 1 plated
    int64_t feedNmPerSec = 0;
    int64_t spindle = 0;
    bool fromComment = false;
    int32_t line = 0;
};

// Step and repeat: nx × ny copies at steps dx, dy; nx = ny = 1 closes a block.
struct VXStepRepeat {
    int nx = 1;
    int ny = 1;
    int64_t dx = 0;
    int64_t dy = 0;
    int32_t line = 0;
};

struct VXImageInfo {
    bool negative = false;   // IP NEG
    std::string name;        // IN or LN
    // Image justification (IJ), known only when the whole image has been read: every object
    // moves by this much.
    VXPoint64 shift;
};

struct VXParseMessage {
    int severity = 0;        // 0 message, 1 warning, 2 error
    int32_t line = 0;
    int32_t block = 0;       // data block index (Gerber) or line (Excellon)
    std::string blockText;   // first 80 characters
    std::string text;        // starts with the line number
};

class IVXLayerSink {
public:
    virtual ~IVXLayerSink() = default;
    virtual void OnFormat(const VXNumberFormat& fmt, bool declared) {}
    virtual void OnAperture(const VXAperture& ap) {}
    virtual void OnTool(const VXDrillTool& tool) {}
    // Flash, line and arc objects.
    virtual void OnObject(const VXObject& obj) {}
    // One contour of a region statement; each contour is an area of its own.
    virtual void OnRegion(const VXContour& contour, bool clear, int32_t line) {}
    virtual void OnStepRepeat(const VXStepRepeat& sr) {}
    virtual void OnImage(const VXImageInfo& info) {}
    // Knock-out (KO): an area of one polarity under the objects of its layer. Start marks where
    // the area goes in the drawing order; the area itself follows when it is known (a border
    // around the layer's objects is known only at the layer's end).
    virtual void OnKnockoutStart() {}
    virtual void OnKnockout(const VXContour& area, bool clear, int32_t line) {}
    // X2 attributes: kind 'F' file, 'A' aperture, 'O' object, 'D' delete.
    virtual void OnAttribute(char kind, std::string_view name,
                             std::span<const std::string_view> values) {}
    virtual void OnMessage(const VXParseMessage& msg) {}
};

// Called now and then with the bytes read so far and the file's size; false stops the reader,
// which then fails with "stopped".
using VXProgressFn = std::function<bool(int64_t done, int64_t total)>;

struct VXParseResult {
    bool ok = true;
    std::string error;       // why the file failed: names the file and the line
    int errors = 0;
    int warnings = 0;
    int objects = 0;         // flashes, lines, arcs and region contours emitted
    VXNumberFormat format;
    bool formatDeclared = false;  // read from the file itself, not guessed
    bool rout = false;            // drill files: rout paths or slots occur
    bool needsTools = false;      // drill files: tools used without sizes in the file
    bool cutShort = false;        // the file ends before its end code, or inside a region, block or header
};
