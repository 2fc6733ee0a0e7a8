#pragma once
// `KeyMap`: what a key of the (Japanese) keyboard sends in keyboard-input practice, by virtual-key
// code and column. A cell is 0 (nothing), a character byte, a keyboard memory (-15 .. -6 for
// memories 1 .. 10) or `kKeyPlayFile`.

#include <cstdint>

namespace tavy {

enum KeyMapColumn : int { kColumnLatin = 0, kColumnLatinShift, kColumnWabun, kColumnWabunShift };

// The cell that plays the data file (Home and F12).
constexpr int kKeyPlayFile = 36;
// The cells of the keyboard memories: kKeyMemory1 for memory 1 up to kKeyMemory1 + 9 for memory 10.
constexpr int kKeyMemory1 = -15;
constexpr int kKeyMemory10 = -6;

// The cell of a virtual key (0-255) in a column; 0 for a key outside that range.
int keyMapCell(int virtual_key, KeyMapColumn column);

// The column for a key code (virtual key in bits 0-7, bit 8 = Shift) in the given alphabet.
KeyMapColumn keyMapColumn(int key_code, bool wabun);

} // namespace tavy
