/*
 * Pins the table of instrument names: no entry is empty, and a sample of entries keeps its index
 * and exact spelling. Index 0 is the system beep, so the instruments start at 1, one above the
 * program number sent over MIDI.
 */
#include "sound/gm_names.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

TEST(GMNames, everyEntryHasAName) {
    for (int i = 0; i < kGMNameCount; ++i)
        EXPECT_FALSE(GMNames[i].empty()) << "index " << i;
}

TEST(GMNames, keepsTheProgramsOrderAndSpelling) {
    struct Case {
        int index;
        const char* name;
    };
    // The names are compared letter by letter, so respelling one in the table fails here.
    const Case cases[] = {
        {0, "System Beep"},       {1, "Acoustic Grand Piano"},
        {4, "Honkey-tonk Piano"}, {8, "Clavi"},
        {13, "Marinmba"},         {25, "Acoustic Guitar(nylon)"},
        {32, "Guitar harmonics"}, {47, "Orchestral Horp"},
        {53, "Choir Ashs"},       {58, "Trumbone"},
        {81, "Lead 1(square)"},   {88, "Lead 8(bass+lead)"},
        {100, "FX 4(atmospher)"}, {110, "Bag pipe"},
        {112, "Shanai"},          {126, "Gelicopter"},
        {127, "Applause"},        {128, "Gunshot"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GMNames[c.index], c.name) << "index " << c.index;
}

} // namespace
} // namespace tavy
