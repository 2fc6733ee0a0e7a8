/*
 * Runs settings through a full load and save without files or hardware: each test puts texts into
 * an in-memory store, builds a model from made-up devices, loads it and reads back values, texts
 * and messages. The fixture's store and sink outlive each model, so a second create() in one test
 * still sees earlier texts and adds to the messages already recorded. Texts must be stored before
 * create() to take part in the load; later changes go to the model alone and reach the store
 * through SaveSettings.
 */
#include "settings/setting_table.h"
#include "settings/settings_model.h"
#include "settings/settings_persistence.h"
#include "settings/settings_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavy {
namespace {

using S = SettingId;
using Strings = std::vector<std::string>;

class SettingsPersistenceTest : public testing::Test {
protected:
    // The dialog's creation on a machine with these devices.
    void create(const DeviceFindings& findings) {
        // The survey made from the findings gives the model its lists and its device-dependent
        // defaults, so the same stored text can load differently on another machine.
        model = std::make_unique<SettingsModel>(deriveStartupSurvey(findings), sink);
        // The constructor gets no store, so this call is what brings the stored texts in; without
        // it the model would show defaults only.
        loadAtStart(*model, store);
    }
    // Two audio devices plus the default entry make DSndDev run from 0 to 2, and two joysticks
    // make JoyDev run from 0 to 1; the out-of-range rows and the save round trip rely on these
    // sizes.
    void createOnFullMachine() { create(test::machineWith(2, 1, true, 1, 2)); }

