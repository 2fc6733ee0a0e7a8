#pragma once
// The audio system of a run that neither plays nor renders (tavy-cli without --audio or --wav): the
// outputs get a mixer as they would on a device, so they build their buffers and trace their plays,
// but nothing ever renders it and its commands are dropped.

#include "sound/audio_system.h"
#include "sound/mixer.h"

namespace tavy {

class SilentAudio final : public AudioSystem {
public:
    Mixer* openDevice(int /*index*/) override { return &m_mixer; }
    void closeDevice() override {}

private:
    Mixer m_mixer;
};

} // namespace tavy
