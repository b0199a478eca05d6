// main() of the Qt tests: one offscreen QApplication for the whole binary, the scripted seams
// installed and emptied before every test.

#include "vx/message.h"
#include "vx/profile.h"
#include "vx/test/testsupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

class SeamReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { vx::test::ResetSeams(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        vx::test::ProcessPostedMessages();
        vx::test::ProcessDeferredDeletes();
    }
};

} // namespace

int main(int argc, char** argv)
{
    // As the program's main(): without the GLib dispatcher "about to block" means no posted
    // event is pending.
    setenv("QT_NO_GLIB", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // QApplication takes the number format from the environment; numbers are always C.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QStringLiteral("Lumora"));
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    vx::InstallMessageFilter();
    // Tests never touch the user's own settings.
    QTemporaryDir profileDir;
    vx::AppProfile().UseFile(profileDir.filePath(QStringLiteral("Lumora.ini")));
    vx::test::ResetSeams();

    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SeamReset);
    const int result = RUN_ALL_TESTS();
    // Written while its folder still exists.
    vx::AppProfile().Flush();
    return result;
}
