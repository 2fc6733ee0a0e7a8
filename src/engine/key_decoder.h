#pragma once
// The send-practice decoder's state machine: one step per 10 ms tick with the key's contacts.
// It times the side tone, measures key-down and key-up times, and turns the keyed elements into
// characters with the current alphabet's table. The tone stream's decoder timer feeds it (after
// taking its queued controls); tests drive it directly, row by row.
//
// Straight key ("縦振キー"): one contact; a press longer than two dots is a dash, and the dot
// length follows the user's rhythm through `AverageDot`.
// Electronic keyer ("エレキー"): dot and dash paddles, elements timed from the set speed, with
// paddle memory (`KeyLatch`) and squeeze alternation.
//
// Timer thread only. Nothing here allocates or blocks.

#include "engine/clock.h"
#include "engine/dot_history.h"

#include <climits>
#include <cstdint>

namespace tavy {

// What the decoder drives. `t` is the time of the tick.
class DecoderSink {
public:
    virtual ~DecoderSink() = default;
    virtual void sideToneOn(TimeNs t) noexcept = 0;
    virtual void sideToneOff(TimeNs t) noexcept = 0;
    virtual void postShow(std::uint32_t w, TimeNs t) noexcept = 0;
    virtual bool inWabun() const noexcept = 0;
    virtual void setWabun(bool wabun) noexcept = 0;
};

struct DecoderConfig {
    unsigned unit_ms = 120;
    bool keyer = false;       // electronic keyer; otherwise straight key
    bool code_disp = false;   // post dots and dashes instead of characters
    bool auto_switch = false; // switch the alphabet on ﾎﾚ / ﾗﾀ
    int auto_cr_dots = 0;     // line feed after this many dot-lengths of silence; 0 never
};

class KeyDecoder {
public:
    // DecState values.
    enum : int {
        kInit = -1,        // initialise on the next tick
        kKeyUp = 0,        // waiting for a press; the gap events fire here
        kStraightDown = 2, // straight key held
        kKeyerDot = 3,     // keyer sending a dot
        kKeyerDash = 4,    // keyer sending a dash
        kKeyerGap = 5,     // keyer's gap after an element
    };

    struct State {
        int DecState = kInit;
        int DecTicks = 0;      // ticks since the last reset, held at INT_MAX
        int DotTicks = 0;      // the dot length in ticks
        int DotCheckTick = 0;  // keyer: the tick inside a dot at which a squeeze is sampled
        int DashCheckTick = 0; // keyer: the same inside a dash
        int KeyNow = 0;        // contacts of this tick
        int KeyPrev = 0;       // contacts of the previous tick
        int KeyLatch = 0;      // paddle memory: contacts closed since their element last started
        std::uint32_t KeyedPattern = 0; // elements keyed so far, right-aligned (01 dot, 10 dash)
    };

    KeyDecoder(const DecoderConfig& config, DotHistory& history)
        : m_config(config), m_history(history) {}

    // One tick with the contacts read now (KEY_DOT | KEY_DASH).
    void step(int key_now, TimeNs t, DecoderSink& sink);
    // End of the session: a tone that sounds because the key is held is switched off (a session
    // never ends with a tone sounding), and the next step initialises afresh.
    void end(TimeNs t, DecoderSink& sink);

    State& state() { return m_state; }
    const State& state() const { return m_state; }

private:
    void initialise(TimeNs t, DecoderSink& sink);
    void keyUp(TimeNs t, DecoderSink& sink);
    void straightDown(TimeNs t, DecoderSink& sink);
    void keyerElement(int element_ticks, int check_tick, int key_bit, int other_bit,
                      std::uint32_t posted, TimeNs t, DecoderSink& sink);
    void characterComplete(TimeNs t, DecoderSink& sink);

    DecoderConfig m_config;
    DotHistory& m_history;
    State m_state;
};

} // namespace tavy
