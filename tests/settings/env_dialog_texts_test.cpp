/*
 * Pins the exact texts built from a note number and from a measured time in milliseconds,
 * including padding, rounding and the answers for input that has no result.
 */
#include "settings/env_dialog_texts.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

// Note 64 is 329.63 Hz in equal temperament and shows 330, so the frequency is rounded to the
// nearest hertz. Spaces on the left fill the number up to five characters.
TEST(KeyCycText, showsTheNotesWholeHertzInFivePlaces) {
    struct Case {
        int note;
        const char* text;
    };
    for (const Case c :
         {Case{15, "   19Hz"}, Case{64, "  330Hz"}, Case{81, "  880Hz"}, Case{127, "12544Hz"}}) {
        EXPECT_EQ(KeyCycText(c.note), c.text) << c.note;
    }
}

// -1 and 128 are the first numbers past either end of the valid notes 0 to 127.
TEST(KeyCycText, noteOutsideTheTable_givesNoText) {
    EXPECT_EQ(KeyCycText(-1), "");
    EXPECT_EQ(KeyCycText(128), "");
}

// The speed is 300000 divided by the milliseconds: 300000 / 6012 = 49.9 shows as 50.
TEST(TestResultText, showsSecondsAndTheSpeedRoundedHalfUp) {
    struct Case {
        int ms;
        const char* text;
    };
    for (const Case c : {Case{6012, "6.012秒（50字/分）"}, Case{1200, "1.200秒（250字/分）"},
                         Case{600, "0.600秒（500字/分）"}, Case{60000, "60.000秒（5字/分）"},
                         // 300000 / 8000 = 37.5 rounds up.
                         Case{8000, "8.000秒（38字/分）"}, Case{1, "0.001秒（300000字/分）"}}) {
        EXPECT_EQ(TestResultText(c.ms), c.text) << c.ms;
    }
}

// Zero must be caught before that division, and a negative time gets the same answer.
TEST(TestResultText, nothingMeasured_saysSo_withoutASpeed) {
    for (int ms : {0, -1}) {
        const std::string text = TestResultText(ms);
        EXPECT_EQ(text, "測定できませんでした");
        EXPECT_EQ(text.find("字/分"), std::string::npos);
    }
}

} // namespace
} // namespace tavy
