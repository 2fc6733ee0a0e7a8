/*
 * Checks how two-byte Shift-JIS codes reduce to single bytes, and which byte values can begin or
 * end such a code. The tables are written in readable characters: sjisOf and byteOf turn the two
 * sides of a case into codes through encodeCp932, and the parameterized test compares the result
 * of reduceToSingleByte with the expected byte. Further tests run the hiragana against their
 * katakana and probe codes around the kana rows.
 */
#include "platform/cp932_codec.h"
#include "platform/cp932_reduction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tavy {
namespace {

// The Shift-JIS code of one full-width character, taken from the system's converter so that the
// expectations below do not depend on our own table.
std::uint16_t sjisOf(const std::string& utf8) {
    const auto bytes = encodeCp932(utf8);
    EXPECT_TRUE(bytes && bytes->size() == 2) << utf8;
    // The expectation above records a failure but does not stop the helper, and the fatal ASSERT
    // macros cannot be used in a function that returns a value, so the bad size is caught here
    // before the bytes are read.
    if (!bytes || bytes->size() != 2) return 0;
    // The bytes are made unsigned before they are joined, since char may be signed and a negative
    // trail byte would set all the bits above it. ア, with the bytes 0x83 and 0x41, gives 0x8341.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>((*bytes)[0]) << 8 |
                                      static_cast<std::uint8_t>((*bytes)[1]));
}

// The expected side of a case: ｱ gives 0xB1. A character that does not encode to exactly one byte
// fails the test and yields 0.
std::uint8_t byteOf(const std::string& utf8) {
    const auto bytes = encodeCp932(utf8);
    EXPECT_TRUE(bytes && bytes->size() == 1) << utf8;
    return bytes && bytes->size() == 1 ? static_cast<std::uint8_t>((*bytes)[0]) : 0;
}

struct ReductionCase {
    const char* full_width;
    const char* single; // nullptr: no single-byte form
};

class ReduceToSingleByte : public testing::TestWithParam<ReductionCase> {};

TEST_P(ReduceToSingleByte, givesTheSingleByteForm) {
    const ReductionCase& c = GetParam();
    const auto reduced = reduceToSingleByte(sjisOf(c.full_width));
    // The null case is split off first, because byteOf takes a std::string, which cannot be built
    // from a null pointer.
    if (c.single == nullptr) {
        EXPECT_FALSE(reduced.has_value()) << c.full_width;
    } else {
        // Fatal, because the next line reads the value.
        ASSERT_TRUE(reduced.has_value()) << c.full_width;
        EXPECT_EQ(*reduced, byteOf(c.single)) << c.full_width;
    }
}

// Some pairs are a matter of convention: the curly quotes ” and ’ go to the straight ones, ‘ to
// the backquote, ￥ to the backslash byte and ￣ to the tilde.
INSTANTIATE_TEST_SUITE_P(
    FullWidthAscii, ReduceToSingleByte,
    testing::Values(ReductionCase{"　", " "}, ReductionCase{"Ａ", "A"}, ReductionCase{"Ｑ", "Q"},
                    ReductionCase{"Ｚ", "Z"}, ReductionCase{"ａ", "a"}, ReductionCase{"ｚ", "z"},
                    ReductionCase{"０", "0"}, ReductionCase{"９", "9"}, ReductionCase{"！", "!"},
                    ReductionCase{"”", "\""}, ReductionCase{"＃", "#"}, ReductionCase{"＄", "$"},
                    ReductionCase{"％", "%"}, ReductionCase{"＆", "&"}, ReductionCase{"’", "'"},
                    ReductionCase{"（", "("}, ReductionCase{"）", ")"}, ReductionCase{"＊", "*"},
                    ReductionCase{"＋", "+"}, ReductionCase{"，", ","}, ReductionCase{"－", "-"},
                    ReductionCase{"．", "."}, ReductionCase{"／", "/"}, ReductionCase{"：", ":"},
                    ReductionCase{"；", ";"}, ReductionCase{"＜", "<"}, ReductionCase{"＝", "="},
                    ReductionCase{"＞", ">"}, ReductionCase{"？", "?"}, ReductionCase{"＠", "@"},
                    ReductionCase{"［", "["}, ReductionCase{"￥", "\\"}, ReductionCase{"］", "]"},
                    ReductionCase{"＾", "^"}, ReductionCase{"＿", "_"}, ReductionCase{"‘", "`"},
                    ReductionCase{"｛", "{"}, ReductionCase{"｜", "|"}, ReductionCase{"｝", "}"},
                    ReductionCase{"￣", "~"}));

