#pragma once
// The two Morse code tables: `LatinTable` ("欧文") and `WabunTable` ("和文"). Constant data; each
// ends with a terminating record (Code 0, Pattern 0).

#include "engine/code_entry.h"

namespace tavy {

constexpr int kLatinRecords = 60;
constexpr int kWabunRecords = 77;

// Records plus the terminating record.
extern const CodeEntry LatinTable[kLatinRecords + 1];
extern const CodeEntry WabunTable[kWabunRecords + 1];

// Two-character codes the decoder acts on: the alphabet switches.
constexpr std::uint16_t kCodeHoRe = 0xDACE; // ﾎﾚ: from Latin to Wabun
constexpr std::uint16_t kCodeRaTa = 0xC0D7; // ﾗﾀ: from Wabun back to Latin

// The table of one alphabet.
inline const CodeEntry* tableFor(bool wabun) {
    return wabun ? WabunTable : LatinTable;
}

} // namespace tavy
