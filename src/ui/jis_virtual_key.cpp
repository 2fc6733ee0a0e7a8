/*
 * Finds a virtual-key code by two separate routes: a key's position through a table, or Qt's key
 * code through ranges and a switch. The table is written as readable pairs and expanded at compile
 * time into an array indexed by evdev code, so a lookup is one subtraction, one bounds check and
 * one read. Both routes answer 0 for a key they do not know, and the key filter relies on that: it
 * tries the position first and asks for the Qt key only when the position gave 0. Nothing here
 * changes at run time.
 */
#include "ui/jis_virtual_key.h"

#include <Qt>

#include <array>
#include <utility>

namespace tavy {

namespace {

// evdev code -> virtual key, for every key of the Japanese 109 keyboard.
constexpr std::pair<int, int> kEvdevToVirtualKey[] = {
    {1, 0x1B},                                                   // Esc
    {2, 0x31},   {3, 0x32},  {4, 0x33},  {5, 0x34},  {6, 0x35},  // 1-5
    {7, 0x36},   {8, 0x37},  {9, 0x38},  {10, 0x39}, {11, 0x30}, // 6-0
    {12, 0xBD},                                                  // - =
    {13, 0xDE},                                                  // ^ ~
    {14, 0x08},                                                  // Backspace
    {15, 0x09},                                                  // Tab
    {16, 'Q'},   {17, 'W'},  {18, 'E'},  {19, 'R'},  {20, 'T'},  {21, 'Y'},
    {22, 'U'},   {23, 'I'},  {24, 'O'},  {25, 'P'},  {26, 0xC0}, // @ `
    {27, 0xDB},                                                  // [ {
    {28, 0x0D},                                                  // Enter
    {29, 0x11},                                                  // left Ctrl
    {30, 'A'},   {31, 'S'},  {32, 'D'},  {33, 'F'},  {34, 'G'},  {35, 'H'},
    {36, 'J'},   {37, 'K'},  {38, 'L'},  {39, 0xBB}, // ; +
    {40, 0xBA},                                      // : *
    {41, 0xF4},                                      // 半角/全角
    {42, 0x10},                                      // left Shift
    {43, 0xDD},                                      // ] }
    {44, 'Z'},   {45, 'X'},  {46, 'C'},  {47, 'V'},  {48, 'B'},  {49, 'N'},
    {50, 'M'},   {51, 0xBC},                                     // , <
    {52, 0xBE},                                                  // . >
    {53, 0xBF},                                                  // / ?
    {54, 0x10},                                                  // right Shift
    {55, 0x6A},                                                  // keypad *
    {56, 0x12},                                                  // left Alt
    {57, 0x20},                                                  // Space
    {58, 0xF0},                                                  // 英数 (Caps Lock)
    {59, 0x70},  {60, 0x71}, {61, 0x72}, {62, 0x73}, {63, 0x74}, // F1-F5
    {64, 0x75},  {65, 0x76}, {66, 0x77}, {67, 0x78}, {68, 0x79}, // F6-F10
    {69, 0x90},                                                  // Num Lock
    {70, 0x91},                                                  // Scroll Lock
    {71, 0x67},  {72, 0x68}, {73, 0x69},                         // keypad 7-9
    {74, 0x6D},                                                  // keypad -
    {75, 0x64},  {76, 0x65}, {77, 0x66},                         // keypad 4-6
    {78, 0x6B},                                                  // keypad +
    {79, 0x61},  {80, 0x62}, {81, 0x63}, {82, 0x60},             // keypad 1-3, 0
    {83, 0x6E},                                                  // keypad .
    {87, 0x7A},                                                  // F11
    {88, 0x7B},                                                  // F12
    {89, 0xE2},                                                  // ろ \ _
    {90, 0xF1},                                                  // カタカナ
    {91, 0xF2},                                                  // ひらがな
    {92, 0x1C},                                                  // 変換
    {93, 0xF2},                                                  // カタカナ/ひらがな
    {94, 0x1D},                                                  // 無変換
    {96, 0x0D},                                                  // keypad Enter
    {97, 0x11},                                                  // right Ctrl
    {98, 0x6F},                                                  // keypad /
    {99, 0x2C},                                                  // Print Screen
    {100, 0x12},                                                 // right Alt
    {102, 0x24},                                                 // Home
    {103, 0x26},                                                 // Up
    {104, 0x21},                                                 // Page Up
    {105, 0x25},                                                 // Left
    {106, 0x27},                                                 // Right
    {107, 0x23},                                                 // End
    {108, 0x28},                                                 // Down
    {109, 0x22},                                                 // Page Down
    {110, 0x2D},                                                 // Insert
    {111, 0x2E},                                                 // Delete
    {119, 0x13},                                                 // Pause
    {124, 0xDC},                                                 // ¥ |
    {125, 0x5B},                                                 // left Windows
    {126, 0x5C},                                                 // right Windows
    {127, 0x5D},                                                 // Menu
};

// X11 key codes start at 8, so evdev 1 (Esc) arrives as 9.
constexpr int kX11KeycodeOffset = 8;

// Spreads the pairs over an array indexed by evdev code: {16, 'Q'} sets element 16. The empty
// braces zero the array first, so codes without a pair, such as 84, keep the 0 that means no key.
// If an evdev code were listed twice, the later pair would win silently.
constexpr std::array<int, 256> buildTable() {
    std::array<int, 256> table{};
    for (const auto& [evdev, vk] : kEvdevToVirtualKey)
        table[evdev] = vk;
    return table;
}

// Being constexpr, the table is ready before any code runs, and a pair with an evdev code of 256
// or more would stop the compilation instead of writing past the end.
constexpr std::array<int, 256> kTable = buildTable();

} // namespace

// Example: scan code 24 is evdev 16, which gives 'Q' (0x51); scan code 132 is evdev 124, the ¥
// key, which gives 0xDC.
int virtualKeyOfScanCode(std::uint32_t native_scan_code) {
    // Must come before the subtraction, which is unsigned: an event with scan code 0 would wrap
    // round to a huge evdev number.
    if (native_scan_code < kX11KeycodeOffset) return 0;
    const std::uint32_t evdev = native_scan_code - kX11KeycodeOffset;
    // Scan codes from 264 up lie past the table and give 0, the same answer as a gap inside it.
    return evdev < kTable.size() ? kTable[evdev] : 0;
}

// Letters, digits and F1 to F12 are consecutive in both numberings, so an offset from the first of
// each range is enough; the remaining keys need a case each.
int virtualKeyOfQtKey(int qt_key) {
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
    // Only a key that Qt reports as a digit matches. If Shift turns it into a symbol, Qt reports
    // the symbol's code, which has no case below unless it is one of the four punctuation keys,
    // and the result is 0.
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
    // Example: Key_F5 is 4 past Key_F1, giving 0x74, the same code the table holds for evdev 63.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return 0x70 + (qt_key - Qt::Key_F1);
    switch (qt_key) {
    // The main and the keypad Enter share one virtual key, as evdev 28 and 96 do in the table.
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    // Left and right modifiers give the same code here and in the table; the key filter tells the
    // sides apart by keysym.
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_End: return 0x23;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // Other punctuation has no case: Key_At and Key_Colon give 0 here, although the table knows
    // their positions as 0xC0 and 0xBA.
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    case Qt::Key_Minus: return 0xBD;
    // The table has no entry with this code, so it can come only from this route.
    case Qt::Key_Kana_Shift: return 0x15;
    case Qt::Key_Eisu_toggle: return 0xF0;
    case Qt::Key_Katakana: return 0xF1;
    // Both give 0xF2, matching evdev 91 and 93; Katakana alone is 0xF1, as evdev 90 is.
    case Qt::Key_Hiragana:
    case Qt::Key_Hiragana_Katakana: return 0xF2;
    case Qt::Key_Zenkaku_Hankaku: return 0xF4;
    // For the key filter 0 means there is nothing to hand to FormKeyDown; it then only consumes
    // the key while a practice runs.
    default: return 0;
    }
}

} // namespace tavy
