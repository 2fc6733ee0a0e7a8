/*
 * Runs single passes of the modes that take their material from a data file or from loaded lines,
 * and compares the bytes sent, the messages and the loop flag. Files go into a temporary folder,
 * the fake practice gets its settings, lines and draws, and runPracticePass picks the run by mode
 * number. Draws must be queued before the pass, because an empty queue yields 0, the first line.
 * The random runs have 10 units per character a minute to spend, and the preamble takes 72 of
 * them.
 */
#include "practice/file_runs.h"

#include "practice/fake_practice_support.h"
#include "practice/generators.h"
#include "practice/practice_runs.h"
#include "practice/random_source.h"
#include "practice/recording_messages_support.h"
#include "common/temp_dir_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavy {
namespace {

using Lines = std::vector<std::string>;

class FileRunsTest : public testing::Test {
protected:
    test::TempDir dir;
    test::FakePractice practice;
};

TEST_F(FileRunsTest, textFile_withoutFolder_isLookedUpInDataDir) {
    dir.write("TEXT.TVY", "#FILETEXT\nCQ\n");
    practice.texts[SettingId::DataFile] = "TEXT.TVY";
    practice.texts[SettingId::DataDir] = dir.folder();
    runPracticePass(3, practice);
    // The directive line is played like any text, and one closing line feed follows the file's
    // own.
    EXPECT_EQ(practice.sent, "#FILETEXT\nCQ\n\n");
}

TEST_F(FileRunsTest, textFile_withFolder_keepsIt) {
    test::TempDir other;
    practice.texts[SettingId::DataFile] = other.write("TEXT.TVY", "DE");
    // This folder is empty, so joining it to the full path would find no file.
    practice.texts[SettingId::DataDir] = dir.folder();
    runPracticePass(3, practice);
    EXPECT_EQ(practice.sent, "DE\n");
}

TEST_F(FileRunsTest, fileRandom_playsThePickedFile_besideTheList) {
    test::TempDir other;
    dir.write("ONE.TVY", "ONE");
    const std::string two = other.write("TWO.TVY", "TWO");
    dir.write("LIST.TVY", "#FILERAND\nONE.TVY\n" + two + "\n");
    test::RecordingMessages loader_messages;
    // DataDir stays unset, so the load is the only way the practice learns the folder in which
    // ONE.TVY lies. The result 4 is the mode number run below.
    ASSERT_EQ(practice.text.LoadPractice("LIST.TVY", dir.folder(), loader_messages), 4);

    practice.random_values = {0};
    runPracticePass(4, practice);
    practice.random_values = {1};
    runPracticePass(4, practice);
    EXPECT_EQ(practice.sent, "ONE\nTWO\n");
}

TEST_F(FileRunsTest, fileRandom_aMissingFile_showsItsPath) {
    practice.text.replaceAll({"GONE.TVY"});
    dir.write("LIST.TVY", "GONE.TVY\n");
    test::RecordingMessages loader_messages;
    // Without a directive line the load gives 0, so the test asks for mode 4 itself. The load also
    // supplies the folder that the message shows before GONE.TVY.
    ASSERT_EQ(practice.text.LoadPractice("LIST.TVY", dir.folder(), loader_messages), 0);
    runPracticePass(4, practice);
    EXPECT_EQ(practice.messages,
              (Lines{dir.folder() + "GONE.TVY" + "ファイルが\nオープンできません"}));
    EXPECT_FALSE(practice.loop_cleared); // the next pass picks again
}

TEST_F(FileRunsTest, wordRandom_runsPickedLinesTogether_framedLikeRandomGroups) {
    practice.text.replaceAll({"CQ", "DE"});
    practice.speed_cpm = 12; // 48 units after the preamble: CQ, DE, CQ
    practice.random_values = {0, 1, 0};
    runPracticePass(5, practice);
    // CQ leaves 28 of the 48 units and DE leaves 8; the third line is still sent whole and ends 12
    // units over.
    EXPECT_EQ(practice.sent, "HR HR [BT] CQDECQ[AR]\n");
    EXPECT_TRUE(practice.status.empty());
}

TEST_F(FileRunsTest, wordRandom_inWabun_usesTheWabunFrame) {
    practice.startInWabun();
    practice.text.replaceAll({"\xB1"});
    // 80 units less 72 leave 8, which one kana at 10 units uses up.
    practice.speed_cpm = 8;
    runPracticePass(5, practice);
    EXPECT_EQ(practice.sent, "HR HR [\xCE\xDA] \xB1[\xD7\xC0]\n");
}

TEST_F(FileRunsTest, wordRandom_ofLinesWithoutSound_endsWithAMessage) {
    practice.text.replaceAll({"abc", "xyz", "[]"});
    // Lines that cost 0 units can never spend this budget of 5000, so the run has to end by giving
    // up.
    practice.speed_cpm = 500;
    practice.random_values = {0, 1, 2};
    runPracticePass(5, practice);
    EXPECT_EQ(practice.messages, (Lines{std::string(kNothingToSend)}));
    EXPECT_TRUE(practice.loop_cleared);
}

TEST_F(FileRunsTest, wordRandom_ofLinesThatOnlySwitchTheAlphabet_endsWithAMessage) {
    // Both switches cost nothing and the fake charges nothing for lower case, so no order of picks
    // spends a unit.
    practice.text.replaceAll({"\\", "^", "abc"});
    practice.speed_cpm = 500;
    // Picks as the program makes them: every line comes up in either alphabet sooner or later.
    RandomSource random;
    random.setFixedSeed(5);
    random.SeedFromClock();
    for (int n = 0; n < 300; ++n)
        practice.random_values.push_back(random.RandomBelow(3));
    runPracticePass(5, practice);
    EXPECT_EQ(practice.messages, (Lines{std::string(kNothingToSend)}));
}

TEST_F(FileRunsTest, wordRandom_withSomeSilentLines_runsToTheEnd) {
    practice.text.replaceAll({"abc", "E"});
    practice.speed_cpm = 8; // 8 units after the preamble
    // Three picks of abc cost nothing but must not end the run; the fourth pick, E, costs 10 units
    // and does.
    practice.random_values = {0, 0, 0, 1};
    runPracticePass(5, practice);
    EXPECT_TRUE(practice.messages.empty());
    EXPECT_EQ(practice.sent, "HR HR [BT] abcabcabcE[AR]\n");
}

TEST_F(FileRunsTest, charRandom_takesTheFirstLineAsTheSet) {
    practice.text.replaceAll({"XY", "IGNORED"});
    practice.speed_cpm = 8;
    // The five draws fill one group, X Y Y X X. It uses up the 8 units left, so no second group
    // starts.
    practice.random_values = {0, 1, 1, 0, 0};
    runPracticePass(6, practice);
    EXPECT_EQ(practice.char_set, "XY");
    EXPECT_EQ(practice.sent, "HR HR [BT] XYYXX [AR]\n");
    EXPECT_EQ(practice.status[0].second, "乱数受信練習");
}

TEST_F(FileRunsTest, charRandom_withoutLines_keepsTheBuiltSet) {
    practice.speed_cpm = 8;
    runPracticePass(6, practice);
    EXPECT_EQ(practice.char_set, "ABC");
    EXPECT_EQ(practice.sent, "HR HR [BT] AAAAA [AR]\n");
}

TEST_F(FileRunsTest, lineRandom_sendsOnePickedLine) {
    practice.text.replaceAll({"L1", "L2"});
    practice.random_values = {1};
    runPracticePass(7, practice);
    EXPECT_EQ(practice.sent, "L2\n");
}

TEST_F(FileRunsTest, listModesWithoutDataLines_areRefusedWithAMessage) {
    for (int mode : {4, 5, 7}) {
        // Each mode needs a fresh fake, since messages add up and the loop flag is never set back.
        test::FakePractice empty;
        runPracticePass(mode, empty);
        EXPECT_EQ(empty.messages, (Lines{std::string(kNoDataLines)})) << mode;
        EXPECT_TRUE(empty.loop_cleared) << mode;
        EXPECT_TRUE(empty.sent.empty()) << mode;
    }
}

} // namespace
} // namespace tavy
