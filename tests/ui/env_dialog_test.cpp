/*
 * Drives the settings dialog through its own widgets and compares three places a setting lives:
 * the control on screen, the model behind it and the configuration file. A temporary folder holds
 * the file, and a script shared with the dialog supplies the answers to its questions and records
 * what was asked. Lines for the file have to be stored before the dialog is created, because it
 * loads them as it is built; answers have to be in the script before the click that asks for them.
 */
#include "common/temp_dir_support.h"
#include "scripted_prompts_support.h"
#include "settings/config_file_store.h"
#include "settings/setting_table.h"
#include "settings/settings_model.h"
#include "ui/t_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavy {
namespace {

using S = SettingId;
using Button = QMessageBox::StandardButton;

// The questions are compared word for word with what the script recorded: the first belongs to the
// save button, the second to cancelling changed settings, the third to leaving by OK or the
// window's close box with changes.
constexpr const char* kAskSave = "設定を保存しますか？";
constexpr const char* kAskCancel = "今回の設定をキャンセルしますか？";
constexpr const char* kAskClose = "変更されています。保存しますか？";

// A dialog created as at program start, over a fresh config folder.
class TEnvTest : public testing::Test {
protected:
    // Has to run before create(), so that the dialog looks for its file in the temporary folder
    // and not in the user's own.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }

    // Writes the whole file with an [ENV] section only. The subfolder is made first because the
    // temporary folder starts without it. Call it before create(), or the dialog starts from its
    // defaults.
    void store(const std::string& env_lines) {
        std::filesystem::create_directories(config.path() / "TESSIL");
        config.write("TESSIL/TAVY.conf", "[ENV]\n" + env_lines);
    }
    // The prompts work on the fixture's script itself, so a test can still set answers after this
    // call and read the questions back from it.
    void create() {
        env = std::make_unique<TEnv>();
        env->setPrompts(std::make_unique<test::ScriptedPrompts>(script));
    }
    SettingsModel& model() { return env->model(); }
    template <typename W> W* control(const char* name) {
        W* widget = env->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The stored text of a value, as the next start would read it.
    std::optional<std::string> stored(const char* name) {
        // Opens the file anew at each call, so the result is what is on disk and not what the
        // dialog holds; nullopt means the file has no such entry.
        return ConfigFileStore(ConfigFileStore::fileFor(std::nullopt)).readText("ENV", name);
    }

    test::TempDir config;
    // Declared before env, and so destroyed after it: the dialog's prompts refer to this script
    // for as long as the dialog lives.
    test::PromptScript script;
    std::unique_ptr<TEnv> env;
};

// What a bound control shows: an entry's position (-1 none), a number or a check mark.
int shownValue(QWidget* control) {
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentIndex();
    if (auto* spin = qobject_cast<QSpinBox*>(control)) return spin->value();
    if (auto* bar = qobject_cast<QSlider*>(control)) return bar->value();
    if (auto* check = qobject_cast<QCheckBox*>(control)) return check->isChecked() ? 1 : 0;
    // Anything else is taken as a group of radio buttons, whose value is the place of the checked
    // one among its children: with the third button checked the result is 2.
    const QList<QRadioButton*> buttons = control->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) return i;
    }
    return -1;
}

