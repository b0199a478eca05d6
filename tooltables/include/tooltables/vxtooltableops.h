#pragma once
// The table operations of the job explorer that the tool-table dialogs call: add a tool, remove
// one, scale one or all, remove the unused ones, compress, make all visible. The default does
// the data-model steps and asks through the Scale dialog; tests install a fake.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CVXTool;
class CVXToolList;

class IVXToolTableOps {
public:
    virtual ~IVXToolTableOps();
    // Appends a tool to the list: defined, changed. False with error 20254 when the list is
    // full.
    virtual bool AddNewTool(CVXToolList* list, QString& error);
    // Removes the tool from its list. False with error 20253 when the list refuses (the tool is
    // used by objects).
    virtual bool RemoveTool(CVXTool* tool, QString& error);
    // The Scale dialog for one aperture or drill, applied to it. Any other tool: false with
    // "This feature not enabled".
    virtual bool ScaleOneTool(CVXTool* tool, QString& error);
    // The Scale dialog for an aperture or drill table, applied to every tool; true after OK or
    // Cancel. Any other table: false with "This feature not enabled".
    virtual bool ScaleToolTable(CVXToolList* list, QString& error);
    // A table of two or more tools drops the tools no layer uses (and with Compress those equal
    // to an earlier tool); the layers are renumbered. Always true.
    virtual bool RemoveUnusedTools(CVXToolList* list, QString& error);
    virtual bool CompressToolTable(CVXToolList* list, QString& error);
    // Every tool visible; an empty table is left alone. Always true.
    virtual bool MakeAllToolsVisible(CVXToolList* list, QString& error);
};

// The process-wide operations (not owned); null restores the default. Returns the previous
// ones.
IVXToolTableOps* VXSetToolTableOps(IVXToolTableOps* ops);
IVXToolTableOps& VXGetToolTableOps();

// The installed operations with a call before each one that renumbers the objects' tools
// (Delete, Remove Unused, Compress), so that a dialog can keep their numbers for its Cancel.
class CVXRenumberWatchingOps : public IVXToolTableOps {
public:
    CVXRenumberWatchingOps(IVXToolTableOps& inner, std::function<void()> beforeRenumber)
        : m_inner(inner), m_beforeRenumber(std::move(beforeRenumber))
    {
    }
    bool AddNewTool(CVXToolList* list, QString& error) override;
    bool RemoveTool(CVXTool* tool, QString& error) override;
    bool ScaleOneTool(CVXTool* tool, QString& error) override;
    bool ScaleToolTable(CVXToolList* list, QString& error) override;
    bool RemoveUnusedTools(CVXToolList* list, QString& error) override;
    bool CompressToolTable(CVXToolList* list, QString& error) override;
    bool MakeAllToolsVisible(CVXToolList* list, QString& error) override;

private:
    IVXToolTableOps& m_inner;
    std::function<void()> m_beforeRenumber;
};

// A free table slot of the table's job of its kind (aperture, drill or probe), for a backup
// copy; null when there is none.
CVXToolList* VXFreeToolListSlotLike(const CVXToolList& table);

// The Units dialog the tool dialogs ask (current units in, the chosen units out; the current
// ones after Cancel): the dynamic dialogs' one, or for tests a stand-in. Empty restores the
// dynamic dialogs' one.
using VXUnitsChooser = std::function<int(int currentUnits)>;
void VXSetToolUnitsChooser(VXUnitsChooser chooser);
int VXToolChooseUnits(int currentUnits);

// "Meters / Minute" for millimetres, else "Inches / Minute": the feed-speed units of drills.
QString VXFeedSpeedUnitsText(int units);

// The tool numbers every object on the layers drawing with a table refers to, taken before an
// operation renumbers them and written back when the table is restored.
class CVXToolUseRecord {
public:
    void Take(const CVXToolList& list);
    bool IsTaken() const { return m_taken; }
    // Writes the recorded numbers back; a layer whose objects changed in number is left alone.
    void Restore(CVXToolList& list) const;
    void Clear();

private:
    struct Layer {
        int slot;
        std::vector<uint16_t> points;
        std::vector<uint16_t> lines;
    };
    std::vector<Layer> m_layers;
    bool m_taken = false;
};
