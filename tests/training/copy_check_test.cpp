// The copy check: what counts as the same character, and the alignment of a copy with what was
// sent, on a table of sent/copy pairs.

#include "training/copy_check.h"

#include <gtest/gtest.h>

#include <string>

namespace tavy {
namespace {

// The keys of a text, for comparing two texts as the check sees them.
std::vector<std::uint32_t> keys(std::string_view text) {
    std::vector<std::uint32_t> out;
    for (const CheckChar& c : splitCheckChars(text))
        out.push_back(c.key);
    return out;
}

struct SameCase {
    const char* typed;
    const char* sent;
};

class SameCharacters : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameCharacters, typedForm_equalsSentForm) {
    EXPECT_EQ(keys(GetParam().typed), keys(GetParam().sent)) << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SameCharacters,
    ::testing::Values(SameCase{"cq de", "CQ DE"},           // case
                      SameCase{"ＣＱ　ＤＥ", "CQ DE"},      // full-width, ideographic space
                      SameCase{"  CQ \r\n\tDE  ", "CQ DE"}, // white space runs
                      SameCase{"いろは", "ｲﾛﾊ"},            // hiragana
                      SameCase{"イロハ", "ｲﾛﾊ"},            // katakana
                      SameCase{"ガ", "ｶﾞ"},                 // voiced, combined
                      SameCase{"が", "ｶﾞ"},                 // voiced hiragana
                      SameCase{"カ゛", "ｶﾞ"},               // mark typed separately
                      SameCase{"か\u3099", "ｶﾞ"},           // combining mark
                      SameCase{"パ", "ﾊﾟ"},                 // semi-voiced
                      SameCase{"ヴ", "ｳﾞ"},                 //
                      SameCase{"ゐゑ", "ヰヱ"},             // the old kana
                      SameCase{"ッャ", "ﾂﾔ"},               // small kana
                      SameCase{"「ー」", "｢ｰ｣"},            // marks
                      SameCase{"[bt]", "[BT]"},             // prosign
                      SameCase{"［ほれ］", "[ﾎﾚ]"},         // prosign in kana, full-width
                      SameCase{";***Start***\nCQ\n;***Complete***\n", "CQ"}, // memo markers
                      SameCase{"\\ｲﾛ^AB", "ｲﾛAB"}));                         // alphabet marks

TEST(CheckText, prosignIsOneCharacter_andAnUnclosedBracketIsNot) {
    EXPECT_EQ(splitCheckChars("[BT]").size(), 1u);
    EXPECT_EQ(splitCheckChars("[BT").size(), 3u);
    EXPECT_EQ(splitCheckChars("[B T]").size(), 5u);
}

TEST(CheckText, voicedKana_keepsItsSourceRangeForBothCharacters) {
    const std::string text = "Aガ";
    const auto chars = splitCheckChars(text);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[1].begin, 1u);
    EXPECT_EQ(chars[1].end, text.size());
    EXPECT_EQ(chars[2].begin, 1u);
    EXPECT_EQ(checkCharText(chars[1], text), "ｶ");
    EXPECT_EQ(checkCharText(chars[2], text), "ﾞ");
}

TEST(CheckText, characterWithNoMorseForm_standsForItself) {
    const std::string text = "漢A";
    const auto chars = splitCheckChars(text);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(checkCharText(chars[0], text), "漢");
    EXPECT_NE(chars[0].key, keys("字")[0]);
}

TEST(CheckText, fileNotInUtf8_isReadAsCodePage932) {
    EXPECT_EQ(checkTextOfFile("\x82\xa9\x82\xaa"), "かが"); // Shift-JIS
    EXPECT_EQ(checkTextOfFile("かが"), "かが");
}

// The steps as letters: M match, S substitution, I insertion, D deletion.
std::string stepLetters(const CopyCheck& check) {
    std::string out;
    for (const EditStep& step : check.steps)
        out += "MSID"[static_cast<int>(step.kind)];
    return out;
}

struct PairCase {
    const char* name;
    const char* sent;
    const char* copy;
    const char* steps;
    int matches, substitutions, insertions, deletions;
    double accuracy_percent;
};

class CopyPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(CopyPairs, alignsAndCounts) {
    const PairCase& c = GetParam();
    const CopyCheck check = checkCopy(c.sent, c.copy, std::nullopt);
    EXPECT_EQ(stepLetters(check), c.steps);
    EXPECT_EQ(check.matches, c.matches);
    EXPECT_EQ(check.substitutions, c.substitutions);
    EXPECT_EQ(check.insertions, c.insertions);
    EXPECT_EQ(check.deletions, c.deletions);
    EXPECT_NEAR(check.accuracy_percent, c.accuracy_percent, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CopyPairs,
    ::testing::Values(
        PairCase{"same", "PARIS", "PARIS", "MMMMM", 5, 0, 0, 0, 100},
        PairCase{"substitution", "PARIS", "PAMIS", "MMSMM", 4, 1, 0, 0, 80},
        PairCase{"deletion", "PARIS", "PRIS", "MDMMM", 4, 0, 0, 1, 80},
        PairCase{"insertion", "PARIS", "PARRIS", "MMIMMM", 5, 0, 1, 0, 100.0 * 5 / 6},
        // A character missed early does not make every later one wrong, as a position-by-
        // position comparison would.
        PairCase{"shifted", "ABCDEFGH", "ACDEFGH", "MDMMMMMM", 7, 0, 0, 1, 87.5},
        PairCase{"missedGroup", "AB CD EF", "AB EF", "MMDDDMMM", 4, 0, 0, 2, 4.0 / 6 * 100},
        // Word gaps are aligned but not scored.
        PairCase{"missedSpace", "CQ DE", "CQDE", "MMDMM", 4, 0, 0, 0, 100},
        PairCase{"extraSpace", "CQDE", "CQ DE", "MMIMM", 4, 0, 0, 0, 100},
        PairCase{"kanaForms", "ｶﾞﾝ ﾊﾟ ヰ", "がん ぱ ゐ", "MMMMMMMM", 6, 0, 0, 0, 100},
        PairCase{"voicingMissed", "ｶﾞ", "カ", "MD", 1, 0, 0, 1, 50},
        PairCase{"prosign", "CQ [BT] DE", "CQ [BT] DE", "MMMMMMM", 5, 0, 0, 0, 100},
        PairCase{"prosignMissed", "A [AR] B", "A B", "MDDMM", 2, 0, 0, 1, 100.0 * 2 / 3},
        PairCase{"prosignWrong", "[AR]", "[AS]", "S", 0, 1, 0, 0, 0},
        PairCase{"emptyCopy", "AB", "", "DD", 0, 0, 0, 2, 0},
        PairCase{"bothEmpty", "", "", "", 0, 0, 0, 0, 100}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CopyCheck, charsPerMinute_countsCorrectCharactersOverThePracticeLength) {
    const CopyCheck check = checkCopy("AB CD EF GH", "AB CX EF", 30.0);
    ASSERT_TRUE(check.chars_per_minute.has_value());
    EXPECT_DOUBLE_EQ(*check.chars_per_minute, 5 * 2.0);
    EXPECT_FALSE(checkCopy("AB", "AB", std::nullopt).chars_per_minute.has_value());
    EXPECT_EQ(check.sent_chars, 8);
    EXPECT_EQ(check.copied_chars, 6);
}

} // namespace
} // namespace tavy
