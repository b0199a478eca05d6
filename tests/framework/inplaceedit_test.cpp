// The in-place editors in a dialog with a default button: the host's answer keeps or closes
// them, their keys stay theirs, and moves are posted to the host's window.
#include "vx/inplaceedit.h"
#include "vx/test/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The grid's part: refuses while told to, records what it is handed and the moves it gets.
class Host : public QWidget, public vx::CommandTarget, public vx::InPlaceHost {
public:
    // Strong focus lets the grid take the focus from an editor once a value is accepted, and that
    // focus change is what sets off the second hand-over the Enter test counts.
    explicit Host(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    bool EndInPlaceEdit(QWidget*, int row, int column, const QString* text) override
    {
        // A null pointer is kept as nullopt, apart from an empty string, so a test can tell
        // "nothing handed over" from "the cell was emptied". The record is made before onEnd runs,
        // so a nested call would be appended after this one.
        ends.push_back({row, column, text ? std::optional<QString>(*text) : std::nullopt});
        // Runs while the editor is still waiting for its answer, which is how a test stands in for
        // a message box shown in the middle of the hand-over.
        if (onEnd)
            onEnd();
        return accept;
    }
    void CloseInPlaceEditor(QWidget* editor) override
    {
        ++closes;
        // The editor is hidden and not deleted, because the tests own their editors as local
        // variables. Deleting one here would destroy it twice.
        editor->hide();
    }
    QWidget* InPlaceWindow() override { return this; }
    bool OnMessage(const vx::Message& message, intptr_t& result) override
    {
        // Claims the move message and leaves other messages unhandled by returning false. The
        // wParam of a move is the virtual key of the direction, such as VK_RIGHT for Tab.
        if (message.msg != vx::WM_INPLACE_MOVE)
            return false;
        moves << message.wParam;
        result = 0;
        return true;
    }
    struct End {
        int row;
        int column;
        std::optional<QString> text;
    };
    std::vector<End> ends;
    QList<uintptr_t> moves;
    int closes = 0;
    bool accept = true;
    std::function<void()> onEnd;
};

class InPlaceTest : public testing::Test {
protected:
    InPlaceTest()
    {
        auto* layout = new QVBoxLayout(&dialog);
        host = new Host(&dialog);
        other = new QPushButton(QStringLiteral("Other"), &dialog);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // Enter in a dialog clicks its default button, and this one accepts the dialog. An editor
        // that let Enter through would therefore hide the dialog and make its result 1, which is
        // what the tests look for.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(host);
        layout->addWidget(other);
        layout->addWidget(ok);
        dialog.resize(300, 200);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Keyboard focus exists only in an active window. Without this wait focusWidget() could be
        // null and Key() would stop at its assertion.
        EXPECT_TRUE(vx::test::WaitFor([this] { return dialog.isActiveWindow(); }));
    }
    // A key sent where the focus is, as the keyboard would: the shortcut check first.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is fetched once, so both events go to the same widget even if handling the
        // first one moves the focus.
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        QApplication::sendEvent(target, &override);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        // Moves are posted and not sent, so the queue is emptied here. Callers can then check
        // host->moves straight after a key.
        vx::test::ProcessPostedMessages();
    }

    // A member by value whose children are host, other and ok, so it deletes them. Editors local
    // to a test body are gone before that, while their host still exists.
    QDialog dialog;
    Host* host;
    QPushButton* other;
    QPushButton* ok;
};

} // namespace

