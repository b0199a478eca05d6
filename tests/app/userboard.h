#pragma once
// The program as a user meets it (usershell.h), on a small board.
//
// The board: two round pads of 0.5 mm at (10, 10) and (20, 10) mm on one layer and a 0.2 mm
// trace from (0, 20) to (30, 20) mm on another, written as Gerber files into a folder that
// `--demo=FOLDER` loads.

#include "usershell.h"

#include "mainframe.h"

#include "document/lumoradoc.h"
#include "view/vxview.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QWidget>

inline constexpr int kUserBoardMm = 1'000'000;

inline QStringList UserBoard(const QString& folder)
{
    QDir().mkpath(folder);
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    };
    write("a_pads.gbr", "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX10000000Y10000000D03*\nX20000000D03*\nM02*\n");
    write("b_trace.gbr", "%FSLAX26Y26*%\n%MOMM*%\n%ADD11C,0.2*%\nD11*\nX0Y20000000D02*\nX30000000D01*\nM02*\n");
    return {QStringLiteral("--demo=") + folder};
}

// The data layer loaded from the file of that name; null when there is none.
inline CVXDataLayer* UserBoardLayer(CVXJob& job, const QString& fileName)
{
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        CVXDataLayer* layer = job.GetNthDataLayer(i);
        if (!layer->IsBlank() && layer->GetSourceFileName().endsWith(fileName))
            return layer;
    }
    return nullptr;
}

// The shared user shell, started on the board.
class BoardShell : public UserShell {
protected:
    // Starts the program on the board; false when start-up failed or no view showed.
    bool Start()
    {
        return UserShell::Start(UserBoard(Scratch(QStringLiteral("board")))) &&
               WaitUntil([this] { return View() != nullptr; });
    }

    CVXJob& Job() const { return Doc()->GetJob(); }

    // Keyboard focus on widget, as a click there gives it.
    void FocusOn(QWidget* widget)
    {
        widget->setFocus();
        ASSERT_TRUE(WaitUntil([widget] { return widget->hasFocus(); }));
    }
};
