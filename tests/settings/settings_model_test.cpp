/*
 * Exercises the settings model that stands behind the environment dialog, with simulated hardware
 * in place of the real machine. Assigning a value first fits it to its control's rule and then, if
 * the value changed, runs that control's reaction, which may alter other settings or send a
 * message to the sink. dialogShown and SnapSettings take the snapshot that SettingsChanged
 * compares with and RestoreSettings assigns back, in an order that matters. Command-line arguments
 * go through setFromArgument, which refuses bad values and otherwise runs the same reactions.
 */
#include "settings/settings_model.h"
#include "settings/settings_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

namespace tavy {
namespace {

using S = SettingId;
using Strings = std::vector<std::string>;

class SettingsModelTest : public testing::Test {
protected:
    // Replaces the model that SetUp made, for tests that need other hardware. The sink is shared
    // and is not emptied here.
    void makeModel(const DeviceFindings& findings) {
        model = std::make_unique<SettingsModel>(deriveStartupSurvey(findings), sink);
    }
    // The device counts set the list limits that the cases below rely on: two sound devices give
    // DSndDev the entries 0 to 2, and a single game device leaves JoyDev only entry 0.
    void SetUp() override { makeModel(test::machineWith(2, 1, true, 1, 1)); }

    test::RecordingSink sink;
    std::unique_ptr<SettingsModel> model;
};

// Some starting values depend on the hardware found: without a speaker the output is MIDI, and
// with three MIDI devices the last one, index 2, is chosen. RMode starts at 1 here, which is the
// control's own state before any stored mode is loaded.
TEST_F(SettingsModelTest, startsAtTheTableDefaults_andTheControlsInitialValues) {
    makeModel(test::machineWith(0, 3, false));
    EXPECT_EQ(model->value(S::SndSel), 2); // no speaker: MIDI
    EXPECT_EQ(model->value(S::MidiDev), 2);
    EXPECT_EQ(model->value(S::SendAutoCR), 1);
    EXPECT_EQ(model->value(S::ToneNo), 81);
    EXPECT_EQ(model->value(S::ToneKey), 81);
    EXPECT_EQ(model->value(S::CM_Mode), 1);
    EXPECT_EQ(model->value(S::FonSize), 11);
    EXPECT_EQ(model->text(S::FonName), "ＭＳ ゴシック");
    EXPECT_EQ(model->text(S::DataDir), "/opt/tavy/DATA/");
    EXPECT_EQ(model->text(S::KbdMem3), "HR HR [ﾎﾚ] ");
    EXPECT_EQ(model->text(S::KbdMem7), "");
    EXPECT_EQ(model->value(S::ToneSpdExe), 50);
    EXPECT_EQ(model->value(S::RMode), 1);
    EXPECT_EQ(model->value(S::AMode), 1);
    EXPECT_EQ(model->value(S::LMode), 0);
    EXPECT_EQ(model->text(S::DataFile), "");
    EXPECT_TRUE(sink.messages.empty());
}

// One assignment to a fresh model and the value it must hold afterwards.
struct AssignCase {
    SettingId id;
    int assigned;
    int expected;
};

class AssignTest : public SettingsModelTest, public testing::WithParamInterface<AssignCase> {};

// setValue never reports a bad value; it stores what the control would make of it. Counters go to
// the nearest bound, so ToneKey 3 becomes 15, whereas a list loses its selection and becomes -1.
TEST_P(AssignTest, outOfRangeValues_followTheirControlsRule) {
    model->setValue(GetParam().id, GetParam().assigned);
    EXPECT_EQ(model->value(GetParam().id), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, AssignTest,
    testing::Values(AssignCase{S::ToneSpd, 1000, 500}, AssignCase{S::ToneSpd, 1, 5},
                    AssignCase{S::ToneKey, 3, 15}, AssignCase{S::ToneVol, 200, 127},
                    AssignCase{S::RndCount, -5, 0},
                    // radio groups: the last entry past the end, none below 0
                    AssignCase{S::DispMod, 9, 3}, AssignCase{S::DispMod, -4, -1},
                    AssignCase{S::RMode, 12, 7},
                    // lists: none when out of range
                    AssignCase{S::SendAutoCR, 4, -1}, AssignCase{S::RSDev, 8, -1},
                    AssignCase{S::RSDev, -2, -1}, AssignCase{S::DSndDev, 3, -1},
                    AssignCase{S::DSndDev, 2, 2}, AssignCase{S::JoyDev, 1, -1},
                    // check boxes: non-zero is ticked
                    AssignCase{S::RndRandom, 2, 1}, AssignCase{S::KeepMod, -1, 1},
                    AssignCase{S::FonSize, 72, 72}));

// The reaction changes a second setting but not the one being assigned, so the model may hold an
// output that the machine cannot use.
TEST_F(SettingsModelTest, choosingBeep_withoutUsableSpeaker_turnsBeepModOffAndTellsWhy) {
    makeModel(test::machineWith(0, 1, false));
    model->setValue(S::SndSel, 1);
    EXPECT_EQ(model->value(S::SndSel), 1); // the choice itself stays
    EXPECT_EQ(model->value(S::BeepMod), 0);
    EXPECT_EQ(sink.messages, Strings{test::kSpeakerNeeded});
    EXPECT_FALSE(model->controlEnabled(S::BeepMod));
}

TEST_F(SettingsModelTest, choosingBeep_withUsableSpeaker_enablesBeepMod_silently) {
    model->setValue(S::SndSel, 1);
    EXPECT_TRUE(model->controlEnabled(S::BeepMod));
    EXPECT_TRUE(sink.messages.empty());
}

// Machine type 0 stands for none detected, and choice 0 is tied to no machine type; neither leads
// to a warning.
struct BeepModCase {
    int machine_type;
    int chosen;
    bool warns;
};

class BeepModWarningTest : public SettingsModelTest,
                           public testing::WithParamInterface<BeepModCase> {};

TEST_P(BeepModWarningTest, warnsOnlyForAnotherMachineTypeThanTheDetectedOne) {
    makeModel(test::machineWith(0, 1, true, GetParam().machine_type));
    // An assignment that changes nothing runs no reaction, so the model must first hold a
    // different value: 1 when 0 is to be chosen, otherwise 0.
    model->setValue(S::BeepMod, GetParam().chosen == 0 ? 1 : 0); // start elsewhere
    // Drops whatever the preparation reported, so only the assignment under test is judged.
    sink.messages.clear();
    model->setValue(S::BeepMod, GetParam().chosen);
    EXPECT_EQ(model->value(S::BeepMod), GetParam().chosen);
    EXPECT_EQ(sink.messages, GetParam().warns ? Strings{test::kWrongMachine} : Strings{});
}

INSTANTIATE_TEST_SUITE_P(Choices, BeepModWarningTest,
                         testing::Values(BeepModCase{1, 2, true}, BeepModCase{2, 1, true},
                                         BeepModCase{1, 1, false}, BeepModCase{1, 0, false},
                                         BeepModCase{0, 2, false}, BeepModCase{0, 1, false}));

// The second assignment would add a second message if reactions ran without a change.
TEST_F(SettingsModelTest, settingTheSameValueAgain_runsNoReaction) {
    makeModel(test::machineWith(0, 1, false));
    model->setValue(S::SndSel, 1);
    model->setValue(S::SndSel, 1);
    EXPECT_EQ(sink.messages.size(), 1u);
}

// A raise above RndCount is refused as a whole, not cut to the limit: 7 leaves the minimum at 2,
// although 5 would have been allowed. The rule is checked only when RndCntMin itself rises, so
// RndCount 3 with a minimum of 5 is a state other code has to expect.
TEST_F(SettingsModelTest, RndCntMin_isNotRaisedAboveRndCount_butLoweringIsFree) {
    model->setValue(S::RndCntMin, 7); // RndCount is 5
    EXPECT_EQ(model->value(S::RndCntMin), 2);
    model->setValue(S::RndCntMin, 5);
    EXPECT_EQ(model->value(S::RndCntMin), 5);
    model->setValue(S::RndCount, 3); // lowering the group length leaves the minimum above it
    EXPECT_EQ(model->value(S::RndCntMin), 5);
    model->setValue(S::RndCntMin, 4); // a downward change is never refused
    EXPECT_EQ(model->value(S::RndCntMin), 4);
}

// Lists only the controls that matter for a choice; any not named in either list are not checked.
struct EnableCase {
    SettingId chooser;
    int chosen;
    std::vector<SettingId> enabled;
    std::vector<SettingId> disabled;
};

class ControlEnabledTest : public SettingsModelTest,
                           public testing::WithParamInterface<EnableCase> {};

// The enabled state is worked out from the chooser's current value, so one assignment is enough
// and the dialog need not be shown.
TEST_P(ControlEnabledTest, followsTheChosenOutputKeyInputAndGroupLength) {
    model->setValue(GetParam().chooser, GetParam().chosen);
    for (SettingId id : GetParam().enabled)
        EXPECT_TRUE(model->controlEnabled(id)) << int(id);
    for (SettingId id : GetParam().disabled)
        EXPECT_FALSE(model->controlEnabled(id)) << int(id);
}

INSTANTIATE_TEST_SUITE_P(
    Choosers, ControlEnabledTest,
    testing::Values(EnableCase{S::SndSel,
                               0,
                               {S::ToneKey, S::ToneVol},
                               {S::BeepMod, S::MidiDev, S::ToneEco, S::ToneNo, S::DSndDev,
                                S::DSndWave}},
                    EnableCase{S::SndSel,
                               1,
                               {S::BeepMod, S::ToneKey},
                               {S::MidiDev, S::ToneEco, S::ToneNo, S::DSndDev, S::DSndWave}},
                    EnableCase{S::SndSel,
                               2,
                               {S::MidiDev, S::ToneEco, S::ToneNo, S::ToneVol},
                               {S::BeepMod, S::DSndDev, S::DSndWave}},
                    EnableCase{S::SndSel,
                               3,
                               {S::DSndDev, S::DSndWave},
                               {S::BeepMod, S::MidiDev, S::ToneEco, S::ToneNo}},
                    EnableCase{S::KIMode, 0, {}, {S::RSDev, S::JoyDev}},
                    EnableCase{S::KIMode, 1, {S::RSDev}, {S::JoyDev}},
                    EnableCase{S::KIMode, 2, {S::JoyDev}, {S::RSDev}},
                    EnableCase{S::RndRandom, 1, {S::RndCntMin}, {}},
                    EnableCase{S::RndRandom, 0, {}, {S::RndCntMin}}));

// Without MIDI devices, a change of the instrument number switches the output to beep. Before the
// first showing this reaction is dormant, and dialogShown then runs it once for the number already
// set.
TEST_F(SettingsModelTest, instrumentField_withoutMidiDevices_fallsBackToBeepAtFirstShowing) {
    makeModel(test::machineWith(2, 0, true));
    model->setValue(S::SndSel, 3);
    model->setValue(S::ToneNo, 40); // before the first showing the field does not follow
    EXPECT_EQ(model->value(S::SndSel), 3);
    model->dialogShown();
    EXPECT_EQ(model->value(S::SndSel), 1);  // whatever output was chosen
    // The snapshot must be taken after the fallback. Taken before it, the dialog would open with a
    // change the user never made, and cancelling would bring back output 3.
    EXPECT_FALSE(model->SettingsChanged()); // the snapshot follows the fallback

    model->setValue(S::SndSel, 3);
    model->setValue(S::ToneNo, 41); // once shown, every change of the number runs it
    EXPECT_EQ(model->value(S::SndSel), 1);
}

// The two halves remove one condition each: first the number is 1 with no MIDI device, then there
// is a MIDI device and the number changes to 5. Either is enough to keep output 3.
TEST_F(SettingsModelTest, instrumentField_atNumberOne_orWithMidiDevices_leavesTheOutput) {
    makeModel(test::machineWith(2, 0, true));
    model->setValue(S::SndSel, 3);
    model->setValue(S::ToneNo, 1);
    model->dialogShown();
    EXPECT_EQ(model->value(S::SndSel), 3);

    makeModel(test::machineWith(2, 1, true));
    model->setValue(S::SndSel, 3);
    model->dialogShown();
    model->setValue(S::ToneNo, 5);
    EXPECT_EQ(model->value(S::SndSel), 3);
}

class DataDirTest : public SettingsModelTest {
protected:
    // This override hides the base version, so it has to be called explicitly; without it the
    // model pointer would stay null.
    void SetUp() override {
        SettingsModelTest::SetUp();
        // ctest runs each test in a process of its own, at the same time as others.
        folder = std::filesystem::path(testing::TempDir()) /
                 ("tavy_datadir_" + std::to_string(::getpid()));
        // The process id in the name keeps tests that run side by side from removing each other's
        // folder in TearDown.
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

// The separator is added before the folder is looked up, and an existing folder produces no
// message.
TEST_F(DataDirTest, leavingTheField_addsTheSeparator_andAcceptsAnExistingFolder) {
    model->setText(S::DataDir, folder.string());
    model->DataDirExit();
    EXPECT_EQ(model->text(S::DataDir), folder.string() + "/");
    EXPECT_TRUE(sink.messages.empty());
}

// The message quotes the text after the separator was added, and the field keeps the bad path so
// the user can correct it.
TEST_F(DataDirTest, leavingTheField_reportsAMissingFolder_andKeepsTheText) {
    const std::string missing = (folder / "Nowhere").string();
    model->setText(S::DataDir, missing);
    model->DataDirExit();
    EXPECT_EQ(model->text(S::DataDir), missing + "/");
    EXPECT_EQ(sink.messages, Strings{missing + "/ \nは不正です"});
}

// The separator is added to an empty text as well, which makes "/", a folder that exists and so
// passes the check.
TEST_F(DataDirTest, leavingAnEmptyField_makesItTheRootFolder) {
    model->setText(S::DataDir, "");
    model->DataDirExit();
    EXPECT_EQ(model->text(S::DataDir), "/");
    EXPECT_TRUE(sink.messages.empty());
}

// Neither path is looked up, so the first one may be missing without a message. The second already
// ends in a separator and must not get another.
TEST_F(DataDirTest, aFolderChosenInTheTree_getsTheSeparatorWithoutACheck) {
    model->DirectoryListBox1Change("/no/such/folder");
    EXPECT_EQ(model->text(S::DataDir), "/no/such/folder/");
    model->DirectoryListBox1Change("/srv/");
    EXPECT_EQ(model->text(S::DataDir), "/srv/");
    EXPECT_TRUE(sink.messages.empty());
}

// A fresh snapshot before each edit makes every setting prove itself; otherwise the first change
// would keep SettingsChanged true for all that follow.
TEST_F(SettingsModelTest, SettingsChanged_ignoresKeyboardMemories_butSeesEveryOtherSetting) {
    model->dialogShown();
    model->setText(S::KbdMem3, "CQ TEST");
    EXPECT_FALSE(model->SettingsChanged());
    for (SettingId id : {S::ToneVol, S::KeepWindow, S::FonSize, S::FonBold, S::FonItalic}) {
        model->SnapSettings();
        // Picks a value that differs from the present one. For a check box this works only from 0,
        // since assigning 2 to a ticked box leaves it at 1.
        model->setValue(id, model->value(id) == 1 ? 2 : 1);
        EXPECT_TRUE(model->SettingsChanged()) << int(id);
    }
    for (SettingId id : {S::DataDir, S::FonName}) {
        model->SnapSettings();
        model->setText(id, model->text(id) + "x");
        EXPECT_TRUE(model->SettingsChanged()) << int(id);
    }
}

// Keyboard memories are outside the snapshot in both directions: they neither count as a change
// nor are put back, so the edited text has to outlive a cancel.
TEST_F(SettingsModelTest, RestoreSettings_bringsBackTheSnapshot_butKeepsMemoryEdits) {
    model->dialogShown();
    model->setValue(S::FonBold, 1);
    model->setText(S::FonName, "IPAGothic");
    model->setValue(S::ToneVol, 30);
    model->setValue(S::DispMod, 2);
    model->setText(S::DataDir, "/elsewhere/");
    model->setText(S::KbdMem1, "edited");
    model->RestoreSettings();
    EXPECT_EQ(model->value(S::FonBold), 0);
    EXPECT_EQ(model->text(S::FonName), "ＭＳ ゴシック");
    EXPECT_EQ(model->value(S::ToneVol), 100);
    EXPECT_EQ(model->value(S::DispMod), 0);
    EXPECT_EQ(model->text(S::DataDir), "/opt/tavy/DATA/");
    EXPECT_EQ(model->text(S::KbdMem1), "edited");
    EXPECT_FALSE(model->SettingsChanged());
}

// Restoring goes through the normal assignment and is not silent: returning to the beep output
// repeats the speaker message.
TEST_F(SettingsModelTest, RestoreSettings_runsTheReactionsOfWhatItChanges) {
    makeModel(test::machineWith(0, 1, false));
    model->setValue(S::SndSel, 1);
    model->dialogShown(); // snapshot: BEEP without a usable speaker
    model->setValue(S::SndSel, 2);
    // Choosing beep before the snapshot already sent this message once, so it has to be cleared
    // for the check below to mean anything.
    sink.messages.clear();
    model->RestoreSettings();
    EXPECT_EQ(model->value(S::SndSel), 1);
    EXPECT_EQ(sink.messages, Strings{test::kSpeakerNeeded});
}

// At the restore RndCount is 3 and RndCntMin is 1. With RndCount put back to 9 first, raising the
// minimum to 8 is allowed; the other way round 8 would exceed 3, be refused, and the minimum would
// stay at 1.
TEST_F(SettingsModelTest, RestoreSettings_assignsRndCountBeforeRndCntMin) {
    model->setValue(S::RndCount, 9);
    model->setValue(S::RndCntMin, 8);
    model->dialogShown();
    model->setValue(S::RndCntMin, 1);
    model->setValue(S::RndCount, 3);
    model->RestoreSettings();
    EXPECT_EQ(model->value(S::RndCount), 9);
    EXPECT_EQ(model->value(S::RndCntMin), 8);
}

// The snapshot itself holds a minimum of 5 above a length of 3. Going back from 1 to 5 is a raise
// above the length, so it is refused and the minimum stays at 1. After a restore the model can
// therefore still differ from its snapshot.
TEST_F(SettingsModelTest, RestoreSettings_refusesRaisingRndCntMinAboveRndCount_evenToTheSnapshot) {
    model->setValue(S::RndCntMin, 5);
    model->setValue(S::RndCount, 3); // lowering the length leaves the minimum above it
    model->dialogShown();
    model->setValue(S::RndCntMin, 1);
    model->RestoreSettings();
    EXPECT_EQ(model->value(S::RndCntMin), 1);
}

struct ArgumentCase {
    const char* name;
    const char* value;
    std::optional<std::string> error;
};

class SetFromArgumentTest : public SettingsModelTest,
                            public testing::WithParamInterface<ArgumentCase> {};

// Only the returned text is compared. It repeats the argument as given and then names the reason,
// with the limits that apply to this machine where there are any.
TEST_P(SetFromArgumentTest, acceptsValidValues_andNamesTheBadArgument) {
    EXPECT_EQ(model->setFromArgument(GetParam().name, GetParam().value), GetParam().error);
}

// Arguments are held to stricter rules than setValue: KeepMod 2 and JoyDev -1 are errors here,
// though assigning them would tick the box or clear the selection. Names must match in case, and a
// number too large for an int is reported as not being a number. Free text may contain commas and
// equal signs.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SetFromArgumentTest,
    testing::Values(
        ArgumentCase{"ToneSpd", "500", std::nullopt}, ArgumentCase{"ToneSpdExe", "5", std::nullopt},
        ArgumentCase{"CrTime", "10", std::nullopt}, ArgumentCase{"SendAutoCR", "3", std::nullopt},
        ArgumentCase{"DSndDev", "2", std::nullopt}, ArgumentCase{"KeepMod", "1", std::nullopt},
        ArgumentCase{"RMode", "7", std::nullopt}, ArgumentCase{"KbdMem3", "CQ, DE=X", std::nullopt},
        ArgumentCase{"DataFile", "SAMPLE1.TVY", std::nullopt},
        ArgumentCase{"ToneSpd", "501", "ToneSpd=501: 値が範囲外です（5～500）"},
        ArgumentCase{"ToneSpdExe", "4", "ToneSpdExe=4: 値が範囲外です（5～500）"},
        ArgumentCase{"DSndDev", "3", "DSndDev=3: 値が範囲外です（0～2）"},
        ArgumentCase{"JoyDev", "-1", "JoyDev=-1: 値が範囲外です（0～0）"},
        ArgumentCase{"RMode", "8", "RMode=8: 値が範囲外です（0～7）"},
        ArgumentCase{"KeepMod", "2", "KeepMod=2: 0か1を指定してください"},
        ArgumentCase{"ToneKey", "abc", "ToneKey=abc: 数値ではありません"},
        ArgumentCase{"ToneKey", "", "ToneKey=: 数値ではありません"},
        ArgumentCase{"ToneKey", "80.5", "ToneKey=80.5: 数値ではありません"},
        ArgumentCase{"ToneKey", "99999999999", "ToneKey=99999999999: 数値ではありません"},
        ArgumentCase{"Tonespd", "50", "Tonespd=50: 設定名が不明です"},
        ArgumentCase{"RndCntMin", "6", "RndCntMin=6: RndCount（5）より大きくできません"}));

// An accepted argument returns no error even when its reaction sends a message, as the speaker
// warning shows.
TEST_F(SettingsModelTest, setFromArgument_setsTheValue_andRunsItsReactions) {
    makeModel(test::machineWith(0, 1, false));
    ASSERT_FALSE(model->setFromArgument("SndSel", "1"));
    EXPECT_EQ(model->value(S::SndSel), 1);
    EXPECT_EQ(sink.messages, Strings{test::kSpeakerNeeded});
    ASSERT_FALSE(model->setFromArgument("KbdMem5", "HR HR [BT] "));
    EXPECT_EQ(model->text(S::KbdMem5), "HR HR [BT] ");
    // RndCount starts at 5, so it must be raised first; a minimum of 8 would be refused before
    // that. The order of arguments therefore matters.
    ASSERT_FALSE(model->setFromArgument("RndCount", "10"));
    ASSERT_FALSE(model->setFromArgument("RndCntMin", "8"));
    EXPECT_EQ(model->value(S::RndCntMin), 8);
}

// The dialog has not been shown, yet the output falls back from 3 to beep. An argument runs the
// instrument's reaction at once, unlike setValue, which leaves it dormant until the first showing.
TEST_F(SettingsModelTest, setFromArgument_ofTheInstrument_runsTheFieldsReaction) {
    makeModel(test::machineWith(1, 0, true));
    ASSERT_FALSE(model->setFromArgument("SndSel", "3"));
    ASSERT_FALSE(model->setFromArgument("ToneNo", "20"));
    EXPECT_EQ(model->value(S::ToneNo), 20);
    EXPECT_EQ(model->value(S::SndSel), 1);
}

// A missing folder is not an error of the argument: the call succeeds, the path is kept with its
// separator, and the complaint goes to the sink.
TEST_F(SettingsModelTest, setFromArgument_ofTheDataFolder_behavesAsLeavingTheField) {
    ASSERT_FALSE(model->setFromArgument("DataDir", "/no/such/folder"));
    EXPECT_EQ(model->text(S::DataDir), "/no/such/folder/");
    EXPECT_EQ(sink.messages, Strings{"/no/such/folder/ \nは不正です"});
}

} // namespace
} // namespace tavy