// Every control shows its setting's value in the model and is enabled as the model says; the
// sample shows the model's font.
void expectControlsShowTheModel(TEnv& env, const char* when) {
    SettingsModel& model = env.model();
    // Goes by the setting table, so a setting added there is checked here too. It relies on each
    // control bearing its setting's name as object name.
    for (int i = 0; i < kEnvSettingCount; ++i) {
        const auto id = static_cast<SettingId>(i);
        // The four font settings have no controls of their own; the sample field checked below
        // stands for them.
        if (id == S::FonName || id == S::FonSize || id == S::FonBold || id == S::FonItalic)
            continue;
        const SettingSpec& spec = settingSpec(id);
        auto* control = env.findChild<QWidget*>(QString::fromUtf8(spec.name.data()));
        // A failed ASSERT leaves only this helper: the remaining settings go unchecked, but the
        // calling test carries on.
        ASSERT_NE(control, nullptr) << spec.name;
        EXPECT_FALSE(control->accessibleName().isEmpty()) << spec.name;
        if (spec.kind == SettingKind::Text) {
            // The cast is unchecked and rests on text settings being edited in a QLineEdit.
            EXPECT_EQ(static_cast<QLineEdit*>(control)->text().toStdString(), model.text(id))
                << when << ": " << spec.name;
        } else {
            EXPECT_EQ(shownValue(control), model.value(id)) << when << ": " << spec.name;
        }
        EXPECT_EQ(control->isEnabled(), model.controlEnabled(id)) << when << ": " << spec.name;
    }
    const QFont font = env.findChild<QLineEdit*>("FonSmpl")->font();
    EXPECT_EQ(font.family().toStdString(), model.text(S::FonName)) << when;
    EXPECT_EQ(font.pointSize(), model.value(S::FonSize)) << when;
    EXPECT_EQ(font.bold() ? 1 : 0, model.value(S::FonBold)) << when;
    EXPECT_EQ(font.italic() ? 1 : 0, model.value(S::FonItalic)) << when;
    // The label has no setting of its own and follows the enabled state of the smallest group
    // size.
    EXPECT_EQ(env.findChild<QLabel*>("Label25")->isEnabled(), model.controlEnabled(S::RndCntMin));
}

TEST_F(TEnvTest, everyControlShowsTheModel_afterLoadingAfterEditsAndAfterACancel) {
    const std::string dataDir = config.folder();
    // The group size and its minimum are both 3 so that a step of the minimum upwards, tried
    // below, has to be refused.
    store("SndSel=0\nKIMode=1\nRndRandom=1\nRndCount=3\nRndCntMin=3\nToneSpd=120\nToneKey=64\n"
          "ToneNo=20\nDispMod=2\nCM_Mode=0\nSendAutoCR=3\nRndSeparator=2\nDSndWave=1\nDKMode=1\n"
          "ToneVol=70\nToneEco=16\nCrTime=4\nRndTime=9\nKeepMod=1\nKeepWindow=1\nFonBold=1\n"
          "FonSize=14\nFonName=IPAGothic\nKbdMem3=QRZ?\nDataDir=" +
          dataDir + "\n");
    create();
    // Shows that the file was really read. The comparison of controls with the model would also
    // succeed if both had stayed at their defaults.
    ASSERT_EQ(model().value(S::ToneSpd), 120);
    ASSERT_EQ(model().value(S::KIMode), 1);
    expectControlsShowTheModel(*env, "loaded");
    // The speed and the instrument may be typed; the other counters move by their arrows only.
    for (const char* typed : {"ToneSpdTxt", "ToneNoTxt"})
        EXPECT_FALSE(control<QLineEdit>(typed)->isReadOnly()) << typed;
    for (const char* arrows : {"RndTimeTxt", "CrTimeTxt", "RndCountTxt", "RndCntMinTxt"})
        EXPECT_TRUE(control<QLineEdit>(arrows)->isReadOnly()) << arrows;
    // Shown before the edits, as the check after the cancel that the dialog is no longer visible
    // would otherwise prove nothing.
    env->show();

    struct Edit {
        const char* what;
        std::function<void()> act;
        SettingId id;
        int expected;
    };
    // The edits build on one another and on the stored values, so their order counts: the speed
    // goes from 120 to 121 and the pitch from 64 to 65. The volume's page step is read from the
    // slider while this list is built, before the first edit runs.
    const std::vector<Edit> edits{
        {"MIDI chosen", [&] { control<QRadioButton>("SndSel_2")->click(); }, S::SndSel, 2},
        {"speed up one", [&] { QTest::keyClick(control<QSpinBox>("ToneSpd"), Qt::Key_Up); },
         S::ToneSpd, 121},
        {"line-feed time up by its arrow",
         [&] { QTest::keyClick(control<QSpinBox>("CrTime"), Qt::Key_Up); }, S::CrTime, 5},
        {"pitch up one", [&] { QTest::keyClick(control<QSlider>("ToneKey"), Qt::Key_Right); },
         S::ToneKey, 65},
        {"smallest group above the group refused",
         [&] { QTest::keyClick(control<QSpinBox>("RndCntMin"), Qt::Key_Up); }, S::RndCntMin, 3},
        {"random groups off", [&] { control<QCheckBox>("RndRandom")->click(); }, S::RndRandom, 0},
        {"capitals", [&] { control<QRadioButton>("DispMod_0")->click(); }, S::DispMod, 0},
        {"comment lines on", [&] { control<QCheckBox>("CM_Mode")->click(); }, S::CM_Mode, 1},
        {"next port", [&] { QTest::keyClick(control<QComboBox>("RSDev"), Qt::Key_Down); }, S::RSDev,
         1},
        {"joystick input", [&] { control<QRadioButton>("KIMode_2")->click(); }, S::KIMode, 2},
        {"line feed shorter",
         [&] { QTest::keyClick(control<QComboBox>("SendAutoCR"), Qt::Key_Up); }, S::SendAutoCR, 2},
        {"volume down a page",
         [&] { QTest::keyClick(control<QSlider>("ToneVol"), Qt::Key_PageDown); }, S::ToneVol,
         70 - control<QSlider>("ToneVol")->pageStep()},
    };
    for (const Edit& edit : edits) {
        edit.act();
        EXPECT_EQ(model().value(edit.id), edit.expected) << edit.what;
        // Compares the whole dialog and not just the edited control, because one edit may enable,
        // disable or change others.
        expectControlsShowTheModel(*env, edit.what);
    }
    QTest::keyClicks(control<QLineEdit>("KbdMem3"), " DE");
    EXPECT_EQ(model().text(S::KbdMem3), "QRZ? DE");
    QLineEdit* dataDirField = control<QLineEdit>("DataDir");
    dataDirField->clear();
    // The path is typed without its final separator, so that equality with dataDir below depends
    // on the dialog adding it.
    QTest::keyClicks(dataDirField, QString::fromStdString(config.path().string()));
    QFocusEvent leave(QEvent::FocusOut);
    // Sent straight to the field, so that leaving it does not depend on the window system moving
    // the focus.
    QApplication::sendEvent(dataDirField, &leave);
    EXPECT_EQ(model().text(S::DataDir), dataDir); // DataDirExit added the separator
    expectControlsShowTheModel(*env, "data folder left");

    // One Yes to the cancel question takes back the whole series of edits: the speed returns from
    // 121 to 120 and the sound choice from 2 to 0, in the model and in the controls.
    script.answers = {QMessageBox::Yes};
    control<QPushButton>("CanBtn")->click();
    EXPECT_EQ(script.asked, std::vector<std::string>{kAskCancel});
    EXPECT_FALSE(env->isVisible());
    EXPECT_EQ(model().value(S::ToneSpd), 120);
    EXPECT_EQ(model().value(S::SndSel), 0);
    expectControlsShowTheModel(*env, "restored");
}

