/*
 * Turns key-down and key-up times into shown characters. keyUp classifies and stores a mark,
 * keyDown classifies the silence that has just ended, and advanceTo, which keyDown calls first,
 * closes the character and posts the space once the silence is long enough. completeCharacter
 * looks the stored marks up as a pattern and tries a repair when they make no code. The learnt
 * lengths set the boundaries, so an edge can move the thresholds that later edges are judged by.
 */
#include "training/adaptive_decoder.h"

#include "engine/code_tables.h"
#include "engine/show_char_sink.h"
#include "engine/shown_character.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavy {

namespace {
// Morse proportions in dots, used for the guesses: a 60 ms unit gives a 180 ms dash, a 180 ms
// letter gap and a 420 ms word gap.
constexpr double kDashDots = 3.0;
constexpr double kLetterGapDots = 3.0;
constexpr double kWordGapDots = 7.0;
// A silence longer than this many learnt word gaps is a pause, not a word gap of the hand; until
// the word gaps are known, one longer than this many dots.
constexpr double kPauseWordGaps = 2.0;
constexpr double kPauseDots = 50.0;
// A word gap is at least this many element gaps, whatever the learnt letter and word gaps say:
// after a change of speed the element gaps, the most frequent, are learnt first.
constexpr double kLeastWordGapElementGaps = 4.0;

double msOf(TimeNs ns) {
    return static_cast<double>(ns) / static_cast<double>(kNsPerMs);
}
TimeNs nsOf(double ms) {
    return static_cast<TimeNs>(std::llround(ms * kNsPerMs));
}
} // namespace

AdaptiveDecoder::AdaptiveDecoder(const AdaptiveDecoderConfig& config, AdaptiveDecoderSink& sink)
    : m_config(config), m_sink(sink),
      m_marks(config.first_unit_ms, kDashDots * config.first_unit_ms),
      m_gaps(config.first_unit_ms, kLetterGapDots * config.first_unit_ms),
      m_words(kLetterGapDots * config.first_unit_ms, kWordGapDots * config.first_unit_ms),
      m_wabun(config.wabun) {}

void AdaptiveDecoder::keyDown(TimeNs t) {
    if (m_down) return;
    // Must come before the learning below, which moves the thresholds: what this silence completes
    // is posted by the boundaries that held while it lasted.
    advanceTo(t);
    if (m_seen_up) {
        const double gap_ms = msOf(t - m_up_t);
        if (gap_ms < m_gaps.threshold()) {
            m_gaps.learn(gap_ms, false);
            // Entry i is the gap before mark i, the mark now starting; completeCharacter reads the
            // entries from 1.
            if (m_mark_count < kMaxMarks) m_gap_ms[static_cast<std::size_t>(m_mark_count)] = gap_ms;
            measured(KeyedElement::ElementGap, t, gap_ms);
        } else if (gap_ms < wordThresholdMs()) {
            // A letter gap is the long side of m_gaps and the short side of m_words, so it teaches
            // both.
            m_gaps.learn(gap_ms, true);
            m_words.learn(gap_ms, false);
            measured(KeyedElement::LetterGap, t, gap_ms);
        } else if (gap_ms <= pauseMs()) {
            m_words.learn(gap_ms, true);
            measured(KeyedElement::WordGap, t, gap_ms);
        }
    }
    m_down = true;
    m_down_t = t;
}

void AdaptiveDecoder::keyUp(TimeNs t) {
    if (!m_down) return;
    m_down = false;
    m_seen_up = true;
    m_up_t = t;
    m_space_due = true;
    const double mark_ms = msOf(t - m_down_t);
    const bool dash = m_marks.isHigh(mark_ms);
    m_marks.learn(mark_ms, dash);
    // Until the gaps show their own groups, they follow the dot.
    m_gaps.guess(m_marks.low(), kLetterGapDots * m_marks.low());
    // Follows the guess for m_gaps because it builds on its letter gap: 180 ms gives a word gap of
    // 180 * 7 / 3 = 420 ms.
    m_words.guess(m_gaps.high(), m_gaps.high() * kWordGapDots / kLetterGapDots);
    if (m_mark_count < kMaxMarks) {
        m_mark_ms[static_cast<std::size_t>(m_mark_count)] = mark_ms;
        ++m_mark_count;
    } else {
        // A seventeenth mark makes completeCharacter drop the whole run instead of reading its
        // first 16.
        m_overflow = true;
    }
    // Reported after the learning, so the length in units already reflects this mark.
    measured(dash ? KeyedElement::Dash : KeyedElement::Dot, t, mark_ms);
}

void AdaptiveDecoder::advanceTo(TimeNs t) {
    if (m_down || !m_seen_up) return;
    // Posts carry the moment the boundary was passed, not t, so their times do not depend on how
    // often this is called.
    const TimeNs letter_at = m_up_t + nsOf(m_gaps.threshold());
    if (m_mark_count > 0 && t >= letter_at) completeCharacter(letter_at);
    const TimeNs word_at = m_up_t + nsOf(wordThresholdMs());
    if (m_space_due && t >= word_at) {
        // Keeps repeated calls during one silence to a single space; the next keyUp raises the
        // flag again.
        m_space_due = false;
        m_sink.postShow(showchar::kSpace, word_at);
    }
}

