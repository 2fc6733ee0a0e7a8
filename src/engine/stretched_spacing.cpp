#include "engine/stretched_spacing.h"

namespace tavy {

namespace {
// 19 spacing units (Farnsworth) halved for the letter gap's two, or 4 word-space units
// (Wordsworth), in an integer scale: 2 * 4 * 19 per character per minute of the effective speed.
constexpr std::int64_t kScalePerCpm = 152;
} // namespace

StretchedSpacing::StretchedSpacing(unsigned unit_ms, int character_cpm, int effective_cpm,
                                   SpacingMode mode)
    : m_on(effective_cpm > 0 && effective_cpm < character_cpm) {
    if (m_on) m_scale = kScalePerCpm * effective_cpm;
    m_unit = std::int64_t{unit_ms} * kNsPerMs * m_scale;
    m_letter_unit = m_unit;
    m_word_unit = m_unit;
    m_due = m_unit;
    if (!m_on) return;
    // 50 units at the effective speed: 50 * 6000 / effective_cpm ms.
    const std::int64_t word = 50 * 6000 * kNsPerMs * kScalePerCpm;
    if (mode == SpacingMode::Farnsworth) {
        const std::int64_t spacing_unit = (word - 31 * m_unit) / 19;
        m_letter_unit = (3 * spacing_unit - m_unit) / 2;
        m_word_unit = spacing_unit;
    } else {
        m_word_unit = (word - 46 * m_unit) / 4;
    }
}

void StretchedSpacing::unitPlayed(KeyingPhase before, const KeyingState& after, bool toned) {
    std::int64_t next = m_unit;
    const bool playing = after.phase == KeyingPhase::Dot || after.phase == KeyingPhase::Dash;
    if (toned || playing) {
        // An element, or the silent unit after one: the character speed.
        m_in_word_space = false;
    } else if (after.phase == KeyingPhase::WordSpace) {
        m_in_word_space = true;
        next = m_word_unit;
    } else if (after.phase == KeyingPhase::LetterGap ||
               (before == KeyingPhase::LetterGap && after.phase == KeyingPhase::Fetch)) {
        // The letter gap after a character, or the one that ends a word space.
        next = m_in_word_space ? m_word_unit : m_letter_unit;
    } else {
        // Waiting for a record, or the pause after a new line.
        m_in_word_space = false;
    }
    m_due += next;
}

} // namespace tavy
