// The keyboard: FormKeyDown for each row of its algorithm, the key filter in front of every
// control (Enter, Esc, the Morse key's modifiers, the input method), and the JIS key-position
// table.

#include "ui_app_support.h"

#include "engine/key_source.h"
#include "platform/keyboard_key_state.h"
#include "settings/settings_model.h"
#include "ui/gui_practice_host.h"
#include "ui/jis_virtual_key.h"
#include "ui/radio_group.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace tavy::test {
namespace {

// These are virtual-key codes, not Qt::Key values: the table further down gives the same numbers
// as 0x0D, 0x1B, 0x24 and 0x7B. Letters and digits can be passed as character literals because
// their codes equal their ASCII values.
constexpr int kEnter = 13, kEsc = 27, kHome = 36, kF12 = 123;

class Keyboard : public UiFixture {
protected:
    // RMode has to be set before the start. A failed assertion here ends this helper, not the test
    // that called it.
    void startMode(int rmode) {
        control<RadioGroup>("RMode")->setItemIndex(rmode);
        Main->StartBtnClick(false);
        ASSERT_TRUE(Main->practiceRunning());
    }
    QString memoText() { return control<QPlainTextEdit>("Memo")->toPlainText(); }
    // Answers the next modal dialog: rejects it, and says whether it was a file dialog.
    void rejectNextDialog(bool& was_file_dialog) {
        // The dialog runs its own event loop inside the call under test, so the answer has to be
        // queued before that call. The flag is captured by reference and must still exist when the
        // timer fires. With no modal widget the casts give null, the flag becomes false and
        // nothing is rejected.
        QTimer::singleShot(50, [&was_file_dialog] {
            QWidget* modal = QApplication::activeModalWidget();
            was_file_dialog = qobject_cast<QFileDialog*>(modal) != nullptr;
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        });
    }
};

TEST_F(Keyboard, idle_enterStarts_otherKeysPass) {
    EXPECT_FALSE(Main->FormKeyDown(kEsc, false));
    EXPECT_FALSE(Main->practiceRunning());
    EXPECT_FALSE(Main->FormKeyDown('A', false));
    EXPECT_FALSE(Main->practiceRunning());
    // The return value says whether the key was consumed, not whether it did something: Enter
    // starts the practice and still returns false.
    EXPECT_FALSE(Main->FormKeyDown(kEnter, false)); // not consumed
    EXPECT_TRUE(Main->practiceRunning());
}

TEST_F(Keyboard, running_escStops_andEveryOtherKeyIsConsumed) {
    startMode(0); // ear training swallows every key but Esc
    EXPECT_TRUE(Main->FormKeyDown('A', false));
    EXPECT_TRUE(Main->FormKeyDown(kEnter, false));
    EXPECT_TRUE(Main->FormKeyDown(kHome, false)); // no file prompt outside keyboard input
    // Esc is passed on even though it stops the practice, so the return value alone can't show
    // that it worked. The disabled pause button does.
    EXPECT_FALSE(Main->FormKeyDown(kEsc, false));
    EXPECT_FALSE(control<QWidget>("ToolPause")->isEnabled()); // Stop ran
    // Stop is a request; the practice ends later, while the event loop runs.
    ASSERT_TRUE(waitForThreadDone());
}

TEST_F(Keyboard, keyboardInput_shiftTravelsAsPlus256) {
    Env->model().setValue(SettingId::SndSel, 0);
    control<QSpinBox>("ToneSpdExe")->setValue(500);
    startMode(2);
    // The '2' key: '2' alone, '"' with Shift (the key map's Latin columns).
    EXPECT_TRUE(Main->FormKeyDown('2', true));
    EXPECT_TRUE(Main->FormKeyDown('2', false));
    // The shifted key goes first, so the memo must hold the quotation mark and then the digit. A
    // lost Shift would give "22" instead. The text arrives while events are processed, hence the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return memoText().contains("\"2"); }, 8000))
        << memoText().toStdString();
}

TEST_F(Keyboard, keyboardInput_homeAndShiftF12_askForAFile_cancelDropsTheKey) {
    startMode(2);
    for (auto [key, shift] : {std::pair{kHome, false}, std::pair{kF12, true}}) {
        // A fresh false for each key, so a key that opens no dialog fails the check below.
        bool file_dialog = false;
        rejectNextDialog(file_dialog);
        EXPECT_TRUE(Main->FormKeyDown(key, shift));
        EXPECT_TRUE(file_dialog) << key;
    }
    // Cancelling the file prompt must not end the practice that was waiting for input.
    EXPECT_TRUE(Main->practiceRunning());
}

TEST_F(Keyboard, filter_enterOnAControlStarts_escStops) {
    auto* memo = control<QPlainTextEdit>("Memo");
    memo->setFocus();
    // The key goes to the memo, not to the window, so the practice can start only if the filter
    // sees the key before the control uses it.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(Main->practiceRunning());
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_TRUE(waitForThreadDone());
}

TEST_F(Keyboard, filter_runningPractice_keepsKeysFromControls) {
    auto* speed = control<QSpinBox>("ToneSpdExe");
    speed->setFocus();
    startMode(0);
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_Up);
    QTest::keyClicks(speed, "9");
    // 50 is the value the control starts with. Either the Up key or the typed 9 would have changed
    // it had it reached the spin box.
    EXPECT_EQ(speed->value(), 50);
}

