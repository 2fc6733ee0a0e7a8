#pragma once
// A MIDI output device opened by its index in the device list, taking one short message at a time,
// each at its clock time: device 0 is the built-in synthesizer, the ALSA sequencer's writable
// ports follow.

#include "engine/clock.h"

#include <cstdint>

namespace tavy {

// A short message packed as status | data1 << 8 | data2 << 16; the top byte is unused.
constexpr std::uint32_t packShortMsg(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return status | static_cast<std::uint32_t>(data1) << 8 |
           static_cast<std::uint32_t>(data2) << 16;
}

class MidiOut {
public:
    virtual ~MidiOut() = default;

    // Practice thread. Opens the device with this index; false when it cannot be opened.
    virtual bool open(int device_id) = 0;

    // Practice thread before the timer starts, then the timer thread: one short message, due at
    // clock time `t` (an output that renders samples places it there). Must not allocate, lock or
    // block. Does nothing when the device is not open.
    virtual void shortMsg(std::uint32_t msg, TimeNs t) noexcept = 0;

    // Practice thread before the timer starts: the note-on the practice will play, after the
    // set-up's program and controller changes, for an output that prepares for it (the built-in
    // synthesizer measures its level there, off the timer thread). Does nothing by default.
    virtual void prepareNote(std::uint32_t /*note_on*/) noexcept {}

    // Practice thread: silences every channel, so no note outlives the practice: sustain released
    // and all notes off on each of the 16 channels.
    virtual void reset(TimeNs t) noexcept {
        for (std::uint8_t channel = 0; channel < 16; ++channel) {
            shortMsg(packShortMsg(0xB0 | channel, kSustainPedal, 0), t);
            shortMsg(packShortMsg(0xB0 | channel, kAllNotesOff, 0), t);
        }
    }

    // Practice thread. Closes the device; harmless when it is not open.
    virtual void close() noexcept = 0;

private:
    static constexpr std::uint8_t kSustainPedal = 64;
    static constexpr std::uint8_t kAllNotesOff = 123;
};

} // namespace tavy
