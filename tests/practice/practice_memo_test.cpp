/*
 * Checks how a posted code and a display mode become memo text, a character counter and an
 * alphabet indicator. The table test calls the static render directly, which keeps no state, while
 * the other tests send codes through WMShowChar and read back what the memo has gathered.
 * startCount and addLine are mixed in between to show which of the three outputs each one touches.
 * A failing table row therefore points at the mapping of one code, and a failure elsewhere at the
 * state kept between calls.
 */
#include "practice/practice_memo.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

// One call of render and its expected outcome. Text and counts are separate because a blank gives
// text without counting; an empty alphabet means the indicator is left as it is.
struct RenderCase {
    std::uint32_t w;
    int disp_mod;
    const char* text;
    bool counts;
    const char* alphabet;
};

TEST(PracticeMemo, render_appliesTheDisplayModeAndTheTextRules) {
    // The rows with a high byte show the masking: 0xFFA5 is read as 0xA5, which lies 4 above 0xA1,
    // the start of the half-width range, and so gives the fifth character of that range.
    const RenderCase cases[] = {
        {'a', kDispUpper, "A", true, ""},
        {'A', kDispLower, "a", true, ""},
        {'A', kDispCode, "A", true, ""},
        {'A', kDispNone, "", false, ""},
        {0xB1, kDispUpper, "ｱ", true, ""}, // half-width katakana unchanged
        {0xB1, kDispLower, "ｱ", true, ""},
        {0xA1, kDispUpper, "｡", true, ""}, // both ends of the half-width range
        {0xDF, kDispUpper, "ﾟ", true, ""},
        {0xFFA5, kDispCode, "･", true, ""}, // a dot: the half-width middle dot, not a wide one
        {'-', kDispCode, "-", true, ""},
        {0x60, kDispUpper, "ヰ", true, ""},
        {0x7E, kDispLower, "ヱ", true, ""},
        {'[', kDispUpper, "[", true, ""},
        {'5', kDispLower, "5", true, ""},
        {'\n', kDispUpper, "\n", false, ""},
        {' ', kDispUpper, " ", false, ""},
        {' ', kDispNone, "", false, ""},
        {'\\', kDispUpper, "", false, "カナ"}, // 92: the engine is now in Wabun
        {'^', kDispLower, "", false, "英数"},  // 94: now in Latin
        {'\\', kDispNone, "", false, ""},      // mode 3 changes nothing at all
        {0x5241, kDispUpper, "A", true, ""},   // only the low byte is read
    };
    for (const RenderCase& c : cases) {
        // EXPECT lets the loop go on after a failure, so each row needs its own trace. The code is
        // printed in decimal: 0xB1 appears as 177.
        SCOPED_TRACE(std::to_string(c.w) + " mode " + std::to_string(c.disp_mod));
        const ShowCharOutcome outcome = PracticeMemo::render(c.w, c.disp_mod);
        EXPECT_EQ(outcome.text, c.text);
        EXPECT_EQ(outcome.counts, c.counts);
        EXPECT_EQ(outcome.alphabet, c.alphabet);
    }
}

TEST(PracticeMemo, WMShowChar_buildsTheTextAndTheCounter) {
    PracticeMemo memo;
    memo.startCount();
    for (const std::uint32_t w : {0x43u, 0x51u, 0x20u, 0x0Au, 0xB2u, 0x60u}) {
        memo.WMShowChar(w, kDispUpper); // C Q blank line-break ｲ ヰ
    }
    EXPECT_EQ(memo.text(), "CQ \nｲヰ");
    // Six codes went in, but the blank and the line break add text without counting, which leaves
    // C, Q and the two kana.
    EXPECT_EQ(memo.charCount(), 4);
    EXPECT_EQ(memo.counterText(), "4文字");
}

TEST(PracticeMemo, alphabetMarks_changeOnlyTheIndicator) {
    PracticeMemo memo;
    memo.startCount();
    memo.WMShowChar('\\', kDispUpper);
    EXPECT_EQ(memo.alphabetText(), "カナ");
    EXPECT_EQ(memo.text(), "");
    // A mark has no text, so the panel stays empty as startCount left it; a blank in the same
    // place would write a zero count.
    EXPECT_EQ(memo.counterText(), ""); // not rewritten
    memo.WMShowChar('^', kDispUpper);
    EXPECT_EQ(memo.alphabetText(), "英数");
}

TEST(PracticeMemo, blankAndLineBreak_rewriteTheCounterWithTheSameCount) {
    PracticeMemo memo;
    memo.startCount();
    memo.WMShowChar(' ', kDispUpper);
    EXPECT_EQ(memo.counterText(), "0文字");
    memo.WMShowChar('E', kDispUpper);
    memo.WMShowChar('\n', kDispUpper);
    EXPECT_EQ(memo.counterText(), "1文字");
}

TEST(PracticeMemo, displayModeNone_leavesEverythingAsItIs) {
    PracticeMemo memo;
    memo.startCount();
    memo.WMShowChar('E', kDispUpper);
    // The same letter as before, so a wrongly handled mode would show up as a second E and a count
    // of 2.
    memo.WMShowChar('E', kDispNone);
    memo.WMShowChar('\\', kDispNone);
    EXPECT_EQ(memo.text(), "E");
    EXPECT_EQ(memo.charCount(), 1);
    EXPECT_EQ(memo.alphabetText(), "");
}

TEST(PracticeMemo, startCount_resetsTheCounterAndEmptiesItsPanel) {
    PracticeMemo memo;
    // Counted before startCount, so that the zero below comes from the reset and not from a new
    // memo.
    memo.WMShowChar('E', kDispUpper);
    memo.startCount();
    EXPECT_EQ(memo.charCount(), 0);
    EXPECT_EQ(memo.counterText(), "");
    EXPECT_EQ(memo.text(), "E"); // the memo keeps its text
}

// addLine puts a line break before its text only when the memo does not already end in one, and
// always puts one after it. Hence E gets a break before the next line, while x follows the two
// typed breaks directly.
TEST(PracticeMemo, addLine_standsOnALineOfItsOwn) {
    PracticeMemo memo;
    memo.addLine("");
    memo.addLine(";***Start***");
    EXPECT_EQ(memo.text(), "\n;***Start***\n");
    memo.WMShowChar('E', kDispUpper);
    memo.addLine(";***Complete***"); // after the text of the current line
    memo.WMShowChar('\n', kDispUpper);
    memo.WMShowChar('\n', kDispUpper);
    memo.addLine("x"); // on the empty last line
    EXPECT_EQ(memo.text(), "\n;***Start***\nE\n;***Complete***\n\n\nx\n");
    // The closing break ends the last line and does not open an eighth, empty one.
    EXPECT_EQ(memo.lines(),
              (std::vector<std::string>{"", ";***Start***", "E", ";***Complete***", "", "", "x"}));
}

TEST(PracticeMemo, lines_ofAnOpenLastLine) {
    PracticeMemo memo;
    // A new memo has no lines at all, not one empty line.
    EXPECT_TRUE(memo.lines().empty());
    memo.WMShowChar('A', kDispUpper);
    memo.WMShowChar('\n', kDispUpper);
    memo.WMShowChar('B', kDispUpper);
    EXPECT_EQ(memo.lines(), (std::vector<std::string>{"A", "B"}));
}

} // namespace
} // namespace tavy
