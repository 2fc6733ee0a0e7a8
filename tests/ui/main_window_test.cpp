// The main window's state table across Start, Stop, ThreadDone, Pause and Repeat.

#include "ui_app_support.h"

#include "settings/settings_model.h"
#include "ui/gui_practice_host.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

namespace tavy::test {
namespace {

using MainWindowStates = UiFixture;

TEST_F(MainWindowStates, idleAfterStart_runningAfterStart_idleAfterThreadDone) {
    auto* start = control<QPushButton>("StartBtn");
    auto* stop = control<QPushButton>("StopBtn");
    auto* tool_start = control<QToolButton>("ToolStart");
    auto* tool_stop = control<QToolButton>("ToolStop");
    auto* tool_pause = control<QToolButton>("ToolPause");
    auto* tool_retry = control<QToolButton>("ToolRetry");
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(tool_start->isChecked());
    EXPECT_FALSE(tool_stop->isChecked());
    EXPECT_FALSE(tool_pause->isEnabled());
    EXPECT_FALSE(tool_retry->isEnabled());
    EXPECT_EQ(Main->SessionMode(), -1);

    Main->StartBtnClick(false); // random groups (RMode 1)
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(tool_start->isChecked());
    EXPECT_FALSE(tool_stop->isChecked());
    EXPECT_TRUE(tool_pause->isEnabled());
    EXPECT_TRUE(tool_retry->isEnabled());
    EXPECT_EQ(Main->SessionMode(), 1);

    Main->StopBtnClick();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(tool_pause->isEnabled());
    ASSERT_TRUE(waitForThreadDone());
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(tool_start->isChecked());
    EXPECT_TRUE(tool_stop->isChecked());
    EXPECT_EQ(Main->SessionMode(), -1);
}

} // namespace
} // namespace tavy::test
