/*
 * Covers the conversion between stored text and typed values. Reading is strict: a text counts as
 * a number only if all of it is a decimal integer that fits an int, otherwise the caller's
 * fallback is returned. ReadBool follows the same rule, and the write functions produce texts that
 * these readers accept.
 */
#include "settings/reg_ini_file.h"
#include "settings/settings_support.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

struct IntCase {
    const char* text;
    int expected; // with fallback 50
};

class StrToIntDefTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntDefTest, readsWholeDecimalNumbersElseTheFallback) {
    EXPECT_EQ(StrToIntDef(GetParam().text, 50), GetParam().expected) << GetParam().text;
}

// The limits of int are accepted and one past the upper limit falls back instead of wrapping.
// Surrounding spaces, hexadecimal and a double sign are refused, while leading zeros and a single
// plus are allowed. The smallest value is written as a subtraction because 2147483648 does not fit
// an int literal.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntDefTest,
    testing::Values(IntCase{"60", 60}, IntCase{"0", 0}, IntCase{"-1", -1}, IntCase{"+7", 7},
                    IntCase{"007", 7}, IntCase{"2147483647", 2147483647},
                    IntCase{"-2147483648", -2147483647 - 1}, IntCase{"abc", 50}, IntCase{"", 50},
                    IntCase{"12abc", 50}, IntCase{"1.5", 50}, IntCase{" 5", 50}, IntCase{"5 ", 50},
                    IntCase{"0x10", 50}, IntCase{"+-5", 50}, IntCase{"+", 50}, IntCase{"-", 50},
                    IntCase{"2147483648", 50}, IntCase{"99999999999999999999", 50},
                    IntCase{"-99999999999999999999", 50}));

// "yes" is read with both fallbacks to show that the fallback decides and the word itself is never
// interpreted. "2" and "-1" are read with false, and "0" with true, so the fallback cannot produce
// the expected result.
TEST(RegIniFileTest, ReadBool_isTrueForAnyNonZeroNumber_andTheFallbackOtherwise) {
    test::MemoryStore store;
    store.set("Two", "2");
    store.set("Minus", "-1");
    store.set("Zero", "0");
    store.set("Word", "yes");
    EXPECT_TRUE(store.ReadBool("ENV", "Two", false));
    EXPECT_TRUE(store.ReadBool("ENV", "Minus", false));
    EXPECT_FALSE(store.ReadBool("ENV", "Zero", true));
    EXPECT_TRUE(store.ReadBool("ENV", "Word", true));
    EXPECT_FALSE(store.ReadBool("ENV", "Word", false));
    EXPECT_TRUE(store.ReadBool("ENV", "Missing", true));
}

TEST(RegIniFileTest, writes_storeIntegersAndBooleansAsText) {
    test::MemoryStore store;
    store.WriteInteger("ENV", "MidiDev", -1);
    store.WriteBool("ENV", "CM_Mode", true);
    store.WriteBool("ENV", "KeepMod", false);
    store.WriteString("MODE", "DataFile", "SAMPLE1.TVY");
    // flush returns an error if there is one, so false means success.
    ASSERT_FALSE(store.flush());
    EXPECT_EQ(store.env("MidiDev"), "-1");
    EXPECT_EQ(store.env("CM_Mode"), "1");
    EXPECT_EQ(store.env("KeepMod"), "0");
    EXPECT_EQ(store.ReadString("MODE", "DataFile", ""), "SAMPLE1.TVY");
    EXPECT_EQ(store.ReadString("MODE", "Missing", "dflt"), "dflt");
}

} // namespace
} // namespace tavy
