#pragma once
// Driving the assistant's wizard headless: the entry point runs the sheet under the scripted
// modal driver, and a script presses its buttons, clicks and types as a user would.

#include "toolreporttest.h"

#include "vxai/vxalasheet.h"
#include "vxai/vxapimp.h"

#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"

#include <QTemporaryDir>

#include <functional>

class WizardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        report = dir.filePath("report.rep");
        config = dir.filePath("config");
    }

    // Runs the wizard road on the report with a script for the sheet; the answer of the entry
    // point, with output, converter, tools, unknown and flavour as it left them.
    int Wizard(std::function<void(CVXALAPropertySheet&)> script)
    {
        vx::test::ModalDriverSeam().Expect<CVXALAPropertySheet>(std::move(script));
        return ApimpGetFormatForLoad(&job, report, output, converter, defaultOut, config, QString(), tools, unknown,
                                     flavor);
    }

    QTemporaryDir dir;
    CVXJob job;
    QString report;
    QString config;
    QString defaultOut;
    QString converter = QStringLiteral("not saved");
    QString output;
    unsigned tools = 0, unknown = 0, flavor = 12;
};

template <class Page>
Page* Active(CVXALAPropertySheet& sheet)
{
    return dynamic_cast<Page*>(sheet.GetActivePage());
}

// The first page's buttons arrive with the posted request.
inline void Start(vx::PropertySheet&)
{
    vx::test::ProcessPostedMessages();
}

inline void Next(vx::PropertySheet& sheet)
{
    sheet.PressButton(vx::PSBTN_NEXT);
    vx::test::ProcessPostedMessages();
}

inline void Back(vx::PropertySheet& sheet)
{
    sheet.PressButton(vx::PSBTN_BACK);
    vx::test::ProcessPostedMessages();
}

// The id of the control that has the page's focus.
inline int FocusId(QWidget& page)
{
    QWidget* focus = vx::test::FocusedControl(page);
    return focus ? vx::ControlId(focus) : -1;
}

// Report lines, each followed by CR LF as reports from the other system end them.
inline QByteArray Lines(std::initializer_list<const char*> lines)
{
    QByteArray text;
    for (const char* line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}
