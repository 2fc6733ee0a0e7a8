/*
 * Measures and looks up characters stored as 2-bit elements. normalisePattern lifts the first
 * element to the top pair, where CharUnits reads one element per step and adds up the lengths. The
 * lookups scan in table order and rely on a record with Code 0 to stop.
 */
#include "engine/code_entry.h"

namespace tavy {

std::uint32_t normalisePattern(std::uint32_t pattern) {
    // The count ends the loop for pattern 0, whose top pair stays empty.
    for (int i = 0; i < kMaxElements && topElement(pattern) == kElemEnd; ++i) {
        pattern <<= 2;
    }
    return pattern;
}

int CharUnits(const CodeEntry& entry) {
    // Dot-dash, 0x0006, becomes 0x6000 and gives 2 + 4 + 2 = 8 units.
    std::uint32_t pattern = normalisePattern(entry.Pattern);
    int units = 0;
    for (int i = 0; i < kMaxElements; ++i) {
        switch (topElement(pattern)) {
        case kElemDot: units += 2; break;       // 1 unit of tone, 1 of gap
        case kElemDash: units += 4; break;      // 3 units of tone, 1 of gap
        case kElemWordSpace: units += 2; break; // 2 units of silence
        default: return units + 2;              // the rest of the letter gap
        }
        pattern <<= 2;
    }
    return -1;
}

const CodeEntry* FindByCode(const CodeEntry* table, std::uint32_t code) {
    for (const CodeEntry* entry = table; entry->Code != 0; ++entry) {
        if (entry->Code == code) return entry;
    }
    return nullptr;
}

const CodeEntry* FindByPattern(const CodeEntry* table, std::uint32_t pattern) {
    for (const CodeEntry* entry = table; entry->Code != 0; ++entry) {
        if (entry->Pattern == pattern) return entry;
    }
    return nullptr;
}

} // namespace tavy
