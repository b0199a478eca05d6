#pragma once
// A job with one aperture table, one drill rack and one probe table, the program's strings, and
// the test environment's strict prompter and scripted dialogs.

#include "tooltables/vxapertoolnode.h"
#include "tooltables/vxdrillprobenodes.h"
#include "tooltables/vxtooltableops.h"

#include "foundation/stringcache.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxrecordingdocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class ToolTableTest : public testing::Test {
protected:
    ToolTableTest()
    {
        int ok = 0;
        apers = job.GetNewAperList(ok);
        apers->SetName(QStringLiteral("Top"));
        drills = job.GetNewDrillRack(ok);
        probes = job.GetNewProbeTable(ok);
        // Every row class starts without a sort order.
        CVXAperToolNode::ClassHistory().clear();
        CVXDrillToolNode::ClassHistory().clear();
        CVXProbeToolNode::ClassHistory().clear();
    }

    // A tool added as the user adds one: with the table's next free code.
    template <class List>
    static auto* NewTool(List* list)
    {
        auto* tool = list->AppendNewTool();
        tool->SetToolSelectCode(list->NextFreeToolSelectCode(), nullptr, false);
        return tool;
    }
    // An aperture of a standard shape; sizes in nanometres.
    CVXAperture* AddAperture(int shape, int32_t width, int32_t height = 0)
    {
        CVXAperture* a = NewTool(apers);
        a->SetShape(shape);
        a->SetWidth(width);
        a->SetHeight(height);
        return a;
    }
    // An aperture of a formula shape (15-21) with its default parameters.
    CVXAperture* AddFormula(int formulaShape)
    {
        CVXAperture* a = NewTool(apers);
        a->SetShape(kShapeCustom);
        CVXFormulaCustomParamSet set;
        a->GetCustomToolDescription()->Create(formulaShape, set, 1);
        return a;
    }
    // A custom aperture named by a custom aperture file of one circle, made in a temporary
    // folder.
    CVXAperture* AddCustom(const QString& fileName)
    {
        const QString path = files.filePath(fileName);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("CAP 1\nUNITS MM\nCIRCLE 0 0 0.5\n");
        f.close();
        CVXAperture* a = NewTool(apers);
        a->SetShape(kShapeCustom);
        a->GetCustomToolDescription()->SetName(path, true);
        return a;
    }
    CVXDrill* AddDrill(int32_t width, int spindle = 0, int32_t feed = 0)
    {
        CVXDrill* d = NewTool(drills);
        d->SetWidth(width);
        d->SetSpindleCode(spindle);
        d->SetFeedSpeed(feed);
        return d;
    }
    CVXProbe* AddProbe(int type, int32_t pin, int32_t shaft)
    {
        CVXProbe* p = NewTool(probes);
        p->SetType(type);
        p->pinLength = pin;
        p->shaft = shaft;
        p->UpdateBoundRect();
        return p;
    }
    // The next n messages are answered (with OK); a message nobody expects fails the test.
    static void ExpectMessages(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            vx::test::Prompter().Answer(kVXAnswerOk);
    }
    // The texts of the warnings and questions shown so far.
    QStringList Prompts() const
    {
        QStringList texts;
        for (const VXPrompt& p : vx::test::Prompter().Log())
            texts << p.text;
        return texts;
    }

    QTemporaryDir files;
    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources scope{resources};
    VXRecordingDocument document;
    CVXJob job{&document};
    CVXAperList* apers = nullptr;
    CVXDrillRack* drills = nullptr;
    CVXProbeTable* probes = nullptr;
};