// A voiced kana loses its mark: ガ gives ｶ alone, and バ and パ both give ﾊ, so the reduction cannot
// be undone. Small ッ, ャ and ョ keep their small forms, while ヮ, ヵ and ヶ, which have none in half
// width, take the full-sized letter.
INSTANTIATE_TEST_SUITE_P(
    Katakana, ReduceToSingleByte,
    testing::Values(ReductionCase{"ァ", "ｧ"}, ReductionCase{"ア", "ｱ"}, ReductionCase{"ォ", "ｫ"},
                    ReductionCase{"ガ", "ｶ"}, ReductionCase{"ゾ", "ｿ"}, ReductionCase{"ッ", "ｯ"},
                    ReductionCase{"ヅ", "ﾂ"}, ReductionCase{"ド", "ﾄ"}, ReductionCase{"ノ", "ﾉ"},
                    ReductionCase{"バ", "ﾊ"}, ReductionCase{"パ", "ﾊ"}, ReductionCase{"ピ", "ﾋ"},
                    ReductionCase{"ポ", "ﾎ"}, ReductionCase{"ミ", "ﾐ"}, ReductionCase{"ム", "ﾑ"},
                    ReductionCase{"ャ", "ｬ"}, ReductionCase{"ョ", "ｮ"}, ReductionCase{"ロ", "ﾛ"},
                    ReductionCase{"ヮ", "ﾜ"}, ReductionCase{"ワ", "ﾜ"}, ReductionCase{"ヲ", "ｦ"},
                    ReductionCase{"ン", "ﾝ"}, ReductionCase{"ヴ", "ｳ"}, ReductionCase{"ヵ", "ｶ"},
                    ReductionCase{"ヶ", "ｹ"}));

// CP932 has no half-width hiragana, so these share the katakana bytes: あ gives ｱ just as ア does.
INSTANTIATE_TEST_SUITE_P(Hiragana, ReduceToSingleByte,
                         testing::Values(ReductionCase{"ぁ", "ｧ"}, ReductionCase{"あ", "ｱ"},
                                         ReductionCase{"が", "ｶ"}, ReductionCase{"っ", "ｯ"},
                                         ReductionCase{"ぱ", "ﾊ"}, ReductionCase{"み", "ﾐ"},
                                         ReductionCase{"む", "ﾑ"}, ReductionCase{"ゎ", "ﾜ"},
                                         ReductionCase{"を", "ｦ"}, ReductionCase{"ん", "ﾝ"}));

// Standing alone, the voicing marks ゛ and ゜ keep bytes of their own, unlike the mark inside ガ.
INSTANTIATE_TEST_SUITE_P(KanaMarks, ReduceToSingleByte,
                         testing::Values(ReductionCase{"。", "｡"}, ReductionCase{"「", "｢"},
                                         ReductionCase{"」", "｣"}, ReductionCase{"、", "､"},
                                         ReductionCase{"・", "･"}, ReductionCase{"ー", "ｰ"},
                                         ReductionCase{"゛", "ﾞ"}, ReductionCase{"゜", "ﾟ"}));

