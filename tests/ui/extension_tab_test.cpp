// The environment dialog's seventh page "拡張": its place, its controls' steps and "off", and its
// part in the closing prompts.

#include "common/temp_dir_support.h"
#include "scripted_prompts_support.h"
#include "settings/config_file_store.h"
#include "settings/settings_model.h"
#include "ui/t_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cstdlib>
#include <memory>

namespace tavy {
namespace {

using S = SettingId;

// Each test gets a new dialog, already shown, over an empty configuration folder, so the settings
// begin at their defaults.
class ExtensionTabTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        // Built only after the variable is set, because the dialog reads its configuration while
        // it is constructed.
        env = std::make_unique<TEnv>();
        env->setPrompts(std::make_unique<test::ScriptedPrompts>(script));
        env->show();
    }
    template <typename W> W* control(const char* name) {
        W* widget = env->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    test::TempDir config;
    // Outlives env, being declared before it, as the dialog's prompts use it.
    test::PromptScript script;
    std::unique_ptr<TEnv> env;
};

TEST_F(ExtensionTabTest, isTheSeventhPage_afterTheSix) {
    auto* pages = control<QTabWidget>("EnvPage");
    ASSERT_EQ(pages->count(), 7);
    EXPECT_EQ(pages->tabText(6), QStringLiteral("拡張"));
    // The object name is checked beside the caption, so another page under the same caption would
    // not pass.
    EXPECT_EQ(pages->widget(6)->objectName(), QStringLiteral("TabSheet7"));
}

TEST_F(ExtensionTabTest, arrowsStepThroughOffAndTheRange_asTheModelKeepsIt) {
    auto* edge = control<QDoubleSpinBox>("ToneEdge");
    EXPECT_EQ(edge->text(), QStringLiteral("なし"));
    // The box shows milliseconds and the model keeps tenths of them. The first step leaps from off
    // to 1.0 ms, stored as 10; later steps add 0.5 ms, so the next one stores 15.
    edge->stepUp();
    EXPECT_EQ(env->model().value(S::ToneEdge), 10); // 1.0 ms
    edge->stepUp();
    EXPECT_EQ(env->model().value(S::ToneEdge), 15);
    EXPECT_DOUBLE_EQ(edge->value(), 1.5);

    auto* speed = control<QSpinBox>("EffSpd");
    // Off is stored as 0 and the range begins at 5. The arrows skip 1 to 4 in both directions, so
    // a step down from 5 switches the setting off.
    speed->stepUp();
    EXPECT_EQ(env->model().value(S::EffSpd), 5);
    EXPECT_EQ(speed->value(), 5);
    speed->stepDown();
    EXPECT_EQ(env->model().value(S::EffSpd), 0);
    EXPECT_EQ(speed->text(), QStringLiteral("なし"));

    auto* snr = control<QSpinBox>("NoiseSnr");
    // The level can be set only once a kind of noise is chosen; checking it before and after the
    // click shows that the choice enables it.
    EXPECT_FALSE(snr->isEnabled());
    control<QRadioButton>("NoiseMode_1")->click();
    EXPECT_EQ(env->model().value(S::NoiseMode), 1);
    EXPECT_TRUE(snr->isEnabled());

    // The second station's level reads as how far below the signal it lies.
    auto* qrm = control<QSpinBox>("QrmLevel");
    EXPECT_EQ(qrm->text(), QStringLiteral("なし"));
    EXPECT_FALSE(control<QSpinBox>("QrmOffset")->isEnabled());
    qrm->stepUp();
    EXPECT_EQ(env->model().value(S::QrmLevel), 1);
    // The model keeps the distance as a positive 1, and the minus belongs to the display. It is
    // the typographic minus sign, not a hyphen, and the comparison tells them apart.
    EXPECT_EQ(qrm->text(), QStringLiteral("−1 dB"));
    EXPECT_TRUE(control<QSpinBox>("QrmOffset")->isEnabled());
    EXPECT_TRUE(control<QSpinBox>("QrmSpeed")->isEnabled());
    // Any drift other than off makes its period adjustable.
    control<QSpinBox>("DriftHz")->setValue(15);
    EXPECT_EQ(env->model().value(S::DriftHz), 15);
    EXPECT_TRUE(control<QSpinBox>("DriftPeriod")->isEnabled());
}

TEST_F(ExtensionTabTest, instantSideToneBox_switchesTheSetting_offAtFirst) {
    auto* box = control<QCheckBox>("InstantSideTone");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->accessibleName(), QStringLiteral("縦振れ電鍵の側音をキーに即座に追従させる"));
    box->click();
    EXPECT_EQ(env->model().value(S::InstantSideTone), 1);
    // The second click shows that the box also writes the setting back to 0.
    box->click();
    EXPECT_EQ(env->model().value(S::InstantSideTone), 0);
}

TEST_F(ExtensionTabTest, anEditHere_isOfferedForSaving_andCancelUndoesIt) {
    control<QSpinBox>("EffSpd")->setValue(60);
    script.answers = {QMessageBox::Yes};
    // Yes confirms the cancel, which takes the model and the spin box from 60 back to 0 and hides
    // the dialog.
    control<QPushButton>("CanBtn")->click();
    EXPECT_EQ(script.asked, std::vector<std::string>{"今回の設定をキャンセルしますか？"});
    EXPECT_EQ(env->model().value(S::EffSpd), 0);
    EXPECT_EQ(control<QSpinBox>("EffSpd")->value(), 0);

    // Shown again for the second half, which makes the same edit but leaves by OK.
    env->show();
    control<QSpinBox>("EffSpd")->setValue(60);
    // The script goes on collecting questions, so the one from the cancel has to go before the
    // next comparison.
    script.asked.clear();
    script.answers = {QMessageBox::Yes};
    control<QPushButton>("OkBtn")->click();
    EXPECT_EQ(script.asked, std::vector<std::string>{"変更されています。保存しますか？"});
    // Read from the file itself: this page's settings are stored under [EXT], not under [ENV].
    EXPECT_EQ(ConfigFileStore(ConfigFileStore::fileFor(std::nullopt)).readText("EXT", "EffSpd"),
              "60");
}

} // namespace
} // namespace tavy
