#include "engine/key_decoder.h"

#include "engine/code_tables.h"
#include "engine/key_source.h"
#include "engine/show_char_sink.h"
#include "engine/shown_character.h"

#include <algorithm>

namespace tavy {

namespace {
// A straight key's dot length before any rhythm is known: the gap events are out of reach.
constexpr int kUnknownDotTicks = 65536;
// Gap events, in dot-lengths of silence after the last element.
constexpr int kCharacterGapDots = 2;
constexpr int kWordGapDots = 5;
} // namespace

void KeyDecoder::step(int key_now, TimeNs t, DecoderSink& sink) {
    State& s = m_state;
    s.KeyNow = key_now;
    s.KeyLatch |= s.KeyNow & ~s.KeyPrev; // contacts that closed since the last tick
    s.KeyPrev = s.KeyNow;
    if (s.DecTicks < INT_MAX) ++s.DecTicks;

    switch (s.DecState) {
    case kKeyUp: keyUp(t, sink); break;
    case kStraightDown: straightDown(t, sink); break;
    case kKeyerDot:
        keyerElement(s.DotTicks, s.DotCheckTick, KEY_DOT, KEY_DASH, showchar::kDot, t, sink);
        break;
    case kKeyerDash:
        keyerElement(3 * s.DotTicks, s.DashCheckTick, KEY_DASH, KEY_DOT, showchar::kDash, t, sink);
        break;
    case kKeyerGap:
        // DecTicks runs on, so the gap events of the key-up state count from the element's end.
        if (s.DecTicks >= s.DotTicks) s.DecState = kKeyUp;
        break;
    default: initialise(t, sink); break;
    }
}

void KeyDecoder::end(TimeNs t, DecoderSink& sink) {
    const int state = m_state.DecState;
    if (state == kStraightDown || state == kKeyerDot || state == kKeyerDash) sink.sideToneOff(t);
    m_state.DecState = kInit;
}

void KeyDecoder::initialise(TimeNs t, DecoderSink& sink) {
    State& s = m_state;
    sink.sideToneOff(t);
    if (m_config.keyer) {
        s.DotTicks = static_cast<int>(m_config.unit_ms / 10);
        s.DotCheckTick = std::max(s.DotTicks / 8, 1);
        s.DashCheckTick = std::max(3 * s.DotTicks / 8, 1);
        // Already past the character and word gaps, so they do not fire at the start.
        s.DecTicks = 10 * s.DotTicks;
    } else {
        s.DotTicks = kUnknownDotTicks;
        s.DecTicks = 0;
    }
    s.KeyedPattern = 0;
    s.KeyPrev = 0;
    s.KeyLatch = 0;
    s.DecState = kKeyUp;
}

void KeyDecoder::keyUp(TimeNs t, DecoderSink& sink) {
    State& s = m_state;
    if (m_config.keyer) {
        if (((s.KeyLatch | s.KeyNow) & (KEY_DOT | KEY_DASH)) != 0) {
            sink.sideToneOn(t);
            s.DecTicks = 0;
            s.KeyedPattern <<= 2;
            // A remembered press comes first, and a dot wins over a dash.
            bool dot;
            if ((s.KeyLatch & KEY_DOT) != 0)
                dot = true;
            else if ((s.KeyLatch & KEY_DASH) != 0)
                dot = false;
            else
                dot = (s.KeyNow & KEY_DOT) != 0;
            s.KeyedPattern += dot ? 1 : 2;
            s.DecState = dot ? kKeyerDot : kKeyerDash;
            return;
        }
    } else if ((s.KeyNow & (KEY_DOT | KEY_DASH)) != 0) {
        sink.sideToneOn(t);
        // A gap no longer than a dot was an element gap: it measures the user's dot.
        if (s.DecTicks <= s.DotTicks) s.DotTicks = m_history.AverageDot(s.DecTicks);
        s.DecTicks = 0;
        s.DecState = kStraightDown;
        return;
    }

    // Silence: each event fires once, as DecTicks passes its value once per silence.
    if (s.DecTicks == kCharacterGapDots * s.DotTicks && !m_config.code_disp) {
        characterComplete(t, sink);
    }
    if (s.DecTicks == kWordGapDots * s.DotTicks) sink.postShow(showchar::kSpace, t);
    if (m_config.auto_cr_dots != 0 && s.DecTicks == s.DotTicks * m_config.auto_cr_dots) {
        sink.postShow(showchar::kNewLine, t);
    }
}

void KeyDecoder::characterComplete(TimeNs t, DecoderSink& sink) {
    State& s = m_state;
    const bool wabun = sink.inWabun();
    // The current alphabet only: the sender chose it.
    const CodeEntry* entry = FindByPattern(tableFor(wabun), s.KeyedPattern);
    s.KeyedPattern = 0; // an unknown pattern is dropped without a trace
    if (entry == nullptr) return;
    forEachShown(*entry, [&](std::uint32_t value) { sink.postShow(value, t); });
    if (!m_config.auto_switch) return;
    if (wabun && entry->Code == kCodeRaTa) {
        sink.setWabun(false);
        sink.postShow(showchar::kLatinNow, t);
    } else if (!wabun && entry->Code == kCodeHoRe) {
        sink.setWabun(true);
        sink.postShow(showchar::kWabunNow, t);
    }
}

void KeyDecoder::straightDown(TimeNs t, DecoderSink& sink) {
    State& s = m_state;
    if ((s.KeyNow & (KEY_DOT | KEY_DASH)) != 0) return;
    sink.sideToneOff(t);
    // A press longer than three dots was a dash: a third of it measures the dot.
    if (s.DecTicks / 3 > s.DotTicks) s.DotTicks = m_history.AverageDot(s.DecTicks / 3);
    s.KeyedPattern <<= 2;
    if (s.DecTicks > 2 * s.DotTicks) {
        s.KeyedPattern += 2;
        if (m_config.code_disp) sink.postShow(showchar::kDash, t);
    } else {
        s.KeyedPattern += 1;
        if (m_config.code_disp) sink.postShow(showchar::kDot, t);
    }
    s.DecTicks = 0;
    s.DecState = kKeyUp;
}

void KeyDecoder::keyerElement(int element_ticks, int check_tick, int key_bit, int other_bit,
                              std::uint32_t posted, TimeNs t, DecoderSink& sink) {
    State& s = m_state;
    if (s.DecTicks == check_tick) {
        // Squeeze: with both paddles closed, the other element follows. This tick only samples.
        if ((s.KeyNow & (KEY_DOT | KEY_DASH)) == (KEY_DOT | KEY_DASH)) s.KeyLatch |= other_bit;
        return;
    }
    if (s.DecTicks < element_ticks) return;
    sink.sideToneOff(t);
    // A press of this element's own paddle during it is forgotten.
    s.KeyLatch &= ~key_bit;
    s.DecTicks = 0;
    s.DecState = kKeyerGap;
    if (m_config.code_disp) sink.postShow(posted, t);
}

} // namespace tavy
