// WMShowChar in the main window: each row of its table in each display mode, the counter and
// alphabet panels, insertion at the caret, and the practice thread's own lines.

#include "ui_app_support.h"

#include "settings/config_file_store.h"

#include "practice/practice_memo.h"
#include "settings/settings_model.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

namespace tavy::test {
namespace {

struct ShowRow {
    int disp_mod;
    std::uint32_t w;
    const char* memo;     // what the memo holds after "x" and the post
    int count;            // CharCount after one counted "x" and the post
    const char* counter;  // panel 3
    const char* alphabet; // panel 4
};

class PracticeDisplay : public UiFixture, public ::testing::WithParamInterface<ShowRow> {};

TEST_P(PracticeDisplay, WMShowChar_row) {
    const ShowRow& row = GetParam();
    Env->model().setValue(SettingId::DispMod, 0);
    Main->WMShowChar('x'); // one counted character before
    Env->model().setValue(SettingId::DispMod, row.disp_mod);
    Main->WMShowChar(row.w);
    EXPECT_EQ(control<QPlainTextEdit>("Memo")->toPlainText(), QString::fromUtf8(row.memo));
    EXPECT_EQ(Main->CharCount(), row.count);
    EXPECT_EQ(Main->statusText(3), QString::fromUtf8(row.counter));
    EXPECT_EQ(Main->statusText(4), QString::fromUtf8(row.alphabet));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PracticeDisplay,
    ::testing::Values(ShowRow{0, 'a', "XA", 2, "2文字", ""},
                      ShowRow{0, 0xB1, "Xｱ", 2, "2文字", ""}, // half-width katakana keeps its form
                      ShowRow{1, 'A', "Xa", 2, "2文字", ""}, ShowRow{1, 0xB1, "Xｱ", 2, "2文字", ""},
                      ShowRow{2, 'a', "Xa", 2, "2文字", ""},    // code display changes no case
                      ShowRow{2, 0xFFA5, "X･", 2, "2文字", ""}, // a dot: the half-width middle dot
                      ShowRow{2, '-', "X-", 2, "2文字", ""},    // a dash
                      ShowRow{3, 'A', "X", 1, "1文字", ""},     // not shown, not counted
                      ShowRow{3, 92, "X", 1, "1文字", ""},      // mode 3 hides the marks too
                      ShowRow{0, 10, "X\n", 1, "1文字", ""},    // a line break does not count
                      ShowRow{0, 32, "X ", 1, "1文字", ""},     // nor a blank
                      ShowRow{0, 92, "X", 1, "1文字", "カナ"},  // marks change only panel 4
                      ShowRow{0, 94, "X", 1, "1文字", "英数"},
                      ShowRow{0, 96, "Xヰ", 2, "2文字", ""}, ShowRow{0, 126, "Xヱ", 2, "2文字", ""},
                      ShowRow{0, '[', "X[", 2, "2文字", ""}));

using PracticeDisplayMemo = UiFixture;

TEST_F(PracticeDisplayMemo, aCharacterReplacesTheUsersSelection) {
    auto* memo = control<QPlainTextEdit>("Memo");
    for (char c : std::string("ABCD"))
        Main->WMShowChar(static_cast<unsigned char>(c));
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor); // "BC"
    memo->setTextCursor(cursor);
    Main->WMShowChar('E');
    EXPECT_EQ(memo->toPlainText(), "AED");
    EXPECT_EQ(Main->CharCount(), 5);
}

TEST_F(PracticeDisplayMemo, theThreadsLinesStandOnLinesOfTheirOwn) {
    auto* memo = control<QPlainTextEdit>("Memo");
    Main->addMemoLine("");
    Main->addMemoLine(";***Start***");
    Main->WMShowChar('C');
    Main->WMShowChar('Q');
    Main->addMemoLine(";***Complete***");
    Main->addMemoLine("");
    EXPECT_EQ(memo->toPlainText(), "\n;***Start***\nCQ\n;***Complete***\n\n");
    EXPECT_EQ(Main->memoLineCount(), 5);
}

TEST_F(PracticeDisplayMemo, panelOneNamesTheToneOutput) {
    struct Case {
        int snd_sel;
        const char* label;
    };
    // This revision has been started before, so showing the window opens no document over it.
    ConfigFileStore key(config.path() / "TESSIL" / "TAVY.conf");
    key.writeText("SETUP", "Revision", "Rev2.56 2006/02/19");
    ASSERT_EQ(key.flush(), std::nullopt);
    Env->model().setValue(SettingId::ToneNo, 1);
    Main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    for (const Case& c : {Case{0, "音色： (Off)"}, Case{3, "音色： WAVE Sound"},
                          Case{2, "音色： Acoustic Grand Piano"}}) {
        Env->model().setValue(SettingId::SndSel, c.snd_sel);
        if (Env->model().value(SettingId::SndSel) != c.snd_sel) continue; // not on this machine
        Main->repaint();
        EXPECT_EQ(Main->statusText(1), QString::fromUtf8(c.label)) << c.snd_sel;
    }
}

} // namespace
} // namespace tavy::test