TEST_F(TEnvTest, pitchLabel_showsTheNotesFrequencyInFivePlaces) {
    create();
    struct Case {
        int note;
        const char* text;
    };
    // Note 69 is 440 Hz and twelve notes double it, so 81 gives 880. Note 64 gives 329.6, shown as
    // 330, and note 15 gives 19.4, shown as 19. Shorter numbers are padded on the left to five
    // places.
    for (const Case c :
         {Case{15, "   19Hz"}, Case{64, "  330Hz"}, Case{81, "  880Hz"}, Case{127, "12544Hz"}}) {
        // QSlider signals only a value that differs from its present one. Going by way of another
        // note makes the label be written anew; note 81 needs 80 as its detour.
        control<QSlider>("ToneKey")->setValue(c.note == 81 ? 80 : 81); // a change every time
        control<QSlider>("ToneKey")->setValue(c.note);
        EXPECT_EQ(control<QLabel>("KeyCyc")->text().toStdString(), c.text);
        EXPECT_EQ(model().value(S::ToneKey), c.note);
    }
}

enum class Action { Ok, Cancel, Esc, CloseBox, Save };

// One row of the closing protocol: what the user does and answers, then what has to be asked,
// shown, stored and in force.
struct CloseCase {
    bool changed; // ToneVol moved from 100 to 30 after the showing
    Action action;
    std::vector<Button> answers;
    std::vector<std::string> asked;
    bool closed;
    // The folder starts empty, so nullopt means that nothing was written.
    std::optional<std::string> stored_vol; // ENV/ToneVol on disk afterwards
    // The model's value afterwards, which may differ from the one on disk: edits can stay in force
    // without being saved.
    int vol_in_force;
};