TEST_F(InPlaceTest, ARefusedValueStaysSelectedAndEnterNeverReachesTheDialog)
{
    vx::InPlaceEdit edit(host, host);
    // Row 3 and column 7 differ so that a swap would show when both come back in the End record.
    edit.Show(3, 7, QRect(0, 0, 80, 20), QStringLiteral("1.5"));
    ASSERT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.selectedText(), "1.5");
    host->accept = false;
    // The text differs from the one shown, so a selection of "-1" further down can only come from
    // the refusal and not from Show().
    edit.setText(QStringLiteral("-1"));
    Key(Qt::Key_Return);
    ASSERT_EQ(host->ends.size(), 1u);
    EXPECT_EQ(host->ends[0].row, 3);
    EXPECT_EQ(host->ends[0].column, 7);
    EXPECT_EQ(host->ends[0].text, QStringLiteral("-1"));
    EXPECT_TRUE(edit.isVisible());
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.selectedText(), "-1");
    // A dialog's result stays 0 until it is accepted, so this catches an Enter that reached the OK
    // button.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());

    // Accepted: the focus goes to the grid, whose loss of focus hands the value over again.
    host->accept = true;
    // Key_Enter is the keypad's key and Key_Return the main one; the test uses one for each half,
    // so both must act alike.
    Key(Qt::Key_Enter);
    // One refused hand-over, one for the accepted Enter and one for the loss of focus make three.
    // The editor is still closed just once, so a host must bear getting the same value twice.
    EXPECT_EQ(host->ends.size(), 3u);
    EXPECT_EQ(host->ends[2].text, QStringLiteral("-1"));
    EXPECT_EQ(host->closes, 1);
    EXPECT_TRUE(host->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(InPlaceTest, EscapeHandsOverNothingAndLeavesTheDialogOpen)
{
    vx::InPlaceEdit edit(host, host);
    edit.Show(0, 2, QRect(0, 0, 80, 20), QStringLiteral("abc"));
    Key(Qt::Key_Escape);
    // Exactly one record: losing the focus as the editor closes must not add a second one that
    // carries the text.
    ASSERT_EQ(host->ends.size(), 1u);
    EXPECT_FALSE(host->ends[0].text);
    EXPECT_EQ(host->closes, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(InPlaceTest, TabAndArrowsPostMovesAfterAnAcceptedValue)
{
    vx::InPlaceEdit edit(host, host);
    edit.Show(0, 2, QRect(0, 0, 80, 20), QStringLiteral("abc"));
    Key(Qt::Key_Tab);
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so that pair is what the editor
    // has to recognise as a move to the left.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    EXPECT_EQ(host->moves, (QList<uintptr_t>{vx::VK_RIGHT, vx::VK_LEFT, vx::VK_DOWN, vx::VK_UP}));
    // Tab stays in the editor: the dialog's focus chain does not move.
    EXPECT_TRUE(edit.hasFocus());
    host->accept = false;
    Key(Qt::Key_Tab);
    // The count is still the four from above: a refused value posts no move, so the grid cannot
    // leave a cell whose text it has turned down.
    EXPECT_EQ(host->moves.size(), 4);

    // In a list, the arrows choose the entry and only Tab moves.
    vx::InPlaceCombo combo(host, host);
    combo.SetChoices({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    combo.Show(0, 4, QRect(0, 30, 80, 20), 0);
    host->accept = true;
    Key(Qt::Key_Down);
    // The list was shown with entry 0 chosen, so one Down gives entry 1, and the move count
    // staying at 4 shows that the key was not also taken as a move.
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(host->moves.size(), 4);
    Key(Qt::Key_Tab);
    EXPECT_EQ(host->moves.size(), 5);
    // A list hands over the index of its entry as text, here "1" for "FALSE", and not the wording
    // of the entry.
    EXPECT_EQ(host->ends.back().text, QStringLiteral("1"));
}

TEST_F(InPlaceTest, TheEditorsKeysBeatTheWindowsShortcuts)
{
    vx::InPlaceEdit edit(host, host);
    edit.Show(0, 2, QRect(0, 0, 80, 20), QStringLiteral("abc"));
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Delete, Qt::NoModifier},
                                         std::pair{Qt::Key_C, Qt::ControlModifier},
                                         std::pair{Qt::Key_Return, Qt::NoModifier}}) {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        // A new key event starts out accepted, so it is ignored first. Otherwise the check would
        // pass even if the editor did nothing with it.
        override.ignore();
        QApplication::sendEvent(&edit, &override);
        EXPECT_TRUE(override.isAccepted()) << key;
    }
    // F5 is no editing key, so it has to stay ignored and remain free for the window's shortcuts.
    QKeyEvent plain(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
    plain.ignore();
    QApplication::sendEvent(&edit, &plain);
    EXPECT_FALSE(plain.isAccepted());
    // The framework's key walk hands the editor its keys too.
    host->accept = true;
    // True means the key is used up and goes no further; the move it causes is still posted, hence
    // the queue run before the check.
    EXPECT_TRUE(edit.PreTranslateMessage(QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier)));
    vx::test::ProcessPostedMessages();
    EXPECT_EQ(host->moves, QList<uintptr_t>{vx::VK_RIGHT});
    // A plain letter is declined here, so it goes on to the editor as ordinary typing.
    EXPECT_FALSE(edit.PreTranslateMessage(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier)));
}

TEST_F(InPlaceTest, AMessageBoxDuringTheHandOverKeepsTheEditor)
{
    vx::InPlaceEdit edit(host, host);
    edit.Show(0, 2, QRect(0, 0, 80, 20), QStringLiteral("abc"));
    // The host's message takes the focus while it decides, and refuses.
    host->accept = false;
    // The callback moves the focus again while the first loss of focus is still being handled. A
    // single record in ends shows that the editor does not hand over a second time from inside the
    // first.
    host->onEnd = [this] { other->setFocus(Qt::OtherFocusReason); };
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(host->ends.size(), 1u);
    EXPECT_EQ(host->closes, 0);
    EXPECT_TRUE(edit.isVisible());
    EXPECT_EQ(edit.selectedText(), "abc");
}

TEST_F(InPlaceTest, AnOpenListIsNoLeavingOfTheCell)
{
    vx::InPlaceCombo combo(host, host);
    combo.SetChoices({QStringLiteral("Round"), QStringLiteral("Square")});
    combo.Show(2, 3, QRect(0, 0, 80, 20), 1);
    // Opening the list takes the focus away from the combo box itself, which must not count as
    // leaving the cell, or choosing an entry would end the edit.
    combo.showPopup();
    EXPECT_TRUE(host->ends.empty());
    combo.hidePopup();
    EXPECT_TRUE(host->ends.empty());
    EXPECT_TRUE(combo.isVisible());
    // A detached editor hands nothing over when it goes.
    combo.Detach();
    // The same focus change made an attached editor hand over its value in the message box test;
    // after Detach() it must reach the host no more.
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(host->ends.empty());
}
