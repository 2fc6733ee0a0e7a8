#pragma once
// The MIDI output device chosen by its id in the device list: 0 the built-in synthesizer, 1 and up
// the ALSA sequencer's writable ports in order.

#include "platform/midi_out.h"
#include "sound/audio_system.h"

#include <memory>

namespace tavy {

class DeviceMidiOut : public MidiOut {
public:
    explicit DeviceMidiOut(AudioSystem& audio) : m_audio(audio) {}

    bool open(int device_id) override;
    void shortMsg(std::uint32_t msg, TimeNs t) noexcept override;
    void reset(TimeNs t) noexcept override;
    void close() noexcept override;

private:
    AudioSystem& m_audio;
    std::unique_ptr<MidiOut> m_device; // the open device, else null
};

} // namespace tavy
