// Farnsworth and Wordsworth spacing: the stretched units against the ARRL formula, and the
// schedule of units the keying timer follows.

#include "engine/stretched_spacing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavy {
namespace {

struct UnitCase {
    int character_cpm;
    int effective_cpm;
    SpacingMode mode;
    bool on;
};

TEST(StretchedSpacingTest, unitsFollowTheFormula_andTheSpacingIsOffWhenNotSlower) {
    const UnitCase cases[] = {
        {90, 25, SpacingMode::Farnsworth, true},   // 18 wpm characters, 5 wpm
        {125, 75, SpacingMode::Farnsworth, true},  // 25 wpm, 15 wpm
        {125, 90, SpacingMode::Farnsworth, true},  // 25 wpm, 18 wpm
        {125, 90, SpacingMode::Wordsworth, true},  //
        {500, 5, SpacingMode::Wordsworth, true},   // the extremes
        {125, 0, SpacingMode::Farnsworth, false},  // off
        {125, 125, SpacingMode::Farnsworth, false} // not slower: nothing to stretch
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character_cpm << "/" << c.effective_cpm);
        const unsigned unit_ms = 6000u / static_cast<unsigned>(c.character_cpm);
        const StretchedSpacing spacing(unit_ms, c.character_cpm, c.effective_cpm, c.mode);
        ASSERT_EQ(spacing.on(), c.on);
        const double uc = unit_ms * 1e6;
        if (!c.on) {
            EXPECT_DOUBLE_EQ(spacing.letterUnitNs(), uc);
            EXPECT_DOUBLE_EQ(spacing.wordUnitNs(), uc);
            continue;
        }
        const double us = 6000.0 / c.effective_cpm * 1e6;
        if (c.mode == SpacingMode::Farnsworth) {
            const double tf = (50 * us - 31 * uc) / 19; // ARRL: t_a * 3 / 19
            // A letter gap (one unit of the character speed and two stretched) is 3 t_f; a word
            // gap adds four stretched units to it: 7 t_f.
            EXPECT_NEAR(uc + 2 * spacing.letterUnitNs(), 3 * tf, 1e-3);
            EXPECT_NEAR(3 * tf + 4 * spacing.wordUnitNs(), 7 * tf, 1e-3);
        } else {
            EXPECT_DOUBLE_EQ(spacing.letterUnitNs(), uc);
            EXPECT_NEAR(3 * uc + 4 * spacing.wordUnitNs(), 50 * us - 43 * uc, 1e-3);
        }
    }
}

// The keying units of "E E" at 125 cpm (48 ms) with 25 cpm Farnsworth spacing, as the timer plays
// them: each row is the phase before a unit, the state after it and whether it switched the tone.
TEST(StretchedSpacingTest, schedule_stretchesOnlyTheGapUnits_andStaysExact) {
    StretchedSpacing spacing(48, 125, 25, SpacingMode::Farnsworth);
    const double uc = 48e6;
    const double letter = spacing.letterUnitNs();
    const double word = spacing.wordUnitNs();
    using P = KeyingPhase;
    const auto state = [](P phase, int ticks) {
        KeyingState s;
        s.phase = phase;
        s.ticks = ticks;
        return s;
    };
    struct Row {
        P before;
        KeyingState after;
        bool toned;
        double length_ns; // of the unit that follows
    };
    const Row rows[] = {
        {P::Fetch, state(P::Dot, 1), true, uc},     // E's tone
        {P::Dot, state(P::LetterGap, 0), true, uc}, // its silent unit
        {P::LetterGap, state(P::LetterGap, 1), false, letter},
        {P::LetterGap, state(P::Fetch, 0), false, letter},   // the letter gap ends
        {P::Fetch, state(P::WordSpace, 1), false, word},     // the space is taken
        {P::WordSpace, state(P::LetterGap, 0), false, word}, // its letter gap
        {P::LetterGap, state(P::LetterGap, 1), false, word},
        {P::LetterGap, state(P::Fetch, 0), false, word},
        {P::Fetch, state(P::Dot, 1), true, uc}, // the next E
        {P::Dot, state(P::LetterGap, 0), true, uc},
        {P::Fetch, state(P::Fetch, 0), false, uc}, // an empty queue: polled each unit
    };
    double due = uc; // the first unit is one unit after the start
    for (const Row& row : rows) {
        // Due within a ns of the exact sum, not before.
        EXPECT_TRUE(spacing.isDue(static_cast<TimeNs>(std::ceil(due)) + 1));
        EXPECT_FALSE(spacing.isDue(static_cast<TimeNs>(std::floor(due)) - 1));
        spacing.unitPlayed(row.before, row.after, row.toned);
        due += row.length_ns;
    }
}

} // namespace
} // namespace tavy
