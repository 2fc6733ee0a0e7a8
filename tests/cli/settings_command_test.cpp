/*
 * Checks what the settings command prints, line by line, and the rule that finds the program's
 * folder. A settings test runs the command on a fresh folder with a fixed survey, or through the
 * command line, and parse turns the output into name and value pairs in printed order. namesOf
 * then serves to compare the order of the lines, and valueOf to look at single settings. The
 * survey has to be filled in before the command runs, because the counts, the default folder and
 * the corrected device numbers in the output follow from it.
 */
#include "cli/cli_run_support.h"
#include "cli/settings_command.h"
#include "platform/device_survey.h"
#include "platform/exe_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace tavy {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::pair<std::string, std::string>>;

// Replaces the search for real devices: survey hands back whatever the test has put into findings,
// so the expected output does not depend on the machine running the test.
class FixedSurvey final : public DeviceSurvey {
public:
    DeviceFindings findings;
    DeviceFindings survey() override { return findings; }
};

// Keeps the printed order and any repeated lines, so comparing the result also catches a line that
// moved or appeared twice. A heading becomes a pair with an empty value, the same shape as a
// setting with nothing after its equals sign.
Lines parse(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('[')) { // a section's heading
            lines.emplace_back(line, "");
            continue;
        }
        // Only the first equals sign separates, so a value may contain others. Spaces at the end
        // of a value are kept, which the KbdMem texts need.
        const auto equals = line.find('=');
        // This check is not fatal: a line without an equals sign fails the test, but parsing goes
        // on. npos + 1 wraps to 0, so the whole line then becomes both name and value.
        EXPECT_NE(equals, std::string::npos) << line;
        lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return lines;
}

// Takes the first pair with this name. A missing name fails the test without stopping it and
// yields an empty string, so the caller's comparison can fail as well.
std::string valueOf(const Lines& lines, const std::string& name) {
    for (const auto& [key, value] : lines) {
        if (key == name) return value;
    }
    ADD_FAILURE() << name << " not printed";
    return {};
}

std::vector<std::string> namesOf(const Lines& lines) {
    std::vector<std::string> names;
    for (const auto& line : lines)
        names.push_back(line.first);
    return names;
}

// The survey gives the first eight names, DSndCount to ExeDir, then come the forty settings SndSel
// to KbdMem10, the [EXT] heading and the settings under it. The survey thus fills indexes 0 to 7,
// and a line printed straight after it has index 8. A newly printed setting needs its name here
// and its default in the list of the first test.
const std::vector<std::string> kPrintedNames = {
    "DSndCount",      "MidiCount", "JoyCount",     "BeepEnable",  "DefSndSel",   "DefMidiDev",
    "DefBeepMod",     "ExeDir",    "SndSel",       "DSndDev",     "DSndWave",    "MidiDev",
    "JoyDev",         "RSDev",     "SendAutoCR",   "BeepMod",     "KIMode",      "DKMode",
    "DispMod",        "ToneSpd",   "ToneNo",       "RndTime",     "CrTime",      "RndCount",
    "RndCntMin",      "RndRandom", "RndSeparator", "ToneKey",     "ToneVol",     "ToneEco",
    "CM_Mode",        "KeepMod",   "KeepWindow",   "DataDir",     "FonName",     "FonSize",
    "FonBold",        "FonItalic", "KbdMem1",      "KbdMem2",     "KbdMem3",     "KbdMem4",
    "KbdMem5",        "KbdMem6",   "KbdMem7",      "KbdMem8",     "KbdMem9",     "KbdMem10",
    "[EXT]",          "ToneEdge",  "EffSpd",       "SpacingMode", "NoiseMode",   "NoiseSnr",
    "QsbDepth",       "QsbPeriod", "QrmLevel",     "QrmOffset",   "QrmSpeed",    "DriftHz",
    "DriftPeriod",    "CopyBox",   "Lesson",       "LessonOrder", "LessonChars", "SendDecoder",
    "InstantSideTone"};

