// The environment dialog with the main window: the speed test through the practice host, one
// practice at a time both ways, the main window's speed after the dialog closes.

#include "scripted_prompts_support.h"
#include "ui_app_support.h"

#include "settings/settings_model.h"
#include "ui/gui_practice_host.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tavy::test {
namespace {

using S = SettingId;

class EnvWithMain : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Env->setPrompts(std::make_unique<ScriptedPrompts>(script));
    }
    template <typename T> T* envControl(const char* name) {
        T* found = Env->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Runs `act` once the modal dialog `dialog` is up, from the event loop that shows it.
    static void whenShown(QWidget* dialog, std::function<void()> act) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, dialog, act] {
            if (QApplication::activeModalWidget() != dialog) return;
            timer->deleteLater();
            act();
        });
        timer->start(10);
    }

    PromptScript script;
};

TEST_F(EnvWithMain, speedTest_atFiftyCpm_showsFiftyCpm_andHoldsTheToneStreamMeanwhile) {
    Env->model().setValue(S::ToneSpd, 50);
    Env->show();
    auto* test = envControl<QPushButton>("TestBtn");
    test->click();
    EXPECT_FALSE(test->isEnabled());
    EXPECT_EQ(Env->model().value(S::ToneSpdExe), 50);

    // Start in the main window is refused while the test plays.
    std::vector<std::string> shown;
    closeNextMessageBox(shown);
    Main->StartBtnClick(false);
    EXPECT_EQ(shown, std::vector<std::string>{kOnePracticeAtATime});
    EXPECT_FALSE(Main->practiceRunning());

    // "PARIS " at 50 characters per minute is 6 seconds.
    ASSERT_TRUE(QTest::qWaitFor([test] { return test->isEnabled(); }, 30000));
    const QString result = envControl<QLabel>("RealSpd")->text();
    EXPECT_TRUE(result.endsWith(QStringLiteral("秒（50字/分）"))) << result.toStdString();
    EXPECT_TRUE(result.startsWith(QStringLiteral("6.")) || result.startsWith(QStringLiteral("5.9")))
        << result.toStdString();
}

TEST_F(EnvWithMain, testButton_whileAMainPracticeRuns_isRefusedWithAMessage) {
    Main->StartBtnClick(false);
    ASSERT_TRUE(Main->practiceRunning());
    Env->show();
    auto* test = envControl<QPushButton>("TestBtn");
    test->click();
    EXPECT_EQ(script.messages, std::vector<std::string>{kOnePracticeAtATime});
    EXPECT_TRUE(test->isEnabled());
    EXPECT_EQ(Main->SessionMode(), 1);
}

TEST_F(EnvWithMain, mainSpeed_takesToneSpd_howeverTheDialogCloses) {
    auto* mainSpeed = control<QSpinBox>("ToneSpdExe");
    struct Case {
        const char* how;
        QMessageBox::StandardButton answer;
        const char* button;
        int expected;
    };
    // Changed to 120, then: kept without saving (OK, No), or cancelled (CanBtn, Yes): back to 50.
    for (const Case c : {Case{"ok", QMessageBox::No, "OkBtn", 120},
                         Case{"cancel", QMessageBox::Yes, "CanBtn", 50}}) {
        Env->model().setValue(S::ToneSpd, 50);
        mainSpeed->setValue(70);
        script.answers = {c.answer};
        whenShown(Env.get(), [this, c] {
            envControl<QSpinBox>("ToneSpd")->setValue(120);
            envControl<QPushButton>(c.button)->click();
        });
        Main->findChild<QAction*>("MNEnv")->trigger();
        EXPECT_FALSE(Env->isVisible()) << c.how;
        EXPECT_EQ(Env->model().value(S::ToneSpd), c.expected) << c.how;
        EXPECT_EQ(mainSpeed->value(), c.expected) << c.how;
        EXPECT_EQ(Env->model().value(S::ToneSpdExe), c.expected) << c.how;
    }
}

} // namespace
} // namespace tavy::test
