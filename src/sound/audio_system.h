#pragma once
// What the outputs open a sound device through. Two kinds exist:
//   - the real one (makeDeviceAudioSystem): a sound server's or SDL2's output device, running the
//     shared mixer in its callback with a fixed latency;
//   - RenderSink (render_sink.h): no device; the mixer renders into an audio file as VirtualClock
//     advances, exactly to the frame.
//
// Threads: everything here runs on the practice thread (or the GUI thread between practices).

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "platform/audio_device.h"
#include "sound/mixer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavy {

class AudioSystem {
public:
    virtual ~AudioSystem() = default;

    // Opens output device `index` (0 = the default device, 1..9 = the devices of
    // listOutputDevices() in order) and returns the shared mixer, playing; null when no device can
    // be opened (the caller reports it and stays silent). Opening again while open returns the same
    // mixer; every successful open is paired with closeDevice().
    virtual Mixer* openDevice(int index) = 0;
    // What the next opening's sound is for: a real device keeps less queued for a tone that
    // follows the key. A device open already keeps its queue.
    virtual void prepareFor(AudioUse /*use*/) {}
    // Returns once every command given so far has been heard, and stops the device's sound when
    // no other output uses it; an output calls it before it silences its tones to close.
    virtual void playOut() {}
    virtual void closeDevice() = 0;
};

// The real device. `clock` is the practice clock (RealClock): commands are placed at their clock
// time plus one fixed latency, which only grows (by late commands; `trace`, may be null, is told)
// and never shortens a tone or a gap. A device that fails while open is reported once through
// `messages`, and the output goes silent; practice goes on.
std::unique_ptr<AudioSystem> makeDeviceAudioSystem(const Clock& clock, MessageSink& messages,
                                                   EngineTrace* trace);

// The names of the system's output devices in enumeration order: device index k (1..) opens entry
// k - 1; index 0, the default device, is not among them. nullopt when the enumeration failed (no
// audio system could be started).
std::optional<std::vector<std::string>> listOutputDevices();

} // namespace tavy