    test::MemoryStore store;
    test::RecordingSink sink;
    // Declared after the sink so that it is destroyed first: the model keeps using the sink it was
    // built with.
    std::unique_ptr<SettingsModel> model;
};

// One stored ENV value (nullptr: none stored) and what it loads as, on a machine with every
// device. A value in another section plays no part.
struct StoredValueRow {
    SettingId id;
    const char* stored;
    // -1 here means that the list has no entry chosen.
    int expected;
};

// Two kinds of control treat a number out of range differently: a numeric field clamps it, as
// ToneSpd 1000 becomes 500, while a list gives up its choice, as DSndDev 3 becomes -1 with three
// entries.
TEST_F(SettingsPersistenceTest, eachStoredValue_loadsByItsControlsRule) {
    const StoredValueRow rows[] = {
        // Missing: the default.
        {S::SndSel, nullptr, 1},
        {S::BeepMod, nullptr, 1},
        {S::MidiDev, nullptr, 0},
        {S::ToneSpd, nullptr, 50},
        {S::ToneNo, nullptr, 81},
        {S::ToneKey, nullptr, 81},
        {S::ToneVol, nullptr, 100},
        {S::SendAutoCR, nullptr, 1},
        {S::RndCount, nullptr, 5},
        {S::RndCntMin, nullptr, 2},
        {S::CM_Mode, nullptr, 1},
        {S::KeepMod, nullptr, 0},
        // Not a number: the default; a boolean is any non-zero number.
        {S::ToneSpd, "abc", 50},
        {S::ToneVol, "99999999999", 100},
        {S::CrTime, "", 1},
        {S::CM_Mode, "x", 1},
        {S::RndRandom, "2", 1},
        {S::KeepMod, "-1", 1},
        // Out of range: the control's rule (clamped, or no entry chosen).
        {S::ToneSpd, "1000", 500},
        {S::ToneKey, "3", 15},
        {S::DispMod, "9", 3},
        {S::KIMode, "-4", -1},
        {S::SendAutoCR, "7", -1},
        {S::RSDev, "-1", -1},
        {S::DSndDev, "3", -1},
        {S::JoyDev, "5", -1},
        {S::FonSize, "30", 30},
    };
    for (const StoredValueRow& row : rows) {
        const std::string name(settingSpec(row.id).name);
        SCOPED_TRACE(name + "=" + (row.stored ? row.stored : "(none)"));
        // The store is shared by all rows, so the previous row's text has to go before the next
        // one is set.
        store.values.clear();
        // A decoy under the same name in another section: a loader that ignored the section would
        // give ToneSpd 120 instead of its default 50.
        store.values["MODE/" + name] = "120";
        // A null pointer leaves the name absent, which is a different case from storing a text
        // that is no number.
        if (row.stored) store.set(name, row.stored);
        // A new model for each row keeps one row's loaded value from passing as the next row's
        // result.
        createOnFullMachine();
        EXPECT_EQ(model->value(row.id), row.expected);
    }
}

// The default data folder is built from the program folder that machineWith() reports,
// "/opt/tavy/", followed by "DATA/".
TEST_F(SettingsPersistenceTest, withoutEnvSection_textsTakeTheirDefaults_silently) {
    createOnFullMachine();
    EXPECT_EQ(model->text(S::DataDir), "/opt/tavy/DATA/");
    EXPECT_EQ(model->text(S::KbdMem1), "HR HR [BT] ");
    EXPECT_TRUE(sink.messages.empty());
}

struct SndSelCase {
    const char* stored; // nullptr: missing
    int wave_devices;
    int midi_devices;
    bool speaker;
    int expected;
    int beep_messages;
};

class SndSelCorrectionTest : public SettingsPersistenceTest,
                             public testing::WithParamInterface<SndSelCase> {};

// The stored number is only a wish: the load moves it to an output the machine can use. In these
// cases 0 is no output, 1 BEEP, 2 MIDI and 3 WAVE.
TEST_P(SndSelCorrectionTest, storedOutputFollowsTheDevicesFound) {
    const SndSelCase& c = GetParam();
    if (c.stored) store.set("SndSel", c.stored);
    create(test::machineWith(c.wave_devices, c.midi_devices, c.speaker));
    EXPECT_EQ(model->value(S::SndSel), c.expected);
    // The parentheses build beep_messages copies of the text, so 0 demands an empty list and 1
    // demands exactly one message.
    EXPECT_EQ(sink.messages, Strings(c.beep_messages, test::kSpeakerNeeded));
}

// Corrections can follow one another. With "3", no audio device and no usable speaker, WAVE falls
// back to BEEP, BEEP is refused with one message, and the result is MIDI, 2. A missing value
// without a speaker stays silently on 2 if a MIDI device exists.
INSTANTIATE_TEST_SUITE_P(
    Machines, SndSelCorrectionTest,
    testing::Values(
        // WAVE without audio devices falls back to BEEP
        SndSelCase{"3", 0, 1, true, 1, 0}, SndSelCase{"3", 2, 0, true, 3, 0},
        // 7 is first the last entry (WAVE), then corrected as WAVE
        SndSelCase{"7", 0, 1, true, 1, 0}, SndSelCase{"7", 1, 1, true, 3, 0},
        // no entry chosen means no output
        SndSelCase{"-1", 2, 1, true, 0, 0}, SndSelCase{"0", 2, 1, true, 0, 0},
        SndSelCase{"2", 0, 0, true, 1, 0}, SndSelCase{"2", 0, 1, false, 2, 0},
        // without a usable speaker BEEP is refused with its message and MIDI is chosen
        SndSelCase{"1", 2, 1, false, 2, 1}, SndSelCase{"3", 0, 1, false, 2, 1},
        SndSelCase{nullptr, 0, 0, false, 2, 1}, SndSelCase{nullptr, 0, 1, false, 2, 0},
        SndSelCase{nullptr, 0, 0, true, 1, 0}));

// The stored BeepMod of 2 must not survive the refusal of BEEP: its value drops to 0 and its
// control is disabled along with the output it belongs to.
TEST_F(SettingsPersistenceTest, beepWithoutUsableSpeaker_endsOnMidiWithBeepModOff) {
    store.set("SndSel", "1");
    store.set("BeepMod", "2");
    create(test::machineWith(0, 1, false));
    EXPECT_EQ(model->value(S::SndSel), 2);
    EXPECT_EQ(model->value(S::BeepMod), 0);
    EXPECT_FALSE(model->controlEnabled(S::BeepMod));
}

// The machine reports type 1 and the store holds 2. The stored type wins and stays in the model;
// the mismatch only produces a message, and comparing the whole list shows that it comes once.
TEST_F(SettingsPersistenceTest, loadedMachineType_otherThanTheDetectedOne_warnsOnce) {
    store.set("BeepMod", "2");
    create(test::machineWith(0, 1, true, 1));
    EXPECT_EQ(model->value(S::BeepMod), 2);
    EXPECT_EQ(sink.messages, Strings{test::kWrongMachine});
}

// The limit is the count that ends up loaded, not the control's own range. Against the default
// count of 5 a stored 7 is dropped for the default 2, not clamped to 5.
TEST_F(SettingsPersistenceTest, RndCntMin_isNotLoadedAboveTheLoadedRndCount) {
    store.set("RndCntMin", "7");
    createOnFullMachine();
    EXPECT_EQ(model->value(S::RndCntMin), 2);

    // RndCntMin is still stored as 7 from the first half; only the count changes, and 7 now fits
    // under 10.
    store.set("RndCount", "10");
    createOnFullMachine();
    EXPECT_EQ(model->value(S::RndCntMin), 7);
}

// An empty joystick list still has its no-device entry at index 0, so a stored 3 ends there and
// not on -1, as it would with joysticks present.
TEST_F(SettingsPersistenceTest, withoutJoysticks_theNoDeviceEntryIsChosen) {
    store.set("JoyDev", "3");
    create(test::machineWith(0, 1, true, 1, 0));
    EXPECT_EQ(model->value(S::JoyDev), 0);
}

struct DataDirCase {
    const char* stored;
    const char* expected;
};

class DataDirLoadTest : public SettingsPersistenceTest,
                        public testing::WithParamInterface<DataDirCase> {};

// The match is exact and case-sensitive: "DATA" and "DATA/" are placed under the program folder,
// while "data/" stays as stored and absolute paths keep their place.
TEST_P(DataDirLoadTest, onlyTheRelativeDataFolderIsResolved) {
    store.set("DataDir", GetParam().stored);
    createOnFullMachine();
    EXPECT_EQ(model->text(S::DataDir), GetParam().expected);
}

// A folder stored without its separator gets one, as leaving the field gives it one.
INSTANTIATE_TEST_SUITE_P(Paths, DataDirLoadTest,
                         testing::Values(DataDirCase{"DATA/", "/opt/tavy/DATA/"},
                                         DataDirCase{"/home/ham/cw/", "/home/ham/cw/"},
                                         DataDirCase{"/home/ham/cw", "/home/ham/cw/"},
                                         DataDirCase{"DATA", "/opt/tavy/DATA/"},
                                         DataDirCase{"data/", "data/"}, DataDirCase{"", "/"}));

TEST_F(SettingsPersistenceTest, SaveSettings_writesAllFortyInItsOrder_asText_thenTheExtensions) {
    createOnFullMachine();
    model->setValue(S::MidiDev, 5); // past the list's end: no entry chosen
    model->setValue(S::FonBold, 1);
    ASSERT_TRUE(SaveSettings(*model, store, sink));
    // Each written name counts once, so the total fails if a setting is left out or written twice.
    ASSERT_EQ(store.writes.size(), 40u + (kSettingCount - kFirstExtensionSetting));
    // Indexes 0 to 39 are the ENV names, so index 40 is the first one written to the EXT section.
    EXPECT_EQ(store.writes[40], "EXT/ToneEdge");
    EXPECT_EQ(store.writes[0], "ENV/DataDir");
    EXPECT_EQ(store.writes[1], "ENV/FonName");
    EXPECT_EQ(store.writes[5], "ENV/SndSel");
    EXPECT_EQ(store.writes[29], "ENV/KeepWindow");
    EXPECT_EQ(store.writes[39], "ENV/KbdMem10");
    // env() sees flushed values only, so these checks also prove that SaveSettings flushes what it
    // wrote.
    EXPECT_EQ(store.env("MidiDev"), "-1");
    EXPECT_EQ(store.env("FonBold"), "1");
    EXPECT_EQ(store.env("FonItalic"), "0");
    EXPECT_EQ(store.env("ToneSpd"), "50");
    EXPECT_EQ(store.env("DataDir"), "/opt/tavy/DATA/");
    EXPECT_EQ(store.env("KbdMem7"), "");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SettingsPersistenceTest, SaveSettings_withoutJoystick_writesTheNoDeviceEntry) {
    create(test::machineWith(0, 1, true, 1, 0));
    ASSERT_TRUE(SaveSettings(*model, store, sink));
    EXPECT_EQ(store.env("JoyDev"), "0");
}

// The stored number is an index into the port list: COM1 to COM8 take 0 to 7, ttyACM0 takes 8 and
// ttyUSB0 takes 9.
TEST_F(SettingsPersistenceTest, storedSerialPort_pastTheComPorts_isKeptWhileThatAdapterIsPresent) {
    store.set("RSDev", "9");
    DeviceFindings findings = test::machineWith(0, 1, true);
    findings.serial_ports.push_back({"/dev/ttyACM0", "/dev/ttyACM0"});
    findings.serial_ports.push_back({"/dev/ttyUSB0", "/dev/ttyUSB0"});
    create(findings);
    EXPECT_EQ(model->value(S::RSDev), 9);
    EXPECT_EQ(model->entries(S::RSDev)[9], "/dev/ttyUSB0");

    // Unplugged: no entry is chosen, and a save keeps that as -1.
    create(test::machineWith(0, 1, true));
    // The store still holds 9, but the list now ends at 7.
    EXPECT_EQ(model->value(S::RSDev), -1);
}

TEST_F(SettingsPersistenceTest, failedSave_showsThePlatformsError_andChangesNoValue) {
    createOnFullMachine();
    model->setValue(S::ToneVol, 30);
    store.fail_with = "/cfg/TESSIL/TAVY.conf: Permission denied";
    EXPECT_FALSE(SaveSettings(*model, store, sink));
    EXPECT_EQ(sink.messages,
              Strings{"設定を保存できませんでした。\n/cfg/TESSIL/TAVY.conf: Permission denied"});
    // Tests that the name is absent altogether: the failed flush let nothing through to the stored
    // values.
    EXPECT_FALSE(store.env("ToneVol"));
    EXPECT_EQ(model->value(S::ToneVol), 30);
}

// Most list choices here are set to late entries, so that a round trip falling back to defaults
// would show. RndCntMin 998 can only survive the reload because RndCount 999 is stored with it;
// under the default count it would return as 2.
TEST_F(SettingsPersistenceTest, savedSettings_loadBackUnchanged) {
    createOnFullMachine();
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"SndSel", "3"},
                                                          {"DSndDev", "2"},
                                                          {"DSndWave", "1"},
                                                          {"JoyDev", "1"},
                                                          {"RSDev", "7"},
                                                          {"SendAutoCR", "3"},
                                                          {"KIMode", "2"},
                                                          {"DKMode", "1"},
                                                          {"DispMod", "2"},
                                                          {"ToneSpd", "120"},
                                                          {"ToneNo", "20"},
                                                          {"RndTime", "60"},
                                                          {"CrTime", "10"},
                                                          {"RndCount", "999"},
                                                          {"RndCntMin", "998"},
                                                          {"RndRandom", "1"},
                                                          {"RndSeparator", "2"},
                                                          {"ToneKey", "127"},
                                                          {"ToneVol", "0"},
                                                          {"ToneEco", "64"},
                                                          {"CM_Mode", "0"},
                                                          {"KeepMod", "1"},
                                                          {"KeepWindow", "1"},
                                                          {"FonName", "IPAGothic"},
                                                          {"FonSize", "14"},
                                                          {"FonBold", "1"},
                                                          {"FonItalic", "1"},
                                                          {"DataDir", "/srv/cw/"},
                                                          {"KbdMem10", "[ﾗﾀ]# ＣＱ"}}) {
        // A true result means that the argument was refused; stopping here keeps a refused value
        // from being compared as if it had been set.
        ASSERT_FALSE(model->setFromArgument(name, value)) << name;
    }
    ASSERT_TRUE(SaveSettings(*model, store, sink));
    test::RecordingSink again_sink;
    // Reusing the first model's survey keeps the device lists identical, so a difference can only
    // come from saving or loading.
    SettingsModel again(model->survey(), again_sink);
    loadAtStart(again, store);
    // Covers the ENV settings, whose ids run from 0 without gaps; the extension settings are not
    // compared.
    for (int i = 0; i < kEnvSettingCount; ++i) {
        const auto id = static_cast<SettingId>(i);
        if (settingSpec(id).kind == SettingKind::Text) {
            EXPECT_EQ(again.text(id), model->text(id)) << i;
        } else {
            EXPECT_EQ(again.value(id), model->value(id)) << i;
        }
    }
}

} // namespace
} // namespace tavy
