#pragma once
// One tone output (BEEP, MIDI or WAVE) as the tone stream drives it. "None" is no object at all.
// Built by the practice layer for one session and owned by the tone stream from then on; releasing
// it is its destructor.

#include "engine/clock.h"

#include <cstdint>
#include <stdexcept>

namespace tavy {

// Tone kinds: 0 key held (send practice), 1 a one-unit dot, 2 a three-unit dash.
enum ToneKind : int { kToneKeyHeld = 0, kToneDot = 1, kToneDash = 2 };

// An output that cannot be built for this practice (no free WAVE slot, no memory for the samples).
// Its text (UTF-8) is the message the user sees; the practice then ends as aborted and the program
// goes on.
class ToneOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ToneOutput {
public:
    virtual ~ToneOutput() = default;
    // Practice thread, once, right after the stream's construction.
    virtual void setTone(std::uint8_t program, std::uint8_t key, std::uint8_t volume,
                         std::uint8_t reverb) = 0;
    // Timer thread. `t` is the clock time of the tick that switches the tone, so an output that
    // renders samples can place the edge exactly. Must not allocate, lock or block.
    virtual void toneOn(int kind, TimeNs t) noexcept = 0;
    virtual void toneOff(int kind, TimeNs t) noexcept = 0;
};

} // namespace tavy
