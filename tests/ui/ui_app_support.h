#pragma once
// The windows as the program builds them, on Qt's offscreen platform, with a fresh settings folder
// per test and no sound (SndSel none).

#include "common/temp_dir_support.h"
#include "host/event_writer.h"
#include "ui/t_about_box.h"
#include "ui/t_edit_file.h"
#include "ui/t_env.h"
#include "ui/t_main.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace tavy::test {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits (processing events) until the practice has ended; false on a time-out.
    bool waitForThreadDone(int timeout_ms = 10000);
    // A control of the main window by its name.
    template <typename T> T* control(const char* name) {
        T* found = Main->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    TempDir config;
    std::ostringstream timeline;
    std::unique_ptr<EventWriter> events;
    std::unique_ptr<TMain> Main;
    std::unique_ptr<TEnv> Env;
    std::unique_ptr<TEditFile> EditFile;
    std::unique_ptr<TAboutBox> AboutBox;
};

} // namespace tavy::test
