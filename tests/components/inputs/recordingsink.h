/*
 * Stores the callbacks of IVXLayerSink in plain public vectors and fields, so a test can run a
 * reader and then inspect what came out. Most callbacks append in the order of arrival, while the
 * number format and image info keep just the last value received. Small query helpers search or
 * count the stored data. Nothing is reset between runs, so a sink used twice holds the results of
 * both.
 */
#pragma once
// A sink that keeps everything the readers emit, for the table tests.

#include "vxip/vxinputsink.h"

#include <map>
#include <string>
#include <vector>

struct RecordingSink : IVXLayerSink {
    std::vector<VXAperture> apertures;
    std::vector<VXDrillTool> tools;
    std::vector<VXObject> objects;
    std::vector<VXContour> regions;
    // Runs parallel to regions: entry i is the clear flag of regions[i], so the two must grow
    // together.
    std::vector<bool> regionClear;
    std::vector<VXStepRepeat> stepRepeats;
    std::vector<VXParseMessage> messages;
    std::vector<std::pair<std::string, std::vector<std::string>>> attributes;
    VXImageInfo image;
    struct Knockout {
        VXContour area;
        bool clear = false;
        size_t at = 0;   // objects and regions drawn before its start
    };
    std::vector<Knockout> knockouts;
    size_t knockoutStart = 0;
    VXNumberFormat format;
    bool formatDeclared = false;

    void OnFormat(const VXNumberFormat& f, bool d) override { format = f, formatDeclared = d; }
    void OnAperture(const VXAperture& a) override { apertures.push_back(a); }
    void OnTool(const VXDrillTool& t) override { tools.push_back(t); }
    void OnObject(const VXObject& o) override { objects.push_back(o); }
    void OnRegion(const VXContour& c, bool clear, int32_t) override
    {
        regions.push_back(c);
        regionClear.push_back(clear);
    }
    void OnStepRepeat(const VXStepRepeat& sr) override { stepRepeats.push_back(sr); }
    void OnImage(const VXImageInfo& i) override { image = i; }
    // Objects and regions live in separate vectors, so their sizes are added: after 3 objects and
    // 1 region the start is 4. OnKnockout copies this value into its entry later.
    void OnKnockoutStart() override { knockoutStart = objects.size() + regions.size(); }
    void OnKnockout(const VXContour& area, bool clear, int32_t) override
    {
        knockouts.push_back({area, clear, knockoutStart});
    }
    void OnAttribute(char kind, std::string_view name, std::span<const std::string_view> values) override
    {
        // The values arrive as views, so they are copied into strings that stay valid after the
        // callback returns.
        std::vector<std::string> v(values.begin(), values.end());
        // The kind character is put in front of the name, so kind 'F' with name "X" is stored as
        // "FX".
        attributes.emplace_back(std::string(1, kind) + std::string(name), v);
    }
    void OnMessage(const VXParseMessage& m) override { messages.push_back(m); }

    // The pointer refers into the vector, so a later OnAperture may invalidate it.
    const VXAperture* Aperture(int code) const
    {
        // Searching from the back makes the latest definition win when a code was defined more
        // than once.
        for (auto it = apertures.rbegin(); it != apertures.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }
    int Count(VXObjKind k) const
    {
        int n = 0;
        for (const VXObject& o : objects)
            n += o.kind == k;
        return n;
    }
    int Warnings() const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.severity == 1;
        return n;
    }
    bool HasMessage(const std::string& part) const
    {
        for (const auto& m : messages)
            if (m.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};
