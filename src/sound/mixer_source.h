#pragma once
// A sound source rendered inside the mixer beside the WAVE slots: the built-in MIDI synthesizer.
// The mixer owns the timing: it delivers each MIDI short message at the output frame of the
// message's clock time, splitting its render there, so notes start and stop sample-accurately.

#include <cstdint>

namespace tavy {

class MixerSource {
public:
    virtual ~MixerSource() = default;
    // Audio thread: a MIDI short message (status | data1 << 8 | data2 << 16), due at the first
    // frame rendered next. Must not allocate, lock or block.
    virtual void shortMessage(std::uint32_t msg) noexcept = 0;
    // Audio thread: adds `frames` stereo frames at 22050 Hz, interleaved left/right, full scale
    // +-1.0, into `stereo`. Must not allocate, lock or block.
    virtual void render(float* stereo, int frames) noexcept = 0;
};

} // namespace tavy
