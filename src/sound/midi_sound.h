#pragma once
// MIDISOUND: the Morse tone as a note on MIDI channel 1 of the chosen output device.
//
// Threads: construction, SetVoice and destruction on the practice thread; NoteOn and NoteOff on the
// timer thread, only after SetVoice has returned (the note messages are then read-only).

#include "engine/clock.h"
#include "engine/message_sink.h"
#include "platform/midi_out.h"

#include <cstdint>
#include <memory>

namespace tavy {

class MIDISOUND {
public:
    // Opens device `device_id` and prepares channel 1: full channel volume and expression. A device
    // that cannot be opened is reported once through `messages`; the output then stays silent.
    MIDISOUND(std::unique_ptr<MidiOut> device, int device_id, const Clock& clock,
              MessageSink& messages);
    // Resets and closes the device, which also silences a note left sounding.
    ~MIDISOUND();

    MIDISOUND(const MIDISOUND&) = delete;
    MIDISOUND& operator=(const MIDISOUND&) = delete;

    bool isOpen() const { return m_open; }

    // Sends one short message now, when the device is open.
    void ShortMsg(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // Sets the note and velocity of the tone, the reverb depth (controller 91) and, for program
    // 1-128, the instrument (MIDI program 0-127); program 0 keeps the device's current instrument.
    void SetVoice(std::uint8_t program, std::uint8_t note, std::uint8_t velocity,
                  std::uint8_t reverb);

    // Timer thread: the tone's note on and off at clock time `t`.
    void NoteOn(TimeNs t) noexcept;
    void NoteOff(TimeNs t) noexcept;

    std::uint32_t NoteOnMsg() const { return m_note_on_msg; }
    std::uint32_t NoteOffMsg() const { return m_note_off_msg; }

private:
    std::unique_ptr<MidiOut> m_device;
    const Clock& m_clock;
    bool m_open = false;
    // Note on at velocity 0 serves as the note off.
    std::uint32_t m_note_on_msg = 0;
    std::uint32_t m_note_off_msg = 0;
};

} // namespace tavy
