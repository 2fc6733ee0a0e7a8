// The code tables record by record, the lookups in both directions and the character lengths.

#include "engine/code_entry.h"
#include "engine/code_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavy {
namespace {

struct Expected {
    std::uint32_t code;
    const char* elements; // '.' dot, '-' dash, "_" the space's word-space element
};

// Right-aligned pattern of an element string: the last element in bits 1-0.
std::uint32_t patternOf(const std::string& elements) {
    if (elements == "_") return 0xC000; // the word-space element, stored in the top position
    std::uint32_t pattern = 0;
    for (const char element : elements)
        pattern = (pattern << 2) | (element == '.' ? 1u : 2u);
    return pattern;
}

// Elements of a 2-bit pattern, read from the top after normalising.
std::string elementsOf(std::uint32_t pattern) {
    std::string text;
    pattern = normalisePattern(pattern);
    for (int i = 0; i < 8 && topElement(pattern) != kElemEnd; ++i, pattern <<= 2) {
        text += "?.-_"[topElement(pattern)];
    }
    return text;
}

const std::vector<Expected> kLatin = {
    {0x41, ".-"},         // A
    {0x42, "-..."},       // B
    {0x43, "-.-."},       // C
    {0x44, "-.."},        // D
    {0x45, "."},          // E
    {0x46, "..-."},       // F
    {0x47, "--."},        // G
    {0x48, "...."},       // H
    {0x49, ".."},         // I
    {0x4A, ".---"},       // J
    {0x4B, "-.-"},        // K
    {0x4C, ".-.."},       // L
    {0x4D, "--"},         // M
    {0x4E, "-."},         // N
    {0x4F, "---"},        // O
    {0x50, ".--."},       // P
    {0x51, "--.-"},       // Q
    {0x52, ".-."},        // R
    {0x53, "..."},        // S
    {0x54, "-"},          // T
    {0x55, "..-"},        // U
    {0x56, "...-"},       // V
    {0x57, ".--"},        // W
    {0x58, "-..-"},       // X
    {0x59, "-.--"},       // Y
    {0x5A, "--.."},       // Z
    {0x31, ".----"},      // 1
    {0x32, "..---"},      // 2
    {0x33, "...--"},      // 3
    {0x34, "....-"},      // 4
    {0x35, "....."},      // 5
    {0x36, "-...."},      // 6
    {0x37, "--..."},      // 7
    {0x38, "---.."},      // 8
    {0x39, "----."},      // 9
    {0x30, "-----"},      // 0
    {0x2E, ".-.-.-"},     // .
    {0x2C, "--..--"},     // ,
    {0x3A, "---..."},     // :
    {0x3F, "..--.."},     // ?
    {0x27, ".----."},     // '
    {0x2D, "-....-"},     // -
    {0x28, "-.--."},      // (
    {0x29, "-.--.-"},     // )
    {0x2F, "-..-."},      // /
    {0x22, ".-..-."},     // "
    {0x40, ".--.-."},     // @
    {0x4848, "........"}, // HH
    {0x5442, "-...-"},    // BT
    {0x5241, ".-.-."},    // AR
    {0x5341, ".-..."},    // AS
    {0x4156, "...-.-"},   // VA
    {0xDF, "..--."},      // ﾟ
    {0xCECE, "-..-.."},   // ﾎﾎ
    {0xB3B3, "..-..-"},   // ｳｳ
    {0xDACE, "-..---"},   // ﾎﾚ
    {0xC0D7, "...-."},    // ﾗﾀ
    {0xB0, ".--.-"},      // ｰ
    {0xA3, ".-.-.."},     // ｣
    {0x20, "_"},          // space
};

const std::vector<Expected> kWabun = {
    {0xB2, ".-"},         // ｲ
    {0xDB, ".-.-"},       // ﾛ
    {0xCA, "-..."},       // ﾊ
    {0xC6, "-.-."},       // ﾆ
    {0xCE, "-.."},        // ﾎ
    {0xCD, "."},          // ﾍ
    {0xC4, "..-.."},      // ﾄ
    {0xC1, "..-."},       // ﾁ
    {0xD8, "--."},        // ﾘ
    {0xC7, "...."},       // ﾇ
    {0xD9, "-.--."},      // ﾙ
    {0xA6, ".---"},       // ｦ
    {0xDC, "-.-"},        // ﾜ
    {0xB6, ".-.."},       // ｶ
    {0xD6, "--"},         // ﾖ
    {0xC0, "-."},         // ﾀ
    {0xDA, "---"},        // ﾚ
    {0xBF, "---."},       // ｿ
    {0xC2, ".--."},       // ﾂ
    {0xC8, "--.-"},       // ﾈ
    {0xC5, ".-."},        // ﾅ
    {0xD7, "..."},        // ﾗ
    {0xD1, "-"},          // ﾑ
    {0xB3, "..-"},        // ｳ
    {0x60, ".-..-"},      // ヰ
    {0xC9, "..--"},       // ﾉ
    {0xB5, ".-..."},      // ｵ
    {0xB8, "...-"},       // ｸ
    {0xD4, ".--"},        // ﾔ
    {0xCF, "-..-"},       // ﾏ
    {0xB9, "-.--"},       // ｹ
    {0xCC, "--.."},       // ﾌ
    {0xBA, "----"},       // ｺ
    {0xB4, "-.---"},      // ｴ
    {0xC3, ".-.--"},      // ﾃ
    {0xB1, "--.--"},      // ｱ
    {0xBB, "-.-.-"},      // ｻ
    {0xB7, "-.-.."},      // ｷ
    {0xD5, "-..--"},      // ﾕ
    {0xD2, "-...-"},      // ﾒ
    {0xD0, "..-.-"},      // ﾐ
    {0xBC, "--.-."},      // ｼ
    {0x7E, ".--.."},      // ヱ
    {0xCB, "--..-"},      // ﾋ
    {0xD3, "-..-."},      // ﾓ
    {0xBE, ".---."},      // ｾ
    {0xBD, "---.-"},      // ｽ
    {0xDD, ".-.-."},      // ﾝ
    {0xDE, ".."},         // ﾞ
    {0xDF, "..--."},      // ﾟ
    {0x31, ".----"},      // 1
    {0x32, "..---"},      // 2
    {0x33, "...--"},      // 3
    {0x34, "....-"},      // 4
    {0x35, "....."},      // 5
    {0x36, "-...."},      // 6
    {0x37, "--..."},      // 7
    {0x38, "---.."},      // 8
    {0x39, "----."},      // 9
    {0x30, "-----"},      // 0
    {0xB0, ".--.-"},      // ｰ
    {0xA4, ".-.-.-"},     // ､
    {0xA3, ".-.-.."},     // ｣
    {0x28, "-.--.-"},     // (
    {0x29, ".-..-."},     // )
    {0xCECE, "-..-.."},   // ﾎﾎ
    {0xB3B3, "..-..-"},   // ｳｳ
    {0xDACE, "-..---"},   // ﾎﾚ
    {0xC0D7, "...-."},    // ﾗﾀ
    {0x2C, "--..--"},     // ,
    {0x3A, "---..."},     // :
    {0x3F, "..--.."},     // ?
    {0x27, ".----."},     // '
    {0x2D, "-....-"},     // -
    {0x4848, "........"}, // HH
    {0x4156, "...-.-"},   // VA
    {0x20, "_"},          // space
};

void expectTable(const CodeEntry* table, const std::vector<Expected>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i) + " " + expected[i].elements);
        EXPECT_EQ(table[i].Code, expected[i].code);
        EXPECT_EQ(table[i].Pattern, patternOf(expected[i].elements));
        EXPECT_EQ(table[i].filler, 0);
    }
    // The terminating record.
    EXPECT_EQ(table[expected.size()].Code, 0);
    EXPECT_EQ(table[expected.size()].Pattern, 0u);
}

