// The main window: its state table across Start, Stop, ThreadDone, Pause and Repeat, the repeat
// copy, the recent-files list, the elapsed time and the mode messages.

#include "ui_app_support.h"

#include "practice/practice_text.h"
#include "settings/settings_model.h"
#include "ui/gui_practice_host.h"
#include "ui/radio_group.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>

namespace tavy::test {
namespace {

using ::testing::ElementsAreArray;

// The controls of the state table, read together.
struct ControlStates {
    // The tests fill this struct by position, so the order here, the order in states() and the
    // columns of the expected rows must change together. The twelve flags come first, then the
    // mode.
    bool start, mn_start, stop, mn_stop, tool_start_down, tool_stop_down, pause, mn_pause,
        pause_down, retry, mn_retry, timer;
    // -1 while idle. A repeat also reports -1, so this value alone doesn't tell whether a practice
    // runs.
    int session_mode;
    // Comparing the whole row at once catches a control that changed when it should not have.
    bool operator==(const ControlStates&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Flags of one group are printed side by side: "pause 110" means button and menu item
// enabled, button not down.
void PrintTo(const ControlStates& s, std::ostream* out) {
    *out << "{start " << s.start << s.mn_start << " stop " << s.stop << s.mn_stop << " down "
         << s.tool_start_down << s.tool_stop_down << " pause " << s.pause << s.mn_pause
         << s.pause_down << " retry " << s.retry << s.mn_retry << " timer " << s.timer << " mode "
         << s.session_mode << "}";
}

class MainWindow : public UiFixture {
protected:
    ControlStates states() {
        return {control<QPushButton>("StartBtn")->isEnabled(),
                control<QAction>("MNStart")->isEnabled(),
                control<QPushButton>("StopBtn")->isEnabled(),
                control<QAction>("MNStop")->isEnabled(),
                control<QToolButton>("ToolStart")->isChecked(),
                control<QToolButton>("ToolStop")->isChecked(),
                control<QToolButton>("ToolPause")->isEnabled(),
                control<QAction>("MNPause")->isEnabled(),
                control<QToolButton>("ToolPause")->isChecked(),
                control<QToolButton>("ToolRetry")->isEnabled(),
                control<QAction>("MNRetry")->isEnabled(),
                Main->findChild<QTimer*>("Timer")->isActive(),
                Main->SessionMode()};
    }
    std::vector<std::string> memoLines() {
        std::vector<std::string> lines;
        const QTextDocument* doc = control<QPlainTextEdit>("Memo")->document();
        // Reads the memo block by block, so each entry is a line without its line end and empty
        // lines are kept. The repeat test depends on those empty lines when it counts.
        for (int i = 0; i < Main->memoLineCount(); ++i)
            lines.push_back(doc->findBlockByNumber(i).text().toStdString());
        return lines;
    }
    std::vector<std::string> viewerLines() { return EditFile->text().viewLines(); }
    // Runs a practice from `start` until it has ended, stopping it after a moment.
    void practise(const std::function<void()>& start) {
        // The pause after the start gives the practice time to write some lines. Returning only
        // after its end matters, because a start during a running practice is ignored.
        start();
        QTest::qWait(300);
        Main->StopBtnClick();
        ASSERT_TRUE(waitForThreadDone());
    }
};

TEST_F(MainWindow, stateTable_idleRunningStoppingDone) {
    //                         start     stop   down      pause          retry  timer mode
    EXPECT_EQ(states(), (ControlStates{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}));

    Main->StartBtnClick(false); // random groups, RMode 1
    // Repeat becomes available as soon as a receive practice starts, not when it ends.
    EXPECT_EQ(states(), (ControlStates{0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1}));

    Main->ToolPauseClick();
    EXPECT_TRUE(Main->Paused());
    EXPECT_TRUE(Main->practiceHost()->paused());
    // Pausing changes one column, the pause button being down. The timer stays active.
    EXPECT_EQ(states(), (ControlStates{0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1}));

    Main->StopBtnClick(); // clears the pause before asking the practice to stop
    EXPECT_FALSE(Main->Paused());
    EXPECT_FALSE(Main->practiceHost()->paused());
    // Between Stop and the end of the practice the pause controls are already off, while Stop, the
    // pressed start button, the timer and the mode keep their running values. Start stays disabled
    // until the end is reported.
    EXPECT_EQ(states(), (ControlStates{0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}));

    ASSERT_TRUE(waitForThreadDone());
    // Not the same as the first row: the stop button is now down and Repeat stays enabled.
    EXPECT_EQ(states(), (ControlStates{1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, -1}));
    EXPECT_EQ(Main->statusText(0), "");
    EXPECT_EQ(Main->statusText(4), "");
}

TEST_F(MainWindow, sendStart_disablesRepeat_repeatStart_leavesIt) {
    // This practice enables Repeat first; otherwise the check that a send start disables it would
    // pass without proving anything.
    practise([this] { Main->StartBtnClick(false); });
    control<RadioGroup>("SMode")->setItemIndex(1);
    Main->StartBtnClick(false);
    EXPECT_EQ(Main->SessionMode(), 8);
    EXPECT_FALSE(control<QToolButton>("ToolRetry")->isEnabled());
    EXPECT_FALSE(control<QAction>("MNRetry")->isEnabled());
    Main->StopBtnClick();
    ASSERT_TRUE(waitForThreadDone());

    control<RadioGroup>("SMode")->setItemIndex(0);
    practise([this] { Main->StartBtnClick(false); });
    Main->StartBtnClick(true);
    // RMode is 1 here, yet the repeat reports -1 rather than the mode of the practice it repeats.
    EXPECT_EQ(Main->SessionMode(), -1);
    EXPECT_TRUE(control<QToolButton>("ToolRetry")->isEnabled());
    Main->StopBtnClick();
    ASSERT_TRUE(waitForThreadDone());
}

TEST_F(MainWindow, startWhileRunning_andStopWhileIdle_changeNothing) {
    Main->StopBtnClick();
    EXPECT_FALSE(Main->practiceHost()->running());
    Main->StartBtnClick(false);
    const ControlStates running = states();
    Main->StartBtnClick(false);
    // A click on a checkable button toggles it, so the window has to press the start button down
    // again for the row to stay the same.
    control<QToolButton>("ToolStart")->click();
    EXPECT_EQ(states(), running);
}

TEST_F(MainWindow, repeat_copiesTheLastReceivePracticeThenTheFirstRepeat) {
    practise([this] { Main->StartBtnClick(false); });
    const std::vector<std::string> first = memoLines();
    // The memo must hold an empty line, the start marker and a closing empty line for the indexing
    // and trimming below to work.
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[1], ";***Start***");

    // The loop box is ticked on purpose, to show that the repeat clears it.
    control<QCheckBox>("LMode")->setChecked(true);
    practise([this] { Main->StartBtnClick(true); });
    EXPECT_FALSE(control<QCheckBox>("LMode")->isChecked()); // a repeat never loops
    // The range is half open and counted in memo lines: from 0 up to, but not including, the
    // number of lines there were when the repeat began.
    EXPECT_EQ(Main->RepeatFrom(), 0);
    EXPECT_EQ(Main->RepeatTo(), static_cast<int>(first.size()));
    // The copy is the first practice's lines without the empty ones around them.
    const std::vector<std::string> trimmed(first.begin() + 1, first.end() - 1);
    EXPECT_THAT(viewerLines(), ElementsAreArray(trimmed));

    const std::vector<std::string> after_repeat = memoLines();
    practise([this] { Main->StartBtnClick(true); });
    EXPECT_EQ(Main->RepeatFrom(), static_cast<int>(first.size()));
    EXPECT_EQ(Main->RepeatTo(), static_cast<int>(after_repeat.size()));
    const std::vector<std::string> second(after_repeat.begin() + first.size() + 1,
                                          after_repeat.end() - 1);
    EXPECT_THAT(viewerLines(), ElementsAreArray(second));
}

TEST_F(MainWindow, repeat_afterClearingTheMemo_neverStartsPastItsEnd) {
    practise([this] { Main->StartBtnClick(false); });
    practise([this] { Main->StartBtnClick(false); });
    ASSERT_GT(Main->RepeatTo(), 0);
    // Empties the control directly, so the line numbers remembered from the earlier practices now
    // point past the end. The next start has to bring both back to 0.
    control<QPlainTextEdit>("Memo")->clear();
    practise([this] { Main->StartBtnClick(false); });
    EXPECT_EQ(Main->RepeatFrom(), 0);
    EXPECT_EQ(Main->RepeatTo(), 0);
}

TEST_F(MainWindow, addRecentFile_movesCaseInsensitively_andKeepsFifteen) {
    auto* box = control<QComboBox>("DataFile");
    ASSERT_EQ(box->count(), 13);
    EXPECT_EQ(box->itemText(0), "SAMPLE1.TVY");
    EXPECT_EQ(box->itemText(12), "LINE_RND.TVY");

    // Differs from a name in the list by case alone, so the entry moves to the front in its new
    // spelling and the count stays 13. SAMPLE1 and SAMPLE2 move down, which leaves SAMPLE4 at
    // index 3.
    Main->AddRecentFile("sample3.tvy");
    EXPECT_EQ(box->count(), 13);
    EXPECT_EQ(box->itemText(0), "sample3.tvy");
    EXPECT_EQ(box->itemText(3), "SAMPLE4.TVY");
    EXPECT_EQ(box->currentText(), "sample3.tvy");

    Main->AddRecentFile("/a/one.tvy");
    Main->AddRecentFile("/a/two.tvy");
    EXPECT_EQ(box->count(), 15);
    Main->AddRecentFile("/a/three.tvy"); // the 16th name drops the oldest
    EXPECT_EQ(box->count(), 15);
    EXPECT_EQ(box->itemText(0), "/a/three.tvy");
    // LINE_RND.TVY was the last entry and fell off, so the name before it is now at the end.
    EXPECT_EQ(box->itemText(14), "CHAR2RND.TVY");
}

TEST(ElapsedText, minutesWithinTheHourAndTwoDigitSeconds) {
    EXPECT_EQ(TMain::elapsedText(0), "経過： 0分 00秒");
    EXPECT_EQ(TMain::elapsedText(83), "経過： 1分 23秒");
    // 3665 seconds are 1 hour, 1 minute and 5 seconds. The hour is dropped, minutes are padded
    // with a space and seconds with a zero.
    EXPECT_EQ(TMain::elapsedText(61 * 60 + 5), "経過： 1分 05秒");
}

TEST_F(MainWindow, modeGroups_enableTheirControls_andRefuseWhileRunning) {
    auto* rmode = control<RadioGroup>("RMode");
    auto* smode = control<RadioGroup>("SMode");
    rmode->setItemIndex(2);
    EXPECT_FALSE(control<QCheckBox>("NMode")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>("XMode")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>("YMode")->isEnabled());
    rmode->setItemIndex(0);
    EXPECT_TRUE(control<QCheckBox>("YMode")->isEnabled());
    // SMode 1 switches off the whole RMode group and its check boxes, whatever RMode had enabled
    // before.
    smode->setItemIndex(1);
    for (const char* name : {"RMode", "LMode", "NMode", "XMode", "YMode"})
        EXPECT_FALSE(Main->findChild<QWidget*>(name)->isEnabled()) << name;
    smode->setItemIndex(0);
    EXPECT_TRUE(rmode->isEnabled());

    // While a practice runs each change shows the message, and the change stays.
    rmode->setItemIndex(1);
    Main->StartBtnClick(false);
    QStringList shown;
    auto answer = [&shown] {
        // The message box blocks inside setItemIndex, so this is queued beforehand and fires in
        // the box's own event loop. One call answers one box, hence a call before each change.
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->accept();
            }
        });
    };
    answer();
    rmode->setItemIndex(0);
    answer();
    smode->setItemIndex(1);
    // An assertion, because the lines below index the list. A change that showed no box would
    // leave it shorter.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QString::fromUtf8(TMain::kModeChangeMessage));
    EXPECT_EQ(shown[1], QString::fromUtf8(TMain::kModeChangeMessage));
    // The message informs and doesn't undo: the control and the model both keep the new choice.
    EXPECT_EQ(rmode->itemIndex(), 0);
    EXPECT_EQ(Env->model().value(SettingId::SMode), 1);
}

TEST_F(MainWindow, everyControlHasItsNameAndAnAccessibleName) {
    for (const char* name :
         {"StartBtn", "StopBtn",   "ToolFileOpen", "ToolFileView", "ToolEdit", "ToolStart",
          "ToolStop", "ToolPause", "ToolRetry",    "ToneSpdExe",   "DataFile", "Logo",
          "SMode",    "RMode",     "LMode",        "NMode",        "XMode",    "YMode",
          "JMode",    "AMode",     "Memo",         "Status"}) {
        auto* widget = Main->findChild<QWidget*>(name);
        // Stops the test here, since the next line uses the pointer. The object names are what
        // findChild and the other tests search by, so renaming a control breaks those lookups.
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name;
    }
    for (const char* name :
         {"MNFileSel", "MNFileView", "MNFileEdit", "MNDispClear", "MNFileSave", "MNExit", "MNStart",
          "MNStop", "MNPause", "MNRetry", "MNEnv", "MNDocDisp", "MNRevDisp", "HomePageDisp"})
        EXPECT_NE(Main->findChild<QAction*>(name), nullptr) << name;
    EXPECT_EQ(Main->windowTitle(), "TAVY-Pro Rev2.56");
}

} // namespace
} // namespace tavy::test