TEST_F(Keyboard, filter_inputMethodIsOffWhilePractising) {
    // The editable combo box takes its text through an inner line edit, so the query has to be
    // sent there.
    QLineEdit* edit = control<QComboBox>("DataFile")->lineEdit();
    auto imEnabled = [edit] {
        // This is the query Qt itself sends to learn whether a widget accepts an input method. The
        // answer is read back from the same event object after delivery.
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(edit, &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    EXPECT_TRUE(imEnabled());
    startMode(0);
    EXPECT_FALSE(imEnabled());
    Main->StopBtnClick();
    ASSERT_TRUE(waitForThreadDone());
    EXPECT_TRUE(imEnabled());
}

TEST_F(Keyboard, filter_feedsTheMorseKey_ignoringAutoRepeat_releasingOnFocusLoss) {
    auto* memo = control<QPlainTextEdit>("Memo");
    memo->setFocus();
    KeyboardKeyState& key = Main->practiceHost()->keyboard();
    // The events are built by hand to set the auto-repeat flag. Their modifier field stays empty,
    // so the key state has to follow from the key code. sendEvent delivers before it returns,
    // which lets the next line read the result.
    auto send = [memo](QEvent::Type type, Qt::Key k, bool repeat = false) {
        QKeyEvent event(type, k, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(memo, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_EQ(key.readKey(), KEY_DOT);
    send(QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(key.readKey(), KEY_DOT | KEY_DASH);
    send(QEvent::KeyRelease, Qt::Key_Shift, /*repeat=*/true); // auto-repeat: ignored
    EXPECT_EQ(key.readKey(), KEY_DOT | KEY_DASH);
    send(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(key.readKey(), KEY_DASH);
    // Control is still down here. Its release would go to another window, so without this reset
    // the dash contact would stay closed.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(Main.get(), &deactivate);
    EXPECT_EQ(key.readKey(), 0);
}

// One row of the table: the Linux evdev key number, the virtual-key code expected for it, and a
// label printed when the row fails.
struct KeyPosition {
    int evdev;
    int virtual_key;
    const char* key;
};

class JisKeyTable : public ::testing::TestWithParam<KeyPosition> {};

TEST_P(JisKeyTable, positionGivesTheJapaneseKeyboardsCode) {
    const KeyPosition& p = GetParam();
    // X11 and xkb key codes are the evdev numbers plus 8. Esc is evdev 1, so scan code 9 must give
    // 0x1B.
    EXPECT_EQ(virtualKeyOfScanCode(static_cast<std::uint32_t>(p.evdev + 8)), p.virtual_key)
        << p.key;
}

// Rows go by position, not by printed character: position 13 is the ^ key of a Japanese keyboard
// and gives 0xDE. Several positions may share a code, as both Alt keys do with 0x12 and positions
// 91 and 93 with 0xF2.
INSTANTIATE_TEST_SUITE_P(
    EveryKeyTheKeyMapUses, JisKeyTable,
    ::testing::Values(
        KeyPosition{1, 0x1B, "Esc"}, KeyPosition{2, 0x31, "1"}, KeyPosition{3, 0x32, "2"},
        KeyPosition{10, 0x39, "9"}, KeyPosition{11, 0x30, "0"}, KeyPosition{12, 0xBD, "- ="},
        KeyPosition{13, 0xDE, "^ ~"}, KeyPosition{16, 'Q', "Q"}, KeyPosition{25, 'P', "P"},
        KeyPosition{26, 0xC0, "@ `"}, KeyPosition{27, 0xDB, "[ {"}, KeyPosition{28, 0x0D, "Enter"},
        KeyPosition{30, 'A', "A"}, KeyPosition{38, 'L', "L"}, KeyPosition{39, 0xBB, "; +"},
        KeyPosition{40, 0xBA, ": *"}, KeyPosition{43, 0xDD, "] }"}, KeyPosition{44, 'Z', "Z"},
        KeyPosition{50, 'M', "M"}, KeyPosition{51, 0xBC, ", <"}, KeyPosition{52, 0xBE, ". >"},
        KeyPosition{53, 0xBF, "/ ?"}, KeyPosition{56, 0x12, "left Alt"},
        KeyPosition{100, 0x12, "right Alt"}, KeyPosition{57, 0x20, "Space"},
        KeyPosition{58, 0xF0, "英数"}, KeyPosition{59, 0x70, "F1"}, KeyPosition{68, 0x79, "F10"},
        KeyPosition{87, 0x7A, "F11"}, KeyPosition{88, 0x7B, "F12"}, KeyPosition{89, 0xE2, "ろ"},
        KeyPosition{124, 0xDC, "¥"}, KeyPosition{90, 0xF1, "カタカナ"},
        KeyPosition{91, 0xF2, "ひらがな"}, KeyPosition{93, 0xF2, "カタカナ/ひらがな"},
        KeyPosition{102, 0x24, "Home"}, KeyPosition{104, 0x21, "Page Up"},
        KeyPosition{109, 0x22, "Page Down"}, KeyPosition{74, 0x6D, "keypad -"},
        KeyPosition{83, 0x6E, "keypad ."}, KeyPosition{98, 0x6F, "keypad /"},
        KeyPosition{82, 0x60, "keypad 0"}, KeyPosition{73, 0x69, "keypad 9"}));

TEST(JisKeyTableEdges, unknownPositionsGiveNoKey) {
    EXPECT_EQ(virtualKeyOfScanCode(0), 0);
    // Codes below 8 have no evdev number. Subtracting 8 from an unsigned 7 would wrap to a huge
    // value, so the range has to be checked first.
    EXPECT_EQ(virtualKeyOfScanCode(7), 0);
    EXPECT_EQ(virtualKeyOfScanCode(8), 0); // evdev 0: reserved
    EXPECT_EQ(virtualKeyOfScanCode(100000), 0);
}

} // namespace
} // namespace tavy::test