// Look-alikes are refused along with the kanji: Greek Α is not Latin A, and the double bracket 『
// does not pass for 「.
INSTANTIATE_TEST_SUITE_P(NoSingleByteForm, ReduceToSingleByte,
                         testing::Values(ReductionCase{"亜", nullptr}, ReductionCase{"漢", nullptr},
                                         ReductionCase{"Α", nullptr}, ReductionCase{"─", nullptr},
                                         ReductionCase{"ヽ", nullptr}, ReductionCase{"〆", nullptr},
                                         ReductionCase{"『", nullptr}, ReductionCase{"①", nullptr},
                                         ReductionCase{"×", nullptr}));

// The hiragana are coded in the same order as the katakana, so each reduces like its katakana; this
// also checks the katakana's skipped code 0x837F, which falls between ミ and ム.
TEST(ReduceToSingleByteKana, everyHiraganaReducesLikeItsKatakana) {
    for (char32_t k = 0; k <= 0x52; ++k) { // ぁ U+3041 .. ん U+3093
        std::string hiragana;
        std::string katakana;
        const char32_t h = 0x3041 + k;
        // The two Unicode blocks run in parallel, 0x60 apart, so one offset names the same kana in
        // both: k = 1 gives あ U+3042 and ア U+30A2.
        const char32_t t = 0x30A1 + k;
        // Builds the three-byte UTF-8 form by hand: U+3042 becomes E3 81 82.
        hiragana = {static_cast<char>(0xE0 | (h >> 12)),
                    static_cast<char>(0x80 | ((h >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (h & 0x3F))};
        katakana = {static_cast<char>(0xE0 | (t >> 12)),
                    static_cast<char>(0x80 | ((t >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (t & 0x3F))};
        // The two results are compared only with each other; the tables above pin the actual
        // bytes.
        EXPECT_EQ(reduceToSingleByte(sjisOf(hiragana)), reduceToSingleByte(sjisOf(katakana)))
            << hiragana << " " << katakana;
    }
}

TEST(ReduceToSingleByteKana, codesAroundTheKanaRowsHaveNoForm) {
    // The first two codes lie just outside ぁ 0x829F and ん 0x82F1, and 0x833F and 0x8397 just
    // outside ァ 0x8340 and ヶ 0x8396.
    for (std::uint16_t code :
         {0x829E, 0x82F2, 0x833F, 0x837F, 0x8397, 0x8152, 0x815F, 0x0000, 0xFFFF}) {
        EXPECT_FALSE(reduceToSingleByte(code).has_value()) << std::hex << code;
    }
}

TEST(Cp932ByteClasses, leadAndTrailBytesFollowShiftJis) {
    // Lead bytes form two ranges, 0x81 to 0x9F and 0xE0 to 0xFC, tested at their edges. The
    // half-width kana lie between them, so one of those must not be taken for the start of a pair.
    EXPECT_FALSE(isCp932LeadByte(0x80));
    EXPECT_TRUE(isCp932LeadByte(0x81));
    EXPECT_TRUE(isCp932LeadByte(0x9F));
    EXPECT_FALSE(isCp932LeadByte(0xA0));
    EXPECT_FALSE(isCp932LeadByte(0xB6)); // half-width ｶ
    EXPECT_TRUE(isCp932LeadByte(0xE0));
    EXPECT_TRUE(isCp932LeadByte(0xFC));
    EXPECT_FALSE(isCp932LeadByte(0xFD));
    EXPECT_FALSE(isCp932TrailByte(0x3F));
    EXPECT_TRUE(isCp932TrailByte(0x40));
    EXPECT_TRUE(isCp932TrailByte(0x7E));
    // 0x7F is a hole in the trail range, which runs from 0x40 to 0x7E and from 0x80 to 0xFC.
    EXPECT_FALSE(isCp932TrailByte(0x7F));
    EXPECT_TRUE(isCp932TrailByte(0x80));
    EXPECT_TRUE(isCp932TrailByte(0xFC));
    EXPECT_FALSE(isCp932TrailByte(0xFD));
}

} // namespace
} // namespace tavy
