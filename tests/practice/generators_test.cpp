/*
 * Calls the character set builder and the text generators directly and pins the exact bytes they
 * send. A test fills a fake practice with a set, a speed, settings, keys and draws, calls one run
 * and then reads the log. The random runs share one pattern: a preamble, groups until the budget
 * of units is spent, and an ending. Because the fake's charges are fixed, the expected text can be
 * counted out by hand. Runs without a natural end are ended by a stop limit or must give up with a
 * message.
 */
#include "practice/generators.h"

#include "common/temp_dir_support.h"
#include "platform/cp932_single_byte.h"
#include "practice/char_sets.h"
#include "practice/fake_practice_support.h"
#include "practice/practice_runs.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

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

// Turns the bytes into readable text one at a time, so that a failed comparison shows kana. The
// cast matters because char may be signed and the kana bytes lie above 0x7F.
std::string shown(std::string_view bytes) {
    std::string text;
    for (char c : bytes)
        text += singleByteText(static_cast<std::uint8_t>(c));
    return text;
}

// --- Character sets

TEST(CharSets, holdTheirCharactersInOrder) {
    EXPECT_EQ(shown(KanaIroha), "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼﾋﾓｾｽﾝﾞﾟ");
    // The order is part of the contract, because a draw is an index into the set: in this one 24
    // picks ヰ and 42 picks ヱ.
    EXPECT_EQ(shown(KanaIrohaWiWe), "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽﾝﾞﾟ");
    EXPECT_EQ(shown(KanaSymbols), "ｰ､｣()");
    // The base for a drawn dakuten is picked by index as well: 0 gives ｶ and 5 gives ｻ.
    EXPECT_EQ(shown(DakutenBases), "ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ");
    EXPECT_EQ(shown(HandakutenBases), "ﾊﾋﾌﾍﾎ");
    EXPECT_EQ(LatinSymbols, ".,:?'-()/\"@");
    EXPECT_EQ(Digits, "1234567890");
    EXPECT_EQ(LatinLetters, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// One choice of the four switches and the set it must build. The switches stand in the order of
// buildCharSet's arguments.
struct CharSetCase {
    bool wabun, wi_we, symbols, digits;
    std::string expected;
};

class BuildCharSet : public testing::TestWithParam<CharSetCase> {};

TEST_P(BuildCharSet, appendsTheChosenSetsInOrder) {
    const CharSetCase& c = GetParam();
    EXPECT_EQ(buildCharSet(c.wabun, c.wi_we, c.symbols, c.digits), c.expected);
}

// Wabun replaces the Latin letters instead of adding to them, and the symbols come before the
// digits in both alphabets.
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
    // Letters and digits without symbols: 26 + 10 characters, sent with no preamble and no spaces
    // between them.
    practice.char_set = buildCharSet(false, false, false, true);
    runEarTraining(practice);
    EXPECT_EQ(practice.sent, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890\n");
    ASSERT_EQ(practice.status.size(), 1u);
    EXPECT_EQ(practice.status[0], (std::pair<int, std::string>{0, "耳慣らし受信練習"}));
}

// --- Random code groups

// A run is charged by the fake in units, against a budget of RndTime minutes at the speed (one
// minute here): groups are sent until the budget is spent, and the last one is completed.
struct GroupsRow {
    const char* what;
    bool wabun;
    std::string char_set;
    int speed_cpm;
    // These overwrite the fake's defaults, so a row names only what differs from one minute,
    // groups of five, a minimum of two, a fixed size and separator 1.
    std::map<SettingId, int> settings;
    std::vector<int> random_values; // the draws in order; 0 once they run out
    std::string groups;             // what is sent between the preamble and the ending
};

TEST(RandomGroups, sendGroupsBetweenPreambleAndEnding_untilTheBudgetIsSpent) {
    using S = SettingId;
    // The units left for groups are 10 times the speed less 72. In the random size row 48 are
    // left: draw 1 gives size 3, and 0, 1, 2 send ABC and a space for 34 units; draw 0 gives size
    // 2, and CC with its space costs 24, which passes the end. In the '?' row draw 1 picks the
    // dakuten and draw 5 its base. The pair counts as one of the sixty, so 59 kana follow.
    const GroupsRow rows[] = {
        {"groups of five: 200 units, 128 after the preamble, 54 a group and its space",
         false,
         "ABC",
         20,
         {},
         {0, 1, 2, 0, 1, 2, 2, 2, 2, 2, 1, 0, 1, 0, 1},
         "ABCAB CCCCC BABAB "},
        {"a budget smaller than the preamble: the ending right after it",
         false,
         "ABC",
         5,
         {},
         {},
         ""},
        {"the last group is completed past the budget (8 units left)",
         false,
         "ABC",
         8,
         {},
         {},
         "AAAAA "},
        {"random size: 2 + a drawn 0-3, then the characters",
         false,
         "ABC",
         12,
         {{S::RndRandom, 1}},
         {1, 0, 1, 2, 0, 2, 2},
         "ABC CC "},
        {"random size with the minimum at the count draws no size",
         false,
         "ABC",
         8,
         {{S::RndRandom, 1}, {S::RndCntMin, 5}},
         {1, 1, 1, 1, 1},
         "BBBBB "},
        {"size zero: single characters without separators",
         false,
         "ABC",
         10,
         {{S::RndCount, 0}},
         {},
         "AAA"},
        {"Latin ignores the Wabun separator",
         false,
         "ABC",
         8,
         {{S::RndSeparator, 0}},
         {},
         "AAAAA "},
        {"Wabun without separator runs the kana together",
         true,
         "\xB1\xB2",
         10,
         {{S::RndSeparator, 0}},
         {0, 1, 0},
         "\xB1\xB2\xB1"},
        {"Wabun '?' separator: lines of sixty, a dakuten after its drawn base (the sixth, ｻ)",
         true,
         "\xB1\xDE",
         8,
         {{S::RndSeparator, 2}},
         {1, 5},
         "\xBB\xDE" + std::string(59, '\xB1') + "?\n"},
        {"a drawn handakuten gets its base in front (ﾎﾟﾊﾟ)",
         true,
         "\xDF",
         8,
         {{S::RndCount, 2}},
         {0, 4, 0, 0},
         "\xCE\xDF\xCA\xDF "},
        {"ヰ and ヱ are sent as their bytes",
         true,
         std::string(KanaIrohaWiWe),
         8,
         {{S::RndCount, 2}},
         {24, 42},
         "\x60\x7E "},
    };
    for (const GroupsRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A new fake for each row keeps the log, the alphabet and the leftover draws of one row
        // out of the next.
        FakePractice practice;
        if (row.wabun) practice.startInWabun();
        practice.char_set = row.char_set;
        practice.speed_cpm = row.speed_cpm;
        for (const auto& [id, value] : row.settings)
            practice.settings[id] = value;
        practice.random_values.assign(row.random_values.begin(), row.random_values.end());
        runRandomGroups(practice);
        EXPECT_EQ(practice.sent, row.wabun ? kWabunPreamble + row.groups + kWabunEnding
                                           : kLatinPreamble + row.groups + kLatinEnding);
        EXPECT_EQ(practice.status.at(0), (std::pair<int, std::string>{0, "乱数受信練習"}));
    }
}

TEST(RandomGroups, aStopEndsTheRunBetweenGroups) {
    FakePractice practice;
    practice.speed_cpm = 500;
    // The preamble has 11 characters, so the limit of 14 falls on the third A of the first group.
    // Neither the rest of that group nor the ending may follow.
    practice.stop_after_chars = static_cast<int>(kLatinPreamble.size()) + 3;
    runRandomGroups(practice);
    EXPECT_EQ(practice.sent, kLatinPreamble + "AAA");
    EXPECT_FALSE(practice.loop_cleared);
}

TEST(RandomGroups, aSetWithoutSoundingCharacters_endsWithAMessage_insteadOfLoopingForever) {
    FakePractice practice;
    practice.char_set = "abc"; // lower case has no code
    practice.speed_cpm = 500;
    // Size 0 sends no separators. A space costs 4 units and would slowly spend the budget, so the
    // run would end without showing that the set is silent.
    practice.settings[SettingId::RndCount] = 0;
    practice.random_values = {0, 1, 2};
    runRandomGroups(practice);
    EXPECT_EQ(practice.messages, (std::vector<std::string>{std::string(kNothingToSend)}));
    EXPECT_TRUE(practice.loop_cleared);
    // This bound shows that the run gives up after a short row of silent characters. The fake's
    // own safety net would stop it only after a million.
    EXPECT_LE(practice.send_calls, 100);
}

TEST(RandomGroups, aSetWithOneSoundingCharacter_runsToTheEnd) {
    FakePractice practice;
    practice.char_set = "abcdefgX";
    practice.speed_cpm = 20;
    practice.settings[SettingId::RndCount] = 0;
    // X is the last of eight characters, so drawing 0 to 7 in turn puts seven silent ones before
    // each X. Of the 200 units 128 are left after the preamble: twelve X spend 120 and the
    // thirteenth ends the run. That takes 104 of the 400 draws.
    for (int n = 0; n < 400; ++n)
        practice.random_values.push_back(n % 8);
    runRandomGroups(practice);
    EXPECT_TRUE(practice.messages.empty());
    EXPECT_EQ(practice.units_sent, kPreambleUnits + 130 + 20); // 13 X, then [AR]
}

// --- Keyboard input

TEST(KeyboardInput, mapsKeysThroughTheColumnsOfTheCurrentAlphabet) {
    FakePractice practice;
    // The stop that ends this run comes from sleeping: when the queue is empty each wait takes 50
    // ms, so two waits reach the limit.
    practice.stop_after_sleep_ms = 100;
    practice.texts[SettingId::KbdMem1] = "CQ";
    practice.texts[SettingId::KbdMem10] = "73";
    // 0x100 added to a key means Shift, so 0x132 is Shift with 0x32. The keys for Kana and Alt
    // send '\\' and '^', which switch the fake's alphabet; this is why the same 0x132 gives ﾌ the
    // first time and '"' the second.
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
    // The folder does not exist, so putting it before the file's path would make the open fail and
    // leave a message.
    practice.texts[SettingId::DataDir] = "/nowhere/";
    practice.keys = {0x24, 0x7B};
    runKeyboardInput(practice);
    // Each of the two keys plays the whole file: the text in capitals, the file's line feed and
    // the closing one.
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
    // The empty line counts as a line and gives the second line feed, while the semicolon lines
    // leave nothing, not even a line end.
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
    // The word space lies between the marks and so belongs to the measured time. The line feed is
    // sent after the end mark and stays out of it.
    EXPECT_EQ(practice.transcript, "{MarkStart}PARIS {MarkEnd}\n");
    EXPECT_TRUE(practice.loop_cleared);
}

// --- One pass by mode number

TEST(RunPracticePass, dispatchesEveryModeToItsRun) {
    // The status title tells which run was chosen. Modes 1 and 6 share a title because both send
    // random groups, the second from a set taken from the text lines.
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
    // Numbers outside the list, on either side, fall through to the speed test instead of doing
    // nothing.
    for (int mode : {-2, 8, 99}) {
        FakePractice practice;
        runPracticePass(mode, practice);
        EXPECT_EQ(practice.transcript, "{MarkStart}PARIS {MarkEnd}\n") << mode;
    }
}

// --- Lessons

// A practice whose random groups draw from a lesson.
class LessonPractice : public FakePractice {
public:
    // Hands out the address of the member, so a test can fill it after construction. The pointer
    // is good only as long as this object lives.
    const LessonDraw* lessonDraw() const override { return &draw; }
    LessonDraw draw;
};

TEST(RandomGroups, aLesson_drawsOnlyItsCharacters_theHeavierMoreOften) {
    LessonPractice practice;
    practice.char_set = "XYZ"; // the character set gives way to the lesson
    // Characters and weights belong together by position, so the 4.0 is the weight of M.
    practice.draw = {"KMU", {1.0, 4.0, 1.0}};
    practice.speed_cpm = 500; // many groups
    // 20 minutes at 500 give 100,000 units. A group of five with its space costs 54, so about
    // 1,850 groups and over 9,000 characters are sent, enough for the shares to settle within
    // 0.03.
    practice.settings[SettingId::RndTime] = 20;
    practice.settings[SettingId::RndCount] = 5;
    std::mt19937 random(20261215);
    // The mask keeps the values non-negative. A negative one would stay negative under the fake's
    // modulo and be useless as an index.
    for (int n = 0; n < 20000; ++n)
        practice.random_values.push_back(static_cast<int>(random() & 0x7FFFFFFF));
    runRandomGroups(practice);

    // These two must stop the test when they fail, because the lengths passed to substr below
    // count on both parts being there.
    ASSERT_TRUE(practice.sent.starts_with(kLatinPreamble));
    ASSERT_TRUE(practice.sent.ends_with(kLatinEnding));
    const std::string groups = practice.sent.substr(
        kLatinPreamble.size(), practice.sent.size() - kLatinPreamble.size() - kLatinEnding.size());
    std::map<char, int> counts;
    for (char c : groups)
        if (c != ' ') ++counts[c];
    // This has to come before the lookups by letter: operator[] inserts a missing key, which would
    // hide a letter that was never drawn.
    EXPECT_EQ(counts.size(), 3u) << groups;
    const int drawn = counts['K'] + counts['M'] + counts['U'];
    // Guards the divisions below against zero and makes sure the sample is large enough for the
    // tolerance.
    ASSERT_GT(drawn, 3000);
    // M weighs 4 of 6: two thirds of the draws, K and U a sixth each (binomial spread ~1 %).
    EXPECT_NEAR(counts['M'] / double(drawn), 4.0 / 6.0, 0.03);
    EXPECT_NEAR(counts['K'] / double(drawn), 1.0 / 6.0, 0.03);
    EXPECT_NEAR(counts['U'] / double(drawn), 1.0 / 6.0, 0.03);
}

TEST(RandomGroups, aWabunLessonsDakuten_goesAfterAKanaThatTakesIt) {
    LessonPractice practice;
    practice.startInWabun();
    // ｲ cannot take a dakuten, so each time the dakuten is drawn its base has to come from outside
    // the lesson.
    practice.draw = {"\xB2\xDE", {1.0, 1.0}}; // ｲ and the dakuten
    practice.speed_cpm = 50;
    practice.settings[SettingId::RndSeparator] = 1;
    std::mt19937 random(7);
    for (int n = 0; n < 400; ++n)
        practice.random_values.push_back(static_cast<int>(random() & 0x7FFFFFFF));
    runRandomGroups(practice);
    const std::string sent = practice.sent;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (static_cast<std::uint8_t>(sent[i]) != 0xDE) continue;
        // Without this check a dakuten at the very start would make the next line read before the
        // string.
        ASSERT_GT(i, 0u);
        EXPECT_NE(DakutenBases.find(sent[i - 1]), std::string_view::npos) << i;
    }
    // If no dakuten had been sent, the loop would have passed without checking anything. Neither
    // the preamble nor the ending contains this byte.
    EXPECT_NE(sent.find('\xDE'), std::string::npos);
}

} // namespace
} // namespace tavy
