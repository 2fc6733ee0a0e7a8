#include "practice/key_map.h"

#include <array>

namespace tavy {

namespace {

constexpr int kShiftBit = 0x100;

struct Row {
    int virtual_key;
    std::array<int, 4> cells; // Latin, Latin+Shift, Wabun, Wabun+Shift
};

// Keys that send the same in every column.
constexpr std::array<std::array<int, 2>, 11> kSameInAllColumns{{
    {0x0D, 13},           // Enter: new line
    {0x12, '^'},          // Alt: to Latin
    {0x15, '\\'},         // Kana: to Wabun
    {0x20, ' '},          // Space
    {0x21, '['},          // Page Up: prosign open
    {0x22, ']'},          // Page Down: prosign close
    {0x24, kKeyPlayFile}, // Home
    {0x6E, '.'},          // keypad .
    {0x6F, '/'},          // keypad /
    {0x7B, kKeyPlayFile}, // F12
    {0xF0, '^'},          // 英数: to Latin
}};

// The kana of the letter keys A-Z on the Japanese kana keyboard: ﾁｺｿｼｲﾊｷｸﾆﾏﾉﾘﾓﾐﾗｾﾀｽﾄｶﾅﾋﾃｻﾝﾂ.
constexpr std::array<int, 26> kLetterKana{0xC1, 0xBA, 0xBF, 0xBC, 0xB2, 0xCA, 0xB7, 0xB8, 0xC6,
                                          0xCF, 0xC9, 0xD8, 0xD3, 0xD0, 0xD7, 0xBE, 0xC0, 0xBD,
                                          0xC4, 0xB6, 0xC5, 0xCB, 0xC3, 0xBB, 0xDD, 0xC2};

constexpr int kWi = 0x60; // ヰ
constexpr int kWe = 0x7E; // ヱ

// Digit and punctuation keys, whose columns differ.
constexpr std::array kOtherRows{
    Row{0x30, {'0', '0', 0xDC, 0xA6}},  // 0: ﾜ, ｦ
    Row{0x31, {'1', '1', 0xC7, 0xC7}},  // 1: ﾇ
    Row{0x32, {'2', '"', 0xCC, 0xCC}},  // 2: ﾌ
    Row{0x33, {'3', '3', 0xB1, 0xB1}},  // 3: ｱ
    Row{0x34, {'4', '4', 0xB3, 0xB3}},  // 4: ｳ
    Row{0x35, {'5', '5', 0xB4, 0xB4}},  // 5: ｴ
    Row{0x36, {'6', '6', 0xB5, 0xB5}},  // 6: ｵ
    Row{0x37, {'7', '\'', 0xD4, 0xD4}}, // 7: ﾔ
    Row{0x38, {'8', '(', 0xD5, '('}},   // 8: ﾕ
    Row{0x39, {'9', ')', 0xD6, ')'}},   // 9: ﾖ
    Row{0x6D, {'-', '-', 0xB0, 0xB0}},  // keypad -: ｰ
    Row{0xBA, {':', 0, 0xB9, 0xB9}},    // ':' key: ｹ
    Row{0xBB, {0, 0, 0xDA, 0}},         // ';' key: ﾚ
    Row{0xBC, {',', ',', 0xC8, 0xA4}},  // ',' key: ﾈ, ､
    Row{0xBD, {'-', 0, 0xCE, 0}},       // '-' key: ﾎ
    Row{0xBE, {'.', '.', 0xD9, 0xD9}},  // '.' key: ﾙ
    Row{0xBF, {'/', '?', 0xD2, 0}},     // '/' key: ﾒ
    Row{0xC0, {'@', '@', 0xDE, kWi}},   // '@' key: ﾞ, ヰ
    Row{0xDB, {'[', '[', 0xDF, 0}},     // '[' key: ﾟ
    Row{0xDC, {0, 0, 0xB0, 0}},         // '\' key: ｰ
    Row{0xDD, {']', ']', 0xD1, 0xA3}},  // ']' key: ﾑ, ｣
    Row{0xDE, {0, 0, 0xCD, kWe}},       // '^' key: ﾍ, ヱ
    Row{0xDF, {0, 0, 0xDB, 0}},         // ﾛ
    Row{0xE2, {0, 0, 0xDB, 0}},         // 'ろ' key: ﾛ
};

using Table = std::array<std::array<int, 4>, 256>;

constexpr Table buildKeyMap() {
    Table t{};
    auto fill = [&t](int vk, int cell) { t[vk] = {cell, cell, cell, cell}; };
    for (const auto& [vk, cell] : kSameInAllColumns)
        fill(vk, cell);
    fill(0xF1, '\\'); // カタカナ: to Wabun
    fill(0xF2, '\\'); // ひらがな: to Wabun
    for (int k = 0; k < 10; ++k)
        fill(0x60 + k, '0' + k); // keypad 0-9
    for (int k = 0; k < 10; ++k)
        fill(0x70 + k, kKeyMemory1 + k); // F1-F10: memories 1-10
    for (int k = 0; k < 26; ++k) {
        const int letter = 'A' + k;
        t[0x41 + k] = {letter, letter, kLetterKana[k], kLetterKana[k]};
    }
    for (const Row& row : kOtherRows)
        t[row.virtual_key] = row.cells;
    return t;
}

constexpr Table KeyMap = buildKeyMap();

static_assert(KeyMap[0x79][kColumnLatin] == kKeyMemory10); // F10
static_assert(KeyMap[0x7A][kColumnLatin] == 0);            // F11 sends nothing

} // namespace

int keyMapCell(int virtual_key, KeyMapColumn column) {
    if (virtual_key < 0 || virtual_key > 255) return 0;
    return KeyMap[virtual_key][column];
}

KeyMapColumn keyMapColumn(int key_code, bool wabun) {
    const bool shifted = (key_code & kShiftBit) != 0;
    if (wabun) return shifted ? kColumnWabunShift : kColumnWabun;
    return shifted ? kColumnLatinShift : kColumnLatin;
}

} // namespace tavy
