// Any text read as a custom aperture file, as the row menu's Load Custom reads one, and the
// aperture shown in its row; then the text's lines typed into the cells of aperture (standard
// and formula), drill and probe rows, and the rows committed. Nothing may crash, and no length
// may leave the range a table keeps.
#include <cstddef>
#include <cstdint>

#include "tooltables/vxapertoolnode.h"
#include "tooltables/vxdrillprobenodes.h"
#include "vxdb/vxjob.h"

namespace {

struct Tables {
    CVXJob job;
    CVXAperList* apers;
    CVXDrillRack* drills;
    CVXProbeTable* probes;
    Tables()
    {
        int ok = 0;
        apers = job.GetNewAperList(ok);
        drills = job.GetNewDrillRack(ok);
        probes = job.GetNewProbeTable(ok);
    }
};

void Show(const CVXBaseToolNode& row)
{
    // The loop runs over the fixed columns, not over GetColumnCount, so cells beyond those the
    // present shape shows may be read too. The results are thrown away: reading them without a
    // crash is the whole check.
    for (int c = 0; c < row.GetFixedColumnCount(); ++c) {
        (void)row.GetCellText(c);
        (void)row.GetCellKind(c);
        (void)row.GetCellPrompt(c);
        (void)row.GetBoolValue(c);
    }
    (void)row.GetImageIndex();
    (void)row.GetTypeIndex();
    (void)row.GetDimensionCaptions();
    (void)row.GetRowLine();
}

bool InRange(const CVXApertureOrDrillTool& t)
{
    // Both ends are allowed: 0 and kVXCoordLimit pass, -1 does not.
    return t.GetWidth() >= 0 && t.GetWidth() <= kVXCoordLimit && t.GetHeight() >= 0 && t.GetHeight() <= kVXCoordLimit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the life of the process, so one input's tools would
    // still be there for the next if the loop below did not empty the three tables first.
    static Tables* tables = new Tables;
    for (CVXToolList* list : std::initializer_list<CVXToolList*>{tables->apers, tables->drills, tables->probes})
        list->ResetToNTools(0);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    CVXAperture* custom = tables->apers->AppendNewTool();
    custom->SetShape(kShapeCustom);
    std::vector<VXElement> elements;
    QString error;
    if (CVXCustomToolDescription::ParseCapText(bytes, &elements, &error)) {
        custom->GetCustomToolDescription()->SetElements(std::move(elements));
        custom->GetCustomToolDescription()->SetFormulaShape(14);
    } else {
        custom->SetUndefined(true);
    }
    CVXAperToolNode customRow(custom, true);
    Show(customRow);
    customRow.CommitChanges();

    CVXAperture* round = tables->apers->AppendNewTool();
    round->SetWidth(1'000'000);
    CVXAperture* thermal = tables->apers->AppendNewTool();
    thermal->SetShape(kShapeCustom);
    CVXFormulaCustomParamSet set;
    thermal->GetCustomToolDescription()->Create(16, set, 1);
    CVXDrill* drill = tables->drills->AppendNewTool();
    CVXProbe* probe = tables->probes->AppendNewTool();
    CVXAperToolNode roundRow(round, true), thermalRow(thermal, true);
    CVXDrillToolNode drillRow(drill, true);
    CVXProbeToolNode probeRow(probe, true);
    CVXBaseToolNode* rows[] = {&roundRow, &thermalRow, &drillRow, &probeRow};

    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting empty input still gives one empty line, so the rows get at least one edit. The cap
    // of 64 lines bounds the work a long input can cause.
    for (qsizetype i = 0; i < lines.size() && i < 64; ++i) {
        const QString text = QString::fromUtf8(lines[i]);
        for (CVXBaseToolNode* row : rows) {
            row->SetCellText(int(i % row->GetFixedColumnCount()), text);
            Show(*row);
        }
        // Looked at after each line, so the trap fires on the edit that broke the range, before
        // later lines change the lengths again.
        if (!InRange(*round) || !InRange(*drill))
            __builtin_trap();
    }
    for (CVXBaseToolNode* row : rows)
        row->CommitChanges();
    return 0;
}
