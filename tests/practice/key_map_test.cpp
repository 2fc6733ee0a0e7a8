/*
 * Checks the table that turns a virtual key and a column into what keyboard input sends. The
 * column combines the alphabet with Shift. A cell above 0 is a character, 0 means the key sends
 * nothing, and the text memories have negative numbers. One test compares listed key caps, one the
 * function keys, and one requires each code outside those lists to be empty, so that a stray entry
 * shows up.
 */
#include "practice/key_map.h"

#include "platform/cp932_single_byte.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavy {
namespace {

// A character cell as the practice display would show it; "" for 0.
std::string shownCell(int cell) {
    // Handled first so that 0 is not looked up as a character; the rows below write a key that
    // sends nothing as an empty string.
    if (cell == 0) return "";
    // Enter's cell stays a control character, to match the row for 0x0D.
    if (cell == 13) return "\r";
    return std::string(singleByteText(static_cast<std::uint8_t>(cell)));
}

// One key and the text expected in each of the four columns. For example, 0x30 shows 0 in both
// Latin columns, ﾜ in Wabun and ｦ in Wabun with Shift.
struct KeyRow {
    int virtual_key;
    const char* latin;
    const char* latin_shift;
    const char* wabun;
    const char* wabun_shift;
};

// The Japanese keyboard, written from the key caps.
const KeyRow kCharacterRows[] = {
    {0x0D, "\r", "\r", "\r", "\r"}, {0x12, "^", "^", "^", "^"},     {0x15, "\\", "\\", "\\", "\\"},
    {0x20, " ", " ", " ", " "},     {0x21, "[", "[", "[", "["},     {0x22, "]", "]", "]", "]"},
    {0x6E, ".", ".", ".", "."},     {0x6F, "/", "/", "/", "/"},     {0xF0, "^", "^", "^", "^"},
    {0xF1, "\\", "\\", "\\", "\\"}, {0xF2, "\\", "\\", "\\", "\\"}, {0x60, "0", "0", "0", "0"},
    {0x65, "5", "5", "5", "5"},     {0x69, "9", "9", "9", "9"},     {0x41, "A", "A", "ﾁ", "ﾁ"},
    {0x42, "B", "B", "ｺ", "ｺ"},     {0x43, "C", "C", "ｿ", "ｿ"},     {0x44, "D", "D", "ｼ", "ｼ"},
    {0x45, "E", "E", "ｲ", "ｲ"},     {0x46, "F", "F", "ﾊ", "ﾊ"},     {0x47, "G", "G", "ｷ", "ｷ"},
    {0x48, "H", "H", "ｸ", "ｸ"},     {0x49, "I", "I", "ﾆ", "ﾆ"},     {0x4A, "J", "J", "ﾏ", "ﾏ"},
    {0x4B, "K", "K", "ﾉ", "ﾉ"},     {0x4C, "L", "L", "ﾘ", "ﾘ"},     {0x4D, "M", "M", "ﾓ", "ﾓ"},
    {0x4E, "N", "N", "ﾐ", "ﾐ"},     {0x4F, "O", "O", "ﾗ", "ﾗ"},     {0x50, "P", "P", "ｾ", "ｾ"},
    {0x51, "Q", "Q", "ﾀ", "ﾀ"},     {0x52, "R", "R", "ｽ", "ｽ"},     {0x53, "S", "S", "ﾄ", "ﾄ"},
    {0x54, "T", "T", "ｶ", "ｶ"},     {0x55, "U", "U", "ﾅ", "ﾅ"},     {0x56, "V", "V", "ﾋ", "ﾋ"},
    {0x57, "W", "W", "ﾃ", "ﾃ"},     {0x58, "X", "X", "ｻ", "ｻ"},     {0x59, "Y", "Y", "ﾝ", "ﾝ"},
    {0x5A, "Z", "Z", "ﾂ", "ﾂ"},     {0x30, "0", "0", "ﾜ", "ｦ"},     {0x31, "1", "1", "ﾇ", "ﾇ"},
    {0x32, "2", "\"", "ﾌ", "ﾌ"},    {0x33, "3", "3", "ｱ", "ｱ"},     {0x34, "4", "4", "ｳ", "ｳ"},
    {0x35, "5", "5", "ｴ", "ｴ"},     {0x36, "6", "6", "ｵ", "ｵ"},     {0x37, "7", "'", "ﾔ", "ﾔ"},
    {0x38, "8", "(", "ﾕ", "("},     {0x39, "9", ")", "ﾖ", ")"},     {0x6D, "-", "-", "ｰ", "ｰ"},
    {0xBA, ":", "", "ｹ", "ｹ"},      {0xBB, "", "", "ﾚ", ""},        {0xBC, ",", ",", "ﾈ", "､"},
    {0xBD, "-", "", "ﾎ", ""},       {0xBE, ".", ".", "ﾙ", "ﾙ"},     {0xBF, "/", "?", "ﾒ", ""},
    {0xC0, "@", "@", "ﾞ", "ヰ"},    {0xDB, "[", "[", "ﾟ", ""},      {0xDC, "", "", "ｰ", ""},
    {0xDD, "]", "]", "ﾑ", "｣"},     {0xDE, "", "", "ﾍ", "ヱ"},      {0xDF, "", "", "ﾛ", ""},
    {0xE2, "", "", "ﾛ", ""},
};

TEST(KeyMap, characterRowsSendTheirKeyCaps) {
    for (const KeyRow& row : kCharacterRows) {
        const int vk = row.virtual_key;
        // The key is printed in hex because the rows are written that way, so a failure can be
        // found by searching for its code.
        EXPECT_EQ(shownCell(keyMapCell(vk, kColumnLatin)), row.latin) << std::hex << vk;
        EXPECT_EQ(shownCell(keyMapCell(vk, kColumnLatinShift)), row.latin_shift) << std::hex << vk;
        EXPECT_EQ(shownCell(keyMapCell(vk, kColumnWabun)), row.wabun) << std::hex << vk;
        EXPECT_EQ(shownCell(keyMapCell(vk, kColumnWabunShift)), row.wabun_shift) << std::hex << vk;
    }
}

TEST(KeyMap, functionKeysHoldTheMemories_homeAndF12PlayTheFile) {
    for (int column = 0; column < 4; ++column) {
        // The cast relies on the four columns having the values 0 to 3.
        const auto c = static_cast<KeyMapColumn>(column);
        // F1 to F10 hold -15 to -6 in each column, so the alphabet and Shift make no difference to
        // the memories.
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(keyMapCell(0x70 + k, c), -15 + k) << k;
        EXPECT_EQ(keyMapCell(0x7A, c), 0); // F11
        EXPECT_EQ(keyMapCell(0x24, c), kKeyPlayFile);
        EXPECT_EQ(keyMapCell(0x7B, c), kKeyPlayFile);
    }
}

TEST(KeyMap, everyOtherKeyIsEmpty) {
    std::set<int> listed{0x24, 0x7B};
    for (const KeyRow& row : kCharacterRows)
        listed.insert(row.virtual_key);
    // The rows above sample just three digits of the numeric pad: 0x60, 0x65 and 0x69. All ten are
    // listed here, since 0x61, for one, would otherwise be expected empty. 0x70 to 0x79 are F1 to
    // F10.
    for (int k = 0; k < 10; ++k)
        listed.insert(0x60 + k), listed.insert(0x70 + k);
    for (int vk = 0; vk < 256; ++vk) {
        if (listed.count(vk)) continue;
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(keyMapCell(vk, static_cast<KeyMapColumn>(column)), 0) << std::hex << vk;
        }
    }
    // One code below and one above the 256 entries: both must give 0 instead of reading outside
    // the table.
    EXPECT_EQ(keyMapCell(-1, kColumnLatin), 0);
    EXPECT_EQ(keyMapCell(256, kColumnLatin), 0);
}

TEST(KeyMap, theColumnFollowsTheAlphabetAndShift) {
    EXPECT_EQ(keyMapColumn(0x41, false), kColumnLatin);
    // 0x141 is 0x41 with the Shift bit 0x100. Shift is taken from the key value, the alphabet from
    // the second argument.
    EXPECT_EQ(keyMapColumn(0x141, false), kColumnLatinShift);
    EXPECT_EQ(keyMapColumn(0x41, true), kColumnWabun);
    EXPECT_EQ(keyMapColumn(0x141, true), kColumnWabunShift);
}

} // namespace
} // namespace tavy