// A machine with an audio device, the built-in synthesizer and no usable speaker.
FixedSurvey ordinaryMachine() {
    FixedSurvey survey;
    survey.findings.os_name = "Linux 6.1";
    // One wave device, one MIDI device and no joystick entry lead to the counts 1, 1 and 0 in the
    // expected output.
    survey.findings.wave_devices = {"HDA Intel PCH"};
    survey.findings.midi_devices = {{"Built-in GM synth", MidiDeviceKind::SoftwareSynth}};
    // The expected DataDir is this text followed by DATA/, so it has to end with a slash.
    survey.findings.exe_dir = "/usr/share/tavy/";
    return survey;
}

TEST(SettingsCommandTest, emptyFolder_printsTheSurveyThenTheFortyDefaults_thenTheExtensions) {
    test::TempDir config;
    FixedSurvey survey = ordinaryMachine();
    std::ostringstream out, err;
    ASSERT_EQ(runSettingsCommand({config.path()}, survey, out, err), 0);
    const Lines lines = parse(out.str());
    // Comparing the names on their own first reports a missing or moved line without the values
    // around it.
    EXPECT_EQ(namesOf(lines), kPrintedNames);
    const Lines expected = {{"DSndCount", "1"},
                            {"MidiCount", "1"},
                            {"JoyCount", "0"},
                            {"BeepEnable", "0"},
                            {"DefSndSel", "2"},
                            {"DefMidiDev", "0"},
                            {"DefBeepMod", "0"},
                            {"ExeDir", "/usr/share/tavy/"},
                            {"SndSel", "2"},
                            {"DSndDev", "0"},
                            {"DSndWave", "0"},
                            {"MidiDev", "0"},
                            {"JoyDev", "0"},
                            {"RSDev", "0"},
                            {"SendAutoCR", "1"},
                            {"BeepMod", "0"},
                            {"KIMode", "0"},
                            {"DKMode", "0"},
                            {"DispMod", "0"},
                            {"ToneSpd", "50"},
                            {"ToneNo", "81"},
                            {"RndTime", "2"},
                            {"CrTime", "1"},
                            {"RndCount", "5"},
                            {"RndCntMin", "2"},
                            {"RndRandom", "0"},
                            {"RndSeparator", "0"},
                            {"ToneKey", "81"},
                            {"ToneVol", "100"},
                            {"ToneEco", "0"},
                            {"CM_Mode", "1"},
                            {"KeepMod", "0"},
                            {"KeepWindow", "0"},
                            {"DataDir", "/usr/share/tavy/DATA/"},
                            {"FonName", "ＭＳ ゴシック"},
                            {"FonSize", "11"},
                            {"FonBold", "0"},
                            {"FonItalic", "0"},
                            {"KbdMem1", "HR HR [BT] "},
                            {"KbdMem2", "[AR]#"},
                            {"KbdMem3", "HR HR [ﾎﾚ] "},
                            {"KbdMem4", "[ﾗﾀ]#"},
                            {"KbdMem5", "CQ CQ CQ "},
                            {"KbdMem6", "DE ?????? "},
                            {"KbdMem7", ""},
                            {"KbdMem8", ""},
                            {"KbdMem9", ""},
                            {"KbdMem10", ""},
                            {"[EXT]", ""},
                            {"ToneEdge", "0"},
                            {"EffSpd", "0"},
                            {"SpacingMode", "0"},
                            {"NoiseMode", "0"},
                            {"NoiseSnr", "10"},
                            {"QsbDepth", "0"},
                            {"QsbPeriod", "10"},
                            {"QrmLevel", "0"},
                            {"QrmOffset", "300"},
                            {"QrmSpeed", "100"},
                            {"DriftHz", "0"},
                            {"DriftPeriod", "60"},

                            {"CopyBox", "0"},
                            {"Lesson", "0"},
                            {"LessonOrder", "0"},
                            {"LessonChars", ""},
                            {"SendDecoder", "0"},
                            {"InstantSideTone", "0"}};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(err.str().empty());
    EXPECT_TRUE(fs::is_empty(config.path())); // tavy-cli never saves
}

