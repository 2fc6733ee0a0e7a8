#pragma once
// The MIDI output device chosen by its id in the device list: 0 the built-in synthesizer, 1 and up
// the ALSA sequencer's writable ports in order.

#include "platform/midi_out.h"
#include "sound/audio_system.h"
#include "sound/band_conditions.h"

#include <memory>

namespace tavy {

class DeviceMidiOut : public MidiOut {
public:
    // `band`, when active, acts on the built-in synthesizer (a device outside the program is out
    // of its reach).
    explicit DeviceMidiOut(AudioSystem& audio, const BandParams& band = {})
        : m_audio(audio), m_band(band) {}

    bool open(int device_id) override;
    void shortMsg(std::uint32_t msg, TimeNs t) noexcept override;
    void prepareNote(std::uint32_t note_on) noexcept override;
    void reset(TimeNs t) noexcept override;
    void close() noexcept override;

private:
    AudioSystem& m_audio;
    BandParams m_band;
    std::unique_ptr<MidiOut> m_device; // the open device, else null
};

} // namespace tavy
