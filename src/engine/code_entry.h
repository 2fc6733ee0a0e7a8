#pragma once
// The code-table record and the operations on element patterns.
//
// A pattern holds up to 8 elements of 2 bits, right-aligned in the table records: the last element
// of the character is in bits 1-0. Before it is played or measured a pattern is normalised, so the
// element to play is in bits 15-14 and every later element follows below it.

#include <cstdint>

namespace tavy {

// One record of a code table, and the unit of the tone stream's queue (as its address).
struct CodeEntry {
    std::uint32_t Pattern; // element pattern in the low 16 bits; 0 for a control record
    std::uint16_t Code;    // character code; a second character, if any, in the high byte
    std::uint16_t filler;  // always 0
};
static_assert(sizeof(CodeEntry) == 8, "a code-table record is 8 bytes");

// The 2-bit elements of a pattern.
enum Element : int { kElemEnd = 0, kElemDot = 1, kElemDash = 2, kElemWordSpace = 3 };

// Up to 8 elements fit in the 16 bits of a pattern.
constexpr int kMaxElements = 8;

// Shifts the pattern left by 2 while its top pair (bits 15-14) is empty, at most 8 times.
std::uint32_t normalisePattern(std::uint32_t pattern);

// The element in the top position (bits 15-14) of a normalised pattern.
constexpr int topElement(std::uint32_t pattern) {
    return static_cast<int>((pattern >> 14) & 3);
}

// Length of the record's character in units, with the gaps after its elements and the letter gap;
// -1 when 8 elements are read without an end (only the 8-dot HH, which is never queued).
int CharUnits(const CodeEntry& entry);

// The first record of `table` whose Code equals `code`, or nullptr when the terminating record
// (Code 0) is reached first.
const CodeEntry* FindByCode(const CodeEntry* table, std::uint32_t code);

// The first record whose 32-bit Pattern equals `pattern` exactly (no normalisation: the decoder
// builds right-aligned patterns), or nullptr.
const CodeEntry* FindByPattern(const CodeEntry* table, std::uint32_t pattern);

} // namespace tavy