void AdaptiveDecoder::finish(TimeNs t) {
    if (m_down) keyUp(t);
    advanceTo(t);
    // The silence may still be short of the letter boundary, and is zero after the forced key-up
    // above; the end of the session closes the character regardless.
    if (m_mark_count > 0) completeCharacter(t);
}

double AdaptiveDecoder::wordThresholdMs() const {
    // Element gaps of 60 ms keep the boundary at 240 ms or more.
    return std::max(m_words.threshold(), kLeastWordGapElementGaps * m_gaps.low());
}

double AdaptiveDecoder::pauseMs() const {
    // A confirmed word gap of 420 ms puts the limit at 840 ms; before that, a 60 ms dot puts it at
    // 3000 ms.
    return m_words.confirmed() ? kPauseWordGaps * m_words.high() : kPauseDots * m_marks.low();
}

void AdaptiveDecoder::measured(KeyedElement kind, TimeNs end, double ms) {
    m_sink.elementMeasured({kind, end, ms, ms / unitMs()});
}

// Packs two bits per mark, the first mark highest: 1 for a dot, 2 for a dash, so dot dash is
// binary 0110. Marks are judged afresh by the present threshold, so one measured as a dot may
// count as a dash here. The mark at index `flipped` is inverted; -1 inverts none.
std::uint32_t AdaptiveDecoder::patternOf(int from, int to, int flipped) const {
    std::uint32_t pattern = 0;
    for (int i = from; i < to; ++i) {
        const bool dash = m_marks.isHigh(m_mark_ms[static_cast<std::size_t>(i)]) != (i == flipped);
        pattern = (pattern << 2) | (dash ? 2u : 1u);
    }
    return pattern;
}

bool AdaptiveDecoder::postPattern(std::uint32_t pattern, TimeNs t) {
    const CodeEntry* entry = FindByPattern(tableFor(m_wabun), pattern);
    if (entry == nullptr) return false;
    forEachShown(*entry, [&](std::uint32_t value) { m_sink.postShow(value, t); });
    if (!m_config.auto_switch) return true;
    // The switch follows the posting, so the signal itself is shown from the old table and the
    // notice comes after it.
    if (m_wabun && entry->Code == kCodeRaTa) {
        m_wabun = false;
        m_sink.postShow(showchar::kLatinNow, t);
    } else if (!m_wabun && entry->Code == kCodeHoRe) {
        m_wabun = true;
        m_sink.postShow(showchar::kWabunNow, t);
    }
    return true;
}

void AdaptiveDecoder::completeCharacter(TimeNs t) {
    const int count = m_mark_count;
    const bool overflow = m_overflow;
    // Cleared ahead of the returns below, so the next character starts empty however this one
    // ends.
    m_mark_count = 0;
    m_overflow = false;
    if (overflow) return;
    if (count <= kMaxElements && postPattern(patternOf(0, count, -1), t)) return;

    // The decision nearest its boundary that makes a code: a mark read the other way ...
    const double unit = unitMs();
    // Both searches share this margin, so a split wins only when strictly nearer its boundary than
    // the best flip. With thresholds at 120 ms and a 60 ms unit, a 110 ms mark (0.17) beats a 100
    // ms gap (0.33).
    double best_margin = std::numeric_limits<double>::infinity();
    int best_flip = -1;
    int best_split = -1;
    const auto valid = [&](int from, int to, int flip) {
        return to - from <= kMaxElements &&
               FindByPattern(tableFor(m_wabun), patternOf(from, to, flip)) != nullptr;
    };
    if (count <= kMaxElements) {
        for (int i = 0; i < count; ++i) {
            const double margin =
                std::abs(m_mark_ms[static_cast<std::size_t>(i)] - m_marks.threshold()) / unit;
            if (margin < best_margin && valid(0, count, i)) {
                best_margin = margin;
                best_flip = i;
                best_split = -1;
            }
        }
    }
    // ... or a gap inside it read as a letter gap.
    for (int i = 1; i < count; ++i) {
        const double margin =
            std::abs(m_gap_ms[static_cast<std::size_t>(i)] - m_gaps.threshold()) / unit;
        // The length limit applies to each half, so a split can still read a run too long for one
        // character.
        if (margin < best_margin && valid(0, i, -1) && valid(i, count, -1)) {
            best_margin = margin;
            best_split = i;
            best_flip = -1;
        }
    }
    if (best_flip >= 0) {
        postPattern(patternOf(0, count, best_flip), t);
    } else if (best_split >= 0) {
        postPattern(patternOf(0, best_split, -1), t);
        postPattern(patternOf(best_split, count, -1), t);
    }
}

} // namespace tavy
