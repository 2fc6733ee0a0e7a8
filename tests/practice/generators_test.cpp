#include "practice/generators.h"

#include "platform/cp932_single_byte.h"
#include "practice/char_sets.h"
#include "practice/fake_practice_support.h"
#include "practice/practice_runs.h"
#include "common/temp_dir_support.h"

#include <gtest/gtest.h>

#include <string>

namespace tavy {
namespace {

using test::FakePractice;

// The preambles cost 72 units with the fake's charges: H R H R and B T (or ﾎ ﾚ) at 10, three
// spaces at 4, the brackets nothing.
constexpr int kPreambleUnits = 72;
const std::string kLatinPreamble = "HR HR [BT] ";
const std::string kWabunPreamble = "HR HR [\xCE\xDA] "; // [ﾎﾚ]
const std::string kLatinEnding = "[AR]\n";
const std::string kWabunEnding = "[\xD7\xC0]\n"; // [ﾗﾀ]

std::string shown(std::string_view bytes) {
    std::string text;
    for (char c : bytes)
        text += singleByteText(static_cast<std::uint8_t>(c));
    return text;
}

// --- Character sets

TEST(CharSets, holdTheirCharactersInOrder) {
    EXPECT_EQ(shown(KanaIroha), "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼﾋﾓｾｽﾝﾞﾟ");
    EXPECT_EQ(shown(KanaIrohaWiWe), "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽﾝﾞﾟ");
    EXPECT_EQ(shown(KanaSymbols), "ｰ､｣()");
    EXPECT_EQ(shown(DakutenBases), "ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ");
    EXPECT_EQ(shown(HandakutenBases), "ﾊﾋﾌﾍﾎ");
    EXPECT_EQ(LatinSymbols, ".,:?'-()/\"@");
    EXPECT_EQ(Digits, "1234567890");
    EXPECT_EQ(LatinLetters, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

struct CharSetCase {
    bool wabun, wi_we, symbols, digits;
    std::string expected;
};

class BuildCharSet : public testing::TestWithParam<CharSetCase> {};

TEST_P(BuildCharSet, appendsTheChosenSetsInOrder) {
    const CharSetCase& c = GetParam();
    EXPECT_EQ(buildCharSet(c.wabun, c.wi_we, c.symbols, c.digits), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, BuildCharSet,
    testing::Values(
        CharSetCase{false, false, false, false, std::string(LatinLetters)},
        CharSetCase{false, true, false, false, std::string(LatinLetters)}, // ヰヱ is Wabun only
        CharSetCase{false, false, true, true,
                    std::string(LatinLetters) + std::string(LatinSymbols) + std::string(Digits)},
        CharSetCase{true, false, false, false, std::string(KanaIroha)},
        CharSetCase{true, true, false, false, std::string(KanaIrohaWiWe)},
        CharSetCase{true, true, true, true,
                    std::string(KanaIrohaWiWe) + std::string(KanaSymbols) + std::string(Digits)},
        CharSetCase{true, false, false, true, std::string(KanaIroha) + std::string(Digits)}));

// --- Ear training

TEST(EarTraining, sendsTheWholeSetInOrderThenANewLine) {
    FakePractice practice;
    practice.char_set = buildCharSet(false, false, false, true);
    runEarTraining(practice);
    EXPECT_EQ(practice.sent, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890\n");
    ASSERT_EQ(practice.status.size(), 1u);
    EXPECT_EQ(practice.status[0], (std::pair<int, std::string>{0, "耳慣らし受信練習"}));
}

// --- Random code groups

TEST(RandomGroups, groupsOfFive_framedByPreambleAndEnding_untilTheBudgetIsSpent) {
    FakePractice practice;
    practice.speed_cpm = 20; // 200 units: 128 after the preamble, 54 a group of five and a space
    practice.random_values = {0, 1, 2, 0, 1, 2, 2, 2, 2, 2, 1, 0, 1, 0, 1};
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kLatinPreamble + "ABCAB CCCCC BABAB " + kLatinEnding);
    EXPECT_EQ(practice.status[0], (std::pair<int, std::string>{0, "乱数受信練習"}));
}

TEST(RandomGroups, aBudgetSmallerThanThePreamble_sendsTheEndingRightAfterIt) {
    FakePractice practice;
    practice.speed_cpm = 5; // 50 units < 72
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kLatinPreamble + kLatinEnding);
}

TEST(RandomGroups, theLastGroupIsCompleted_evenPastTheBudget) {
    FakePractice practice;
    practice.speed_cpm = 8; // 80 units: 8 left after the preamble, one group of five
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kLatinPreamble + "AAAAA " + kLatinEnding);
}

TEST(RandomGroups, randomSize_drawsEverySizeFromMinToCount) {
    FakePractice practice;
    practice.speed_cpm = 12; // 48 units after the preamble
    practice.settings[SettingId::RndRandom] = 1;
    // Group 1: size 2 + 1, characters A B C (34 units). Group 2: size 2 + 0, characters C C.
    practice.random_values = {1, 0, 1, 2, 0, 2, 2};
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kLatinPreamble + "ABC CC " + kLatinEnding);
}

TEST(RandomGroups, randomSizeWithMinEqualToCount_keepsTheCountAndDrawsNoSize) {
    FakePractice practice;
    practice.speed_cpm = 8;
    practice.settings[SettingId::RndRandom] = 1;
    practice.settings[SettingId::RndCntMin] = 5;
    practice.random_values = {1, 1, 1, 1, 1};
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kLatinPreamble + "BBBBB " + kLatinEnding);
}

TEST(RandomGroups, sizeZero_sendsSingleCharactersWithoutSeparators) {
    FakePractice practice;
    practice.speed_cpm = 10; // 28 units after the preamble: three characters
    practice.settings[SettingId::RndCount] = 0;
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kLatinPreamble + "AAA" + kLatinEnding);
}