TEST(CodeTables, LatinTable_holdsEveryRecordInOrder) {
    ASSERT_EQ(kLatin.size(), 60u);
    expectTable(LatinTable, kLatin);
}

TEST(CodeTables, WabunTable_holdsEveryRecordInOrder) {
    ASSERT_EQ(kWabun.size(), 77u);
    expectTable(WabunTable, kWabun);
}

TEST(CodeTables, patternExamples_matchTheirHexForms) {
    EXPECT_EQ(patternOf(".-"), 0x0006u);
    EXPECT_EQ(patternOf("-..."), 0x0095u);
    EXPECT_EQ(patternOf("-----"), 0x02AAu);
    EXPECT_EQ(patternOf("........"), 0x5555u);
}

TEST(CodeTables, eachTable_hasNoSharedCodeOrPattern) {
    for (const CodeEntry* table : {LatinTable, WabunTable}) {
        for (const CodeEntry* a = table; a->Code != 0; ++a) {
            for (const CodeEntry* b = a + 1; b->Code != 0; ++b) {
                EXPECT_NE(a->Code, b->Code);
                EXPECT_NE(a->Pattern, b->Pattern);
            }
        }
    }
}

TEST(CodeTables, FindByCode_findsEveryRecordOfItsTable) {
    for (const auto& [table, expected] :
         {std::pair{LatinTable, &kLatin}, std::pair{WabunTable, &kWabun}}) {
        for (const Expected& e : *expected) {
            const CodeEntry* entry = FindByCode(table, e.code);
            ASSERT_NE(entry, nullptr) << std::hex << e.code;
            EXPECT_EQ(elementsOf(entry->Pattern),
                      std::string(e.elements) == "_" ? "_" : e.elements);
        }
    }
}

