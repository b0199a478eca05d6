// Keys as the user presses them: through the main frame's window, into the program's own shell.

#include "usershell.h"

#include "mainframe.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "explorer/vxexplorerdlg.h"
#include "explorer/vxexplorertree.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxjob.h"

#include <QLineEdit>
#include <QTreeWidgetItem>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::ScriptedUiSeam;

class UserKeys : public UserShell {
protected:
    CVXDataLayer* Layer(const QString& name) const
    {
        for (int i = 0; i < 256; ++i) {
            if (Doc()->GetJob().GetNthDataLayer(i)->GetName() == name)
                return Doc()->GetJob().GetNthDataLayer(i);
        }
        return nullptr;
    }
    // Clicks the explorer's row of the data layer, as the user selects it.
    void ClickLayerRow(const QString& name)
    {
        CVXExplorerTreeCtrl* tree = Explorer();
        ASSERT_TRUE(tree);
        QTreeWidgetItem* item = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            const auto found = tree->findItems(name, Qt::MatchContains | Qt::MatchRecursive);
            item = found.isEmpty() ? nullptr : found.front();
            return item != nullptr;
        })) << name.toStdString();
        tree->scrollToItem(item);
        Click(tree->viewport(), tree->visualItemRect(item).center());
        ASSERT_TRUE(WaitUntil([&] { return tree->hasFocus() && item->isSelected(); }));
    }
};

TEST_F(UserKeys, FrameAndViewKeysRunTheirCommands)
{
    ASSERT_TRUE(Start());
    CVXJob& job = Doc()->GetJob();

    // The frame's Ctrl+O asks for a file to open.
    ScriptedUiSeam().AnswerFileDialog({});
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([] { return !ScriptedUiSeam().Log().isEmpty(); }));
    ASSERT_EQ(ScriptedUiSeam().Log().size(), 1);
    EXPECT_EQ(ScriptedUiSeam().Log()[0].kind, "FileDialog");

    // The view's Space carries the crosshair, and Num * marks everything.
    const bool carried = g_bCarryCrosshair;
    Key(Qt::Key_Space);
    EXPECT_TRUE(WaitUntil([&] { return g_bCarryCrosshair != carried; }));
    Key(Qt::Key_Space);
    EXPECT_TRUE(WaitUntil([&] { return g_bCarryCrosshair == carried; }));
    ASSERT_EQ(job.GetMarkedCount1() + job.GetMarkedCount2(), 0);
    Key(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_TRUE(WaitUntil([&] { return job.GetMarkedCount1() + job.GetMarkedCount2() > 0; }));
}

TEST_F(UserKeys, ExplorerKeysChangeTheSelectedLayer)
{
    ASSERT_TRUE(Start());
    const QString name = QStringLiteral("example_flash_circle.gbr");
    CVXDataLayer* layer = Layer(name);
    ASSERT_TRUE(layer);
    ClickLayerRow(name);
    struct Case {
        Qt::Key key;
        int viewState; // 0 hidden, 1 shown, 2 editable
    };
    for (const Case& c : {Case{Qt::Key_H, 0}, Case{Qt::Key_V, 1}, Case{Qt::Key_E, 2}, Case{Qt::Key_H, 0}}) {
        Key(c.key);
        EXPECT_TRUE(WaitUntil([&] { return layer->GetViewState() == c.viewState; })) << char(c.key);
    }
}

// A letter that is a key of the tree and of the frame, typed into the explorer's name field,
// is text.
TEST_F(UserKeys, KeysTypedIntoATextFieldStayThere)
{
    ASSERT_TRUE(Start());
    const QString name = QStringLiteral("example_two_square_boxes.gbr");
    CVXDataLayer* layer = Layer(name);
    ASSERT_TRUE(layer);
    ClickLayerRow(name);
    const int viewState = layer->GetViewState();
    const bool carried = g_bCarryCrosshair;
    bool typed = false;
    ModalDriverSeam().Expect(IDD_EXPLORER, [&](QDialog& dialog) {
        QLineEdit* field = nullptr;
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && edit->text() == name)
                field = edit;
        }
        ASSERT_TRUE(field);
        Click(field, field->rect().center());
        ASSERT_TRUE(WaitUntil([&] { return field->hasFocus(); }));
        Key(Qt::Key_End);
        Type(QStringLiteral("HVEM"));
        Key(Qt::Key_Space);
        typed = field->text() == name + QStringLiteral("HVEM ");
        EXPECT_EQ(field->text(), name + QStringLiteral("HVEM "));
        vx::test::Click(dialog, vx::IDCANCEL);
    });
    Key(Qt::Key_Return); // the explorer dialog on the selected layer
    EXPECT_TRUE(WaitUntil([] { return ModalDriverSeam().AllScriptsUsed(); }));
    EXPECT_TRUE(typed);
    EXPECT_EQ(layer->GetViewState(), viewState);
    EXPECT_EQ(g_bCarryCrosshair, carried);
    EXPECT_EQ(layer->GetName(), name); // cancelled
}

} // namespace