TEST(RandomGroups, latinIgnoresTheWabunSeparator) {
    FakePractice practice;
    practice.speed_cpm = 8;
    practice.settings[SettingId::RndSeparator] = 0;
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kLatinPreamble + "AAAAA " + kLatinEnding);
}

TEST(RandomGroups, wabunWithoutSeparator_runsTheKanaTogether) {
    FakePractice practice;
    practice.startInWabun();
    practice.char_set = "\xB1\xB2"; // ｱｲ
    practice.speed_cpm = 10;
    practice.settings[SettingId::RndSeparator] = 0;
    practice.random_values = {0, 1, 0};
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kWabunPreamble + "\xB1\xB2\xB1" + kWabunEnding);
}

TEST(RandomGroups, wabunQuestionMarkSeparator_makesLinesOfSixty_withVoicingBasesInFront) {
    FakePractice practice;
    practice.startInWabun();
    practice.char_set = "\xB1\xDE"; // ｱﾞ
    practice.speed_cpm = 8;         // 8 units after the preamble: one line
    practice.settings[SettingId::RndSeparator] = 2;
    practice.random_values = {1, 5}; // ﾞ first, on the sixth dakuten base ｻ; then ｱ
    runRandomGroups(practice);
    const std::string line = "\xBB\xDE" + std::string(59, '\xB1');
    EXPECT_EQ(practice.sent, kWabunPreamble + line + "?\n" + kWabunEnding);
}

TEST(RandomGroups, aDrawnHandakuten_getsItsBaseInFront) {
    FakePractice practice;
    practice.startInWabun();
    practice.char_set = "\xDF"; // ﾟ
    practice.speed_cpm = 8;
    practice.settings[SettingId::RndCount] = 2;
    practice.random_values = {0, 4, 0, 0};
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kWabunPreamble + "\xCE\xDF\xCA\xDF " + kWabunEnding); // ﾎﾟﾊﾟ
}

TEST(RandomGroups, wiAndWe_areSentAsTheirBytes) {
    FakePractice practice;
    practice.startInWabun();
    practice.char_set = std::string(KanaIrohaWiWe);
    practice.speed_cpm = 8;
    practice.settings[SettingId::RndCount] = 2;
    practice.random_values = {24, 42}; // the places of ヰ and ヱ
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kWabunPreamble + "\x60\x7E " + kWabunEnding);
}

TEST(RandomGroups, aStopEndsTheRunBetweenGroups) {
    FakePractice practice;
    practice.speed_cpm = 500;
    practice.stop_after_chars = static_cast<int>(kLatinPreamble.size()) + 3;
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kLatinPreamble + "AAA");
    EXPECT_FALSE(practice.loop_cleared);
}

TEST(RandomGroups, aSetWithoutSoundingCharacters_endsWithAMessage_insteadOfLoopingForever) {
    FakePractice practice;
    practice.char_set = "abc"; // lower case has no code
    practice.speed_cpm = 500;
    practice.settings[SettingId::RndCount] = 0;
    practice.random_values = {0, 1, 2};
    runRandomGroups(practice);
    EXPECT_EQ(practice.messages, (std::vector<std::string>{std::string(kNothingToSend)}));
    EXPECT_TRUE(practice.loop_cleared);
    EXPECT_LE(practice.send_calls, 100);
}