TEST(CodeTables, FindByPattern_findsEveryRecordByItsRightAlignedPattern) {
    for (const auto& [table, expected] :
         {std::pair{LatinTable, &kLatin}, std::pair{WabunTable, &kWabun}}) {
        for (const Expected& e : *expected) {
            const CodeEntry* entry = FindByPattern(table, patternOf(e.elements));
            ASSERT_NE(entry, nullptr) << e.elements;
            EXPECT_EQ(entry->Code, e.code);
        }
    }
}

// Every string of 1 to 8 elements, as the decoder can key it: it names at most one record, that
// record sounds exactly that string, and every keyable record of a table is named by one string.
TEST(CodeTables, everyElementString_mapsBackToTheCharacterThatSoundsIt) {
    for (const CodeEntry* table : {LatinTable, WabunTable}) {
        int records = 0;
        for (const CodeEntry* e = table; e->Code != 0; ++e)
            if (e->Pattern != 0xC000) ++records; // the space is keyed as silence, not elements
        int named = 0;
        for (int length = 1; length <= kMaxElements; ++length) {
            for (unsigned bits = 0; bits < (1u << length); ++bits) {
                std::string elements;
                for (int i = length - 1; i >= 0; --i)
                    elements += (bits >> i) & 1 ? '-' : '.';
                const CodeEntry* entry = FindByPattern(table, patternOf(elements));
                if (entry == nullptr) continue;
                ++named;
                EXPECT_EQ(elementsOf(entry->Pattern), elements);
                // The character found sends the same entry back.
                if ((entry->Code >> 8) == 0) {
                    EXPECT_EQ(FindByCode(table, entry->Code), entry);
                }
            }
        }
        EXPECT_EQ(named, records);
    }
}

TEST(CodeTables, FindByCode_returnsNone_forBytesInNeitherTable) {
    for (const std::uint32_t code : {0x61u /* a */, 0x80u, 0xA0u, 0x00u, 0x5Bu, 0xFFu}) {
        EXPECT_EQ(FindByCode(LatinTable, code), nullptr) << code;
        EXPECT_EQ(FindByCode(WabunTable, code), nullptr) << code;
    }
}

