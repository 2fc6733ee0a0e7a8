/*
 * Checks the note table against the equal-tempered formula and a few fixed values, and the
 * conversion from speed to unit length in whole milliseconds.
 */
#include "engine/note_hz.h"
#include "engine/tone_params.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavy {
namespace {

TEST(NoteHz, everyNote_isTheRoundedEqualTemperedFrequency) {
    for (int note = 0; note < kNoteCount; ++note) {
        // Note 69 is 440 Hz and twelve notes double it: note 60 gives 261.63, which the floor of
        // hz + 0.5 turns into 262.
        const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        EXPECT_EQ(NoteHz[note], static_cast<int>(std::floor(hz + 0.5))) << "note " << note;
    }
}

TEST(NoteHz, examples) {
    EXPECT_EQ(NoteHz[0], 8);
    EXPECT_EQ(NoteHz[15], 19);
    EXPECT_EQ(NoteHz[60], 262);
    EXPECT_EQ(NoteHz[64], 330);
    EXPECT_EQ(NoteHz[69], 440);
    EXPECT_EQ(NoteHz[127], 12544);
}

TEST(UnitTime, unitMsForSpeed_isSixThousandOverTheSpeed) {
    EXPECT_EQ(unitMsForSpeed(50), 120u);
    EXPECT_EQ(unitMsForSpeed(5), 1200u);
    EXPECT_EQ(unitMsForSpeed(500), 12u);
    EXPECT_EQ(unitMsForSpeed(300), 20u);
    EXPECT_EQ(unitMsForSpeed(7), 857u); // integer division
}

} // namespace
} // namespace tavy