class TEnvClosingTest : public TEnvTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(TEnvClosingTest, asksAsTheProtocolSays_andStoresOnlyWhatWasSaved) {
    const CloseCase& c = GetParam();
    create();
    env->show();
    // Moves the volume off its default of 100, which the unchanged rows expect to find still in
    // force.
    if (c.changed) control<QSlider>("ToneVol")->setValue(30);
    script.answers.assign(c.answers.begin(), c.answers.end());
    switch (c.action) {
    case Action::Ok: control<QPushButton>("OkBtn")->click(); break;
    case Action::Cancel: control<QPushButton>("CanBtn")->click(); break;
    case Action::Esc: QTest::keyClick(env.get(), Qt::Key_Escape); break;
    case Action::CloseBox: env->close(); break;
    case Action::Save: control<QPushButton>("SaveBtn")->click(); break;
    }
    EXPECT_EQ(script.asked, c.asked);
    // An answer left over would mean that the dialog asked fewer questions than the row foresees.
    EXPECT_TRUE(script.answers.empty());
    EXPECT_EQ(!env->isVisible(), c.closed);
    EXPECT_EQ(stored("ToneVol"), c.stored_vol);
    EXPECT_EQ(model().value(S::ToneVol), c.vol_in_force);
    // Whatever was answered, an open dialog now closes without a question once it is saved or
    // unchanged, or asks again when the edits still differ from the snapshot.
}

using A = Action;
constexpr Button Yes = QMessageBox::Yes;
constexpr Button No = QMessageBox::No;
// This is the answer to a question, while A::Cancel is the press of the dialog's cancel button.
constexpr Button Cancel = QMessageBox::Cancel;
// The save button asks even when nothing changed, and Yes then writes the default "100". After a
// change, No means different things: on OK or the close box the dialog closes and keeps 30 in
// force unsaved, on the cancel button it stays open with 30. Only a confirmed cancel brings back
// 100.
INSTANTIATE_TEST_SUITE_P(
    Protocol, TEnvClosingTest,
    testing::Values(
        // Nothing changed: no question, nothing stored.
        CloseCase{false, A::Ok, {}, {}, true, std::nullopt, 100},
        CloseCase{false, A::Cancel, {}, {}, true, std::nullopt, 100},
        CloseCase{false, A::CloseBox, {}, {}, true, std::nullopt, 100},
        CloseCase{false, A::Save, {Yes}, {kAskSave}, false, "100", 100},
        CloseCase{false, A::Save, {No}, {kAskSave}, false, std::nullopt, 100},
        // Changed.
        CloseCase{true, A::Save, {Yes}, {kAskSave}, false, "30", 30},
        CloseCase{true, A::Save, {No}, {kAskSave}, false, std::nullopt, 30},
        CloseCase{true, A::Cancel, {Yes}, {kAskCancel}, true, std::nullopt, 100},
        CloseCase{true, A::Cancel, {No}, {kAskCancel}, false, std::nullopt, 30},
        CloseCase{true, A::Esc, {Yes}, {kAskCancel}, true, std::nullopt, 100},
        CloseCase{true, A::CloseBox, {Yes}, {kAskClose}, true, "30", 30},
        CloseCase{true, A::CloseBox, {No}, {kAskClose}, true, std::nullopt, 30},
        CloseCase{true, A::CloseBox, {Cancel}, {kAskClose}, false, std::nullopt, 30},
        CloseCase{true, A::Ok, {Yes}, {kAskClose}, true, "30", 30},
        CloseCase{true, A::Ok, {No}, {kAskClose}, true, std::nullopt, 30},
        CloseCase{true, A::Ok, {Cancel}, {kAskClose}, false, std::nullopt, 30}));