// The stored values fare differently on loading: ToneSpd and the KbdMem3 text are kept, the sound
// and device choices are corrected to fit the survey, and RndCntMin and DataDir are changed
// without regard to devices.
TEST(SettingsCommandTest, storedFile_printsItsValuesAfterTheCorrections_andTheMessagesWhereShown) {
    test::TempDir config;
    fs::create_directories(config.path() / "TESSIL");
    // The [MODE] section must add no line to the output, or the exact line count checked below
    // would not hold.
    config.write("TESSIL/TAVY.conf", "[ENV]\nSndSel=1\nBeepMod=2\nToneSpd=120\nJoyDev=4\n"
                                     "MidiDev=9\nRndCntMin=7\nDataDir=DATA/\n"
                                     "KbdMem3=HR HR [ﾎﾚ] ＱＲＬ\n[MODE]\nRMode=3\n");
    FixedSurvey survey = ordinaryMachine();
    std::ostringstream out, err;
    ASSERT_EQ(runSettingsCommand({config.path()}, survey, out, err), 0);
    const Lines lines = parse(out.str());
    // The message is printed when loading shows it: after the survey, before the settings.
    ASSERT_EQ(lines.size(), kPrintedNames.size() + 1);
    // The size check above has to be fatal, since this index could lie past the end of a shorter
    // output.
    EXPECT_EQ(
        lines[8],
        (std::pair<std::string, std::string>{
            "message", "LinuxでBEEP音を使うにはPCスピーカー（pcspkr）を操作する権限が必要です。"}));
    EXPECT_EQ(valueOf(lines, "SndSel"), "2"); // BEEP without a usable speaker becomes MIDI
    EXPECT_EQ(valueOf(lines, "BeepMod"), "0");
    EXPECT_EQ(valueOf(lines, "ToneSpd"), "120");
    EXPECT_EQ(valueOf(lines, "JoyDev"), "0");   // no joystick: the no-device entry
    EXPECT_EQ(valueOf(lines, "MidiDev"), "-1"); // past the list's end: no entry chosen
    // The stored 7 is not kept; 2 is also the default.
    EXPECT_EQ(valueOf(lines, "RndCntMin"), "2");
    // The stored DATA/ is relative and is printed with the surveyed program folder in front.
    EXPECT_EQ(valueOf(lines, "DataDir"), "/usr/share/tavy/DATA/");
    EXPECT_EQ(valueOf(lines, "KbdMem3"), "HR HR [ﾎﾚ] ＱＲＬ");
}

// No survey is handed in here, so the device lines are left unchecked and the folder is compared
// with what ExeDir gives in this process. The last two checks expect the defaults, so the run must
// not pick up stored settings with other values.
TEST(SettingsCommandTest, throughTheCommandLine_printsThisProgramsDataFolder) {
    const test::CliRun run = test::runTavyCli({"settings"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Lines lines = parse(run.out);
    const std::string exe_dir = valueOf(lines, "ExeDir");
    EXPECT_EQ(exe_dir, ExeDir());
    EXPECT_EQ(valueOf(lines, "DataDir"), exe_dir + "DATA/");
    EXPECT_EQ(valueOf(lines, "ToneSpd"), "50");
    EXPECT_EQ(valueOf(lines, "KeepMod"), "0");
}

// Only folders are created, no program file: the path and the presence of DATA decide the result.
// build/bin/tavy has DATA beside it and gives build/bin/, while usr/bin/tavy has none and gives
// usr/share/tavy/, which does not even exist here.
TEST(ExeDirTest, isTheProgramsFolderWhenDataLiesBesideIt_elseShareTavy) {
    test::TempDir root;
    fs::create_directories(root.path() / "build/bin/DATA");
    fs::create_directories(root.path() / "usr/bin");
    EXPECT_EQ(exeDirFor(root.path() / "build/bin/tavy"),
              (root.path() / "build/bin").string() + "/");
    EXPECT_EQ(exeDirFor(root.path() / "usr/bin/tavy"),
              (root.path() / "usr/share/tavy").string() + "/");
}

TEST(ExeDirTest, ofThisProgram_endsWithTheSeparator_andHoldsData) {
    const std::string dir = ExeDir();
    // Fatal, because calling back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    if (const char* bin = std::getenv("TAVY_BIN_DIR")) {
        // Canonical paths make two spellings of one folder equal, whether they differ by links or
        // dot segments. The call throws if either folder does not exist.
        EXPECT_EQ(fs::canonical(dir), fs::canonical(bin));
    }
}

} // namespace
} // namespace tavy
