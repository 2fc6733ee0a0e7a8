#pragma once
// A straight-key decoder that follows a human hand. It takes the key's edges with their own
// timestamps (no sampling tick), learns the dot and the dash, the gap inside a character, the
// letter gap and the word gap from the sender as they come, and posts characters as the
// send-practice decoder does (a prosign as "[", its two letters, "]"; a word gap as a space; with
// the automatic switch, "\\" or "^" after ﾎﾚ or ﾗﾀ).
//
//   - A mark is a dash when it is longer than the midpoint of the learnt dot and dash; a gap
//     ends the character when the silence passes the midpoint of the learnt element and letter
//     gaps, and is a word gap past the midpoint of the letter and word gaps. Each boundary follows
//     the hand (see TwoClusters), starting from a guess of the speed; until the hand has shown
//     its gaps, they follow its dot (1, 3 and 7 dots). A character's marks are read when it
//     ends, with what was learnt by then.
//   - A character whose elements make no code is mended by the one decision that was nearest its
//     boundary and gives a code: a mark taken the other way, or a gap read as a letter gap.
//     When nothing gives a code, the character is dropped, as the send-practice decoder does.
//   - Every element is measured against the learnt unit, half of the hand's dot cycle (the learnt
//     dot plus the learnt element gap), for the feedback on the sender's timing.
//   - A silence past twice the learnt word gap (before that, past 50 dots) is a pause: it ends
//     the word, but is neither learnt nor measured.
//   - A guess far from the hand (half or twice its speed, or much longer gaps) may cost the first
//     word or two.
//
// One thread at a time (the thread that sees the edges); no allocation, no blocking.

#include "engine/clock.h"
#include "training/two_clusters.h"

#include <array>
#include <cstdint>

namespace tavy {

enum class KeyedElement { Dot, Dash, ElementGap, LetterGap, WordGap };
constexpr int kKeyedElementKinds = 5;

struct MeasuredElement {
    KeyedElement kind;
    TimeNs end;   // when it ended: the key-up of a mark, the key-down after a gap
    double ms;    // its length
    double units; // its length in the learnt unit
};

class AdaptiveDecoderSink {
public:
    virtual ~AdaptiveDecoderSink() = default;
    // A character to show, as the send-practice decoder posts it (WM_SHOWCHAR's wParam).
    virtual void postShow(std::uint32_t w, TimeNs t) noexcept = 0;
    // An element as the decoder saw it.
    virtual void elementMeasured(const MeasuredElement& element) noexcept = 0;
};

struct AdaptiveDecoderConfig {
    double first_unit_ms = 60.0; // the guess until the hand shows its speed (100 cpm)
    bool wabun = false;          // the table the characters are looked up in at the start
    bool auto_switch = false; // switch the alphabet on ﾎﾚ (to Wabun) and ﾗﾀ (back to Latin)
};

class AdaptiveDecoder {
public:
    AdaptiveDecoder(const AdaptiveDecoderConfig& config, AdaptiveDecoderSink& sink);

    // The key's edges, in time order. A repeated edge (down while down) is ignored.
    void keyDown(TimeNs t);
    void keyUp(TimeNs t);
    // Posts what the silence up to `t` completes (the character, the word gap). Call it as time
    // passes; the edges call it themselves.
    void advanceTo(TimeNs t);
    // The end of the session at `t`: a character still open is completed.
    void finish(TimeNs t);

    // The table the next characters are looked up in (the alphabet switch keys).
    void setWabun(bool wabun) { m_wabun = wabun; }
    bool wabun() const { return m_wabun; }

    // The learnt unit: half of the hand's dot cycle.
    double unitMs() const { return (m_marks.low() + m_gaps.low()) / 2; }

private:
    static constexpr int kMaxMarks = 16;

    double wordThresholdMs() const;
    double pauseMs() const;
    void measured(KeyedElement kind, TimeNs end, double ms);
    void completeCharacter(TimeNs t);
    bool postPattern(std::uint32_t pattern, TimeNs t);
    std::uint32_t patternOf(int from, int to, int flipped) const;

    AdaptiveDecoderConfig m_config;
    AdaptiveDecoderSink& m_sink;
    TwoClusters m_marks; // dot, dash
    TwoClusters m_gaps;  // element gap, letter gap
    TwoClusters m_words; // letter gap, word gap

    bool m_wabun;
    bool m_down = false;
    bool m_seen_up = false; // a key-up happened: the silence since m_up_t is a gap
    TimeNs m_down_t = 0;
    TimeNs m_up_t = 0;
    bool m_space_due = false; // a mark since the last word gap

    // The character being keyed.
    int m_mark_count = 0;
    bool m_overflow = false;
    std::array<double, kMaxMarks> m_mark_ms{};
    std::array<double, kMaxMarks> m_gap_ms{}; // the gap before each mark (from the second)
};

} // namespace tavy
