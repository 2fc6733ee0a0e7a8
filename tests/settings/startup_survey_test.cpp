/*
 * Feeds made-up device findings to deriveStartupSurvey and checks the lists, counts and defaults
 * that come out. The survey depends on the findings alone, so most tests need no model; the serial
 * list is also read through a SettingsModel, because the names come from there and the paths from
 * the survey it holds. An empty list still gets one entry to show, so counts, not list sizes, tell
 * whether a device exists.
 */
#include "settings/settings_model.h"
#include "settings/settings_support.h"
#include "settings/startup_survey.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

using Strings = std::vector<std::string>;

TEST(StartupSurveyTest, waveDevices_listAtMostNineAfterDefault) {
    // More devices than the list can take: twelve found, nine listed.
    DeviceFindings findings = test::machineWith(12, 0, false);
    const StartupSurvey survey = deriveStartupSurvey(findings);
    ASSERT_EQ(survey.dsnd_entries.size(), 10u);
    EXPECT_EQ(survey.dsnd_entries[0], "(Default)");
    EXPECT_EQ(survey.dsnd_entries[1], " 1:wave0");
    EXPECT_EQ(survey.dsnd_entries[9], " 9:wave8");
    // The tenth device found ends the enumeration unlisted.
    EXPECT_EQ(survey.DSndCount, 10u);
    // Device names share the index of the entries, with the default at 0, so the ninth device,
    // wave8, is at 9 in both.
    EXPECT_EQ(survey.wave_device_names[9], "wave8");
}

TEST(StartupSurveyTest, waveDevices_noneFoundOrEnumerationFailed_giveTheNoDeviceEntry) {
    DeviceFindings failed = test::machineWith(3, 0, false);
    // The three devices stay in the findings, so this shows that the failure flag outweighs them.
    failed.wave_enumeration_failed = true;
    for (const DeviceFindings& findings : {test::machineWith(0, 0, false), failed}) {
        const StartupSurvey survey = deriveStartupSurvey(findings);
        EXPECT_EQ(survey.DSndCount, 0u);
        EXPECT_EQ(survey.dsnd_entries, Strings{"（デバイス未検出）"});
    }
}

TEST(StartupSurveyTest, midiAndJoystickLists_numberEntriesByDeviceId) {
    DeviceFindings findings = test::machineWith(0, 2, false);
    // The middle joystick is marked unusable. It is left out, but the others keep their ids: "Pad
    // C" is the second entry and still reads 2, so entry index and device id differ.
    findings.joysticks = {{0, "Pad A", true}, {1, "Broken", false}, {2, "Pad C", true}};
    const StartupSurvey survey = deriveStartupSurvey(findings);
    EXPECT_EQ(survey.MidiCount, 2u);
    EXPECT_EQ(survey.midi_entries, (Strings{" 0:synth0", " 1:synth1"}));
    EXPECT_EQ(survey.JoyCount, 2);
    EXPECT_EQ(survey.joy_entries, (Strings{" 0:Pad A", " 2:Pad C"}));

    const StartupSurvey none = deriveStartupSurvey(test::machineWith(0, 0, false));
    EXPECT_EQ(none.midi_entries, Strings{"（デバイス未検出）"});
    EXPECT_EQ(none.joy_entries, Strings{"（デバイス未検出）"});
    EXPECT_EQ(none.JoyCount, 0);
}

TEST(StartupSurveyTest, serialList_isTheSerialLayersInItsOrder_withTheDevicesToOpen) {
    test::RecordingSink sink;
    DeviceFindings findings = test::machineWith(0, 0, false);
    findings.serial_ports.push_back({"/dev/ttyUSB0", "/dev/ttyUSB0"});
    SettingsModel model(deriveStartupSurvey(findings), sink);
    const Strings names = model.entries(SettingId::RSDev);
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[0], "COM1");
    EXPECT_EQ(names[7], "COM8");
    EXPECT_EQ(names[8], "/dev/ttyUSB0");
    // Index 2 is the entry shown as COM3; names and paths share one order, so a chosen index leads
    // directly to the device to open.
    EXPECT_EQ(model.survey().serial_ports[2].path, "/dev/ttyS2");
    EXPECT_EQ(model.survey().serial_ports[8].path, "/dev/ttyUSB0");

    // A survey that found no port still gives the list an entry, and it opens nothing.
    findings.serial_ports.clear();
    SettingsModel none(deriveStartupSurvey(findings), sink);
    EXPECT_EQ(none.entries(SettingId::RSDev), Strings{"（デバイス未検出）"});
    EXPECT_EQ(none.survey().serial_ports[0].path, "");
    EXPECT_EQ(none.value(SettingId::RSDev), 0);
}

struct MidiDefaultCase {
    std::vector<MidiDeviceKind> kinds;
    // An index into kinds, which is also the device's index in the findings.
    int expected;
};

class DefMidiDevTest : public testing::TestWithParam<MidiDefaultCase> {};

TEST_P(DefMidiDevTest, prefersTheFirstFmSynth_elseTheLastInternalDevice_elseZero) {
    DeviceFindings findings = test::machineWith(0, 0, false);
    for (MidiDeviceKind kind : GetParam().kinds)
        findings.midi_devices.push_back({"dev", kind});
    EXPECT_EQ(deriveStartupSurvey(findings).DefMidiDev, GetParam().expected);
}

using K = MidiDeviceKind;
// In the first row the FM synth at index 2 wins although another synth follows at 3. In the second
// there is none, so the walk ends on the last device that is not an external port, again 2. Two FM
// synths give 0, the first of them, and external ports alone also give 0.
INSTANTIATE_TEST_SUITE_P(
    Walks, DefMidiDevTest,
    testing::Values(MidiDefaultCase{{K::ExternalPort, K::SoftwareSynth, K::FmSynth, K::OtherSynth},
                                    2},
                    MidiDefaultCase{{K::ExternalPort, K::SoftwareSynth, K::OtherSynth}, 2},
                    MidiDefaultCase{{K::ExternalPort, K::ExternalPort}, 0},
                    MidiDefaultCase{{K::FmSynth, K::FmSynth}, 0},
                    MidiDefaultCase{{K::SoftwareSynth, K::ExternalPort}, 0},
                    MidiDefaultCase{{}, 0}));

TEST(StartupSurveyTest, usableSpeaker_makesBeepTheDefaultOutput_withTheMachineType) {
    const StartupSurvey pc98 = deriveStartupSurvey(test::machineWith(0, 1, true, 2));
    EXPECT_TRUE(pc98.BeepEnable);
    EXPECT_EQ(pc98.DefSndSel, 1);
    EXPECT_EQ(pc98.DefBeepMod, 2);

    // The same machine type 2 without a usable speaker: the type is dropped to 0 and MIDI becomes
    // the default output.
    const StartupSurvey noSpeaker = deriveStartupSurvey(test::machineWith(0, 1, false, 2));
    EXPECT_FALSE(noSpeaker.BeepEnable);
    EXPECT_EQ(noSpeaker.DefSndSel, 2);
    EXPECT_EQ(noSpeaker.DefBeepMod, 0);
    EXPECT_EQ(noSpeaker.os_label, "OS Type: Linux 6.1");
    EXPECT_EQ(noSpeaker.ExeDir, "/opt/tavy/");
}

} // namespace
} // namespace tavy