TEST(CodeTables, FindByPattern_doesNotNormalise) {
    // A's elements moved to the top are not A's table pattern.
    EXPECT_EQ(FindByPattern(LatinTable, normalisePattern(patternOf(".-"))), nullptr);
    EXPECT_EQ(FindByPattern(LatinTable, 0), nullptr);
}

TEST(CodeTables, sendDirection_distinguishesTheAlphabets) {
    // .-.-. is AR in Latin and ﾝ in Wabun; -..--- is ﾎﾚ in both.
    EXPECT_EQ(FindByPattern(LatinTable, patternOf(".-.-."))->Code, 0x5241);
    EXPECT_EQ(FindByPattern(WabunTable, patternOf(".-.-."))->Code, 0xDD);
    EXPECT_EQ(FindByPattern(LatinTable, patternOf("-..---"))->Code, 0xDACE);
    EXPECT_EQ(FindByPattern(WabunTable, patternOf("-..---"))->Code, 0xDACE);
    // The parentheses differ between the tables.
    EXPECT_EQ(FindByCode(LatinTable, '(')->Pattern, patternOf("-.--."));
    EXPECT_EQ(FindByCode(WabunTable, '(')->Pattern, patternOf("-.--.-"));
    EXPECT_EQ(FindByCode(LatinTable, ')')->Pattern, patternOf("-.--.-"));
    EXPECT_EQ(FindByCode(WabunTable, ')')->Pattern, patternOf(".-..-."));
}

// A dot is 2 units with its gap, a dash 4, the word-space element 2, the end of the letter 2.
int unitsByHand(const std::string& elements) {
    if (elements == "_") return 4;
    int units = 2;
    for (const char element : elements)
        units += element == '.' ? 2 : 4;
    return units;
}

TEST(CodeTables, CharUnits_ofEveryQueueableRecord) {
    for (const auto& [table, expected] :
         {std::pair{LatinTable, &kLatin}, std::pair{WabunTable, &kWabun}}) {
        for (const Expected& e : *expected) {
            if (e.code > 0xFF) continue; // two-character records are never queued
            EXPECT_EQ(CharUnits(*FindByCode(table, e.code)), unitsByHand(e.elements)) << e.elements;
        }
    }
}

TEST(CodeTables, CharUnits_examples) {
    EXPECT_EQ(CharUnits(*FindByCode(LatinTable, 'E')), 4);
    EXPECT_EQ(CharUnits(*FindByCode(LatinTable, 'T')), 6);
    EXPECT_EQ(CharUnits(*FindByCode(LatinTable, 'A')), 8);
    EXPECT_EQ(CharUnits(*FindByCode(LatinTable, ' ')), 4);
    EXPECT_EQ(CharUnits(*FindByCode(WabunTable, 0xDE)), 6); // ﾞ
    EXPECT_EQ(CharUnits(*FindByCode(LatinTable, '.')), 20);
    int paris = 0;
    for (const char c : std::string("PARIS "))
        paris += CharUnits(*FindByCode(LatinTable, c));
    EXPECT_EQ(paris, 50);
}

TEST(CodeTables, CharUnits_isMinusOne_forTheEightDotHH) {
    EXPECT_EQ(CharUnits(*FindByPattern(LatinTable, 0x5555)), -1);
}

TEST(CodeTables, normalisePattern_movesTheFirstElementToTheTop) {
    EXPECT_EQ(normalisePattern(0x0006), 0x6000u); // A
    EXPECT_EQ(normalisePattern(0xC000), 0xC000u); // space, already on top
    EXPECT_EQ(normalisePattern(0x5555), 0x5555u); // 8 elements fill the 16 bits
    EXPECT_EQ(normalisePattern(0), 0u);           // at most 8 shifts
}

} // namespace
} // namespace tavy
