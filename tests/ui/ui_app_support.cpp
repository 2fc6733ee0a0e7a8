/*
 * Sets up what the window tests share: one QApplication for the whole run, and for each test a new
 * set of windows on a temporary settings folder. SetUp() builds the main window first, since the
 * dialogs take it as parent, and attaches them last; TearDown() ends a running practice before
 * taking everything down in reverse.
 */
#include "ui_app_support.h"

#include "settings/settings_model.h"
#include "ui/gui_practice_host.h"
#include "ui/japanese_look.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

namespace tavy::test {

namespace {

// One QApplication for the whole executable, made before the first test.
class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication refers to argc and argv for its whole life, so they are static.
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        setUpJapanese(*m_app);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Registered during static initialisation; GoogleTest owns and deletes the environment.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

void UiFixture::SetUp() {
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    events = std::make_unique<EventWriter>(&timeline, false);
    Main = std::make_unique<TMain>();
    Env = std::make_unique<TEnv>(Main.get());
    EditFile = std::make_unique<TEditFile>(Env->model(), Main.get());
    AboutBox = std::make_unique<TAboutBox>(Main.get());
    Env->model().setValue(SettingId::SndSel, 0);
    Main->attach(*Env, *EditFile, *AboutBox, *events);
}

void UiFixture::TearDown() {
    if (Main->practiceRunning()) {
        Main->StopBtnClick();
        waitForThreadDone();
    }
    Main->releasePractice();
    // The dialogs are the window's children: they go first.
    AboutBox.reset();
    // A dialog still alive when Main goes would be deleted by Main and again by its unique_ptr.
    EditFile.reset();
    Env.reset();
    Main.reset();
}

bool UiFixture::waitForThreadDone(int timeout_ms) {
    return QTest::qWaitFor([this] { return !Main->practiceHost()->running(); }, timeout_ms);
}

} // namespace tavy::test