TEST(RandomGroups, aSetWithOneSoundingCharacter_runsToTheEnd) {
    FakePractice practice;
    practice.char_set = "abcdefgX";
    practice.speed_cpm = 20;
    practice.settings[SettingId::RndCount] = 0;
    for (int n = 0; n < 400; ++n)
        practice.random_values.push_back(n % 8);
    runRandomGroups(practice);
    EXPECT_TRUE(practice.messages.empty());
    EXPECT_EQ(practice.units_sent, kPreambleUnits + 130 + 20); // 13 X, then [AR]
}

// --- Keyboard input

TEST(KeyboardInput, mapsKeysThroughTheColumnsOfTheCurrentAlphabet) {
    FakePractice practice;
    practice.stop_after_sleep_ms = 100;
    practice.texts[SettingId::KbdMem1] = "CQ";
    practice.texts[SettingId::KbdMem10] = "73";
    practice.keys = {0x7A,                     // F11: nothing
                     0x41,                     // A
                     0x15,  0x41,              // Kana, then A: ﾁ
                     0x132,                    // Shift+2 in Wabun: ﾌ
                     0x12,  0x132,             // Alt, then Shift+2 in Latin: '"'
                     0x0D,                     // Enter
                     0x21,  0x53,  0x4B, 0x22, // Page Up, S, K, Page Down: [SK]
                     0x70,  0x79,              // F1, F10: memories 1 and 10
                     0x1C0};                   // Shift+@ in Latin: @
    runKeyboardInput(practice);
    EXPECT_EQ(practice.sent, "A\\\xC1\xCC^\"\r[SK]CQ73@");
    EXPECT_EQ(practice.status[0], (std::pair<int, std::string>{0, "キーボード入力受信練習"}));
    EXPECT_TRUE(practice.stopped);
}

TEST(KeyboardInput, homeAndF12_playTheDataFileWithoutFolderResolution) {
    test::TempDir dir;
    FakePractice practice;
    practice.stop_after_sleep_ms = 100;
    practice.texts[SettingId::DataFile] = dir.write("KEY.TVY", "ab\n");
    practice.texts[SettingId::DataDir] = "/nowhere/";
    practice.keys = {0x24, 0x7B};
    runKeyboardInput(practice);
    EXPECT_EQ(practice.sent, "AB\n\nAB\n\n");
    EXPECT_TRUE(practice.messages.empty());
}

TEST(KeyboardInput, waitsOnTheClockWhileNoKeyArrives) {
    FakePractice practice;
    practice.stop_after_sleep_ms = 500;
    runKeyboardInput(practice);
    EXPECT_EQ(practice.slept_ms, 500); // ten sleeps of 50 ms, then the stop
    EXPECT_TRUE(practice.sent.empty());
}

// --- Repeat and speed test

TEST(Repeat, playsTheTextLines_skippingSemicolonLines) {
    FakePractice practice;
    practice.text.replaceAll({";***Start***", "CQ DE JA1ABC", "", ";***Complete***"});
    PlayRepeat(practice);
    EXPECT_EQ(practice.sent, "CQ DE JA1ABC\n\n");
    EXPECT_EQ(practice.status[0], (std::pair<int, std::string>{0, "受信練習リピート"}));
}

TEST(Repeat, ofStartTextAndComplete_playsOnlyTheTextLineAndOneLineFeed) {
    FakePractice practice;
    practice.text.replaceAll({";***Start***", "ABC", ";***Complete***"});
    PlayRepeat(practice);
    EXPECT_EQ(practice.sent, "ABC\n");
}

TEST(SpeedTest, sendsParisBetweenTheMarks_andClearsTheLoop) {
    FakePractice practice;
    runSpeedTest(practice);
    EXPECT_EQ(practice.transcript, "{MarkStart}PARIS {MarkEnd}\n");
    EXPECT_TRUE(practice.loop_cleared);
}

// --- One pass by mode number

TEST(RunPracticePass, dispatchesEveryModeToItsRun) {
    const std::vector<std::pair<int, std::string>> titles = {{-1, "受信練習リピート"},
                                                             {0, "耳慣らし受信練習"},
                                                             {1, "乱数受信練習"},
                                                             {6, "乱数受信練習"}};
    for (const auto& [mode, title] : titles) {
        FakePractice practice;
        runPracticePass(mode, practice);
        ASSERT_FALSE(practice.status.empty()) << mode;
        EXPECT_EQ(practice.status[0].second, title) << mode;
    }
    for (int mode : {-2, 8, 99}) {
        FakePractice practice;
        runPracticePass(mode, practice);
        EXPECT_EQ(practice.transcript, "{MarkStart}PARIS {MarkEnd}\n") << mode;
    }
}

} // namespace
} // namespace tavy