TEST_F(TEnvTest, afterSaving_closingAsksNothing_norAfterEditingOnlyAMemory) {
    create();
    env->show();
    control<QSlider>("ToneVol")->setValue(30);
    script.answers = {QMessageBox::Yes};
    control<QPushButton>("SaveBtn")->click();
    // The save made the edited volume the new state to compare with, so OK finds no difference;
    // the script holds no second answer for it.
    control<QPushButton>("OkBtn")->click();
    EXPECT_EQ(script.asked, std::vector<std::string>{kAskSave});
    EXPECT_FALSE(env->isVisible());

    // Only a keyboard memory changed: no question, and the memory stays as last saved.
    env->show();
    // Typed at the end of the default text, which the save above wrote to the file along with the
    // volume.
    QTest::keyClicks(control<QLineEdit>("KbdMem1"), "x");
    control<QPushButton>("OkBtn")->click();
    EXPECT_EQ(script.asked.size(), 1u);
    EXPECT_FALSE(env->isVisible());
    // The model and the file part here: the added letter is in force, but closing did not write
    // it.
    EXPECT_EQ(model().text(S::KbdMem1), "HR HR [BT] x");
    EXPECT_EQ(stored("KbdMem1"), "HR HR [BT] ");
}

TEST_F(TEnvTest, speedTestResult_showsSecondsAndSpeed_orThatNothingWasMeasured) {
    create();
    struct Case {
        int ms;
        const char* text;
    };
    // The speed is 300000 divided by the milliseconds, rounded: 6012 gives 49.9, shown as 50, and
    // 1200 gives 250. Zero gets a message of its own, as no speed can be worked out from it.
    for (const Case c : {Case{6012, "6.012秒（50字/分）"}, Case{1200, "1.200秒（250字/分）"},
                         Case{0, "測定できませんでした"}}) {
        // Disabled by hand, as it is while a test plays, so that the last check shows the result
        // enabling it again.
        control<QPushButton>("TestBtn")->setEnabled(false);
        env->ShowTestResult(c.ms);
        EXPECT_EQ(control<QLabel>("RealSpd")->text().toStdString(), c.text);
        EXPECT_TRUE(control<QPushButton>("TestBtn")->isEnabled());
    }
}

TEST_F(TEnvTest, chosenFont_isTheSamples_andGoesToThePracticeDisplayAtOnce) {
    create();
    env->show();
    QFont chosen(QStringLiteral("IPAGothic"));
    chosen.setPointSize(16);
    chosen.setBold(true);
    // What the font chooser will return; an empty value stands for leaving it with Cancel.
    script.font = chosen;
    std::vector<QFont> applied;
    // Connected before the click so that no signal is missed; the list's size then tells how often
    // the font was handed on.
    QObject::connect(env.get(), &TEnv::memoFontChosen,
                     [&](const QFont& font) { applied.push_back(font); });
    control<QPushButton>("FonChgBtn")->click();
    EXPECT_EQ(model().text(S::FonName), "IPAGothic");
    EXPECT_EQ(model().value(S::FonSize), 16);
    EXPECT_EQ(model().value(S::FonBold), 1);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].pointSize(), 16);
    expectControlsShowTheModel(*env, "font chosen");

    // A chooser left with Cancel changes nothing.
    script.font.reset();
    control<QPushButton>("FonChgBtn")->click();
    // Still one: the cancelled chooser sent no second signal.
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(model().value(S::FonSize), 16);
}

TEST_F(TEnvTest, leavingTheDataFolder_addsTheSeparator_andReportsAMissingFolder_keepingIt) {
    create();
    QLineEdit* field = control<QLineEdit>("DataDir");
    // Without this the path would be typed behind the default folder's name.
    field->clear();
    const std::string missing = (config.path() / "no-such-folder").string();
    QTest::keyClicks(field, QString::fromStdString(missing));
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(field, &leave);
    // The path in the message already ends in "/", so the separator is added before the folder is
    // reported. The report does not undo the entry: the model and the field both keep the missing
    // folder.
    EXPECT_EQ(script.messages, std::vector<std::string>{missing + "/ \nは不正です"});
    EXPECT_EQ(model().text(S::DataDir), missing + "/");
    EXPECT_EQ(field->text().toStdString(), missing + "/");
}

TEST_F(TEnvTest, chosenFolder_becomesTheDataFolderWithItsSeparator) {
    create();
    // The scripted choice has no final separator, while config.folder() has one, so the
    // comparisons below fail if the dialog takes the choice as it is.
    script.folder = QString::fromStdString(config.path().string());
    control<QPushButton>("DirectoryListBox1")->click();
    EXPECT_EQ(model().text(S::DataDir), config.folder());
    EXPECT_EQ(control<QLineEdit>("DataDir")->text().toStdString(), config.folder());
}

} // namespace
} // namespace tavy
