#pragma once
// The BEEP output behind the tone stream: BEEPSOUND on the speaker ports. Every tone kind opens the
// speaker gate at its start and closes it at its end.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"
#include "platform/kernel_speaker.h"
#include "platform/speaker_ports.h"
#include "sound/beep_sound.h"

#include <memory>

namespace tavy {

class BeepToneOutput : public ToneOutput {
public:
    // `variant` is the BeepMod value.
    BeepToneOutput(std::unique_ptr<SpeakerPorts> ports, int variant)
        : m_ports(std::move(ports)), m_beep(variant, *m_ports) {}

    // Sets the pitch of note `key`; the other settings mean nothing to the speaker.
    void setTone(std::uint8_t program, std::uint8_t key, std::uint8_t volume,
                 std::uint8_t reverb) override;
    void toneOn(int, TimeNs) noexcept override { m_beep.SpeakerOn(); }
    void toneOff(int, TimeNs) noexcept override { m_beep.SpeakerOff(); }

private:
    std::unique_ptr<SpeakerPorts> m_ports; // declared first: BEEPSOUND uses it to the end
    BEEPSOUND m_beep;
};

// The output for SndSel 1: the kernel's PC speaker `speaker` (findSpeaker(); Kind::None emulates
// the ports silently, as a render on VirtualClock wants) programmed for the BeepMod machine type;
// `trace` (may be null) sees every port write.
std::unique_ptr<ToneOutput> makeBeepToneOutput(const ToneParams& params,
                                               const SpeakerDevice& speaker, const Clock& clock,
                                               EngineTrace* trace);

} // namespace tavy
