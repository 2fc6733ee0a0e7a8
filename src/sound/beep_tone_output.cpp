/*
 * Turns a note number into a speaker frequency and builds the port chain, the kernel speaker with
 * an optional tracer around it, that the tone output owns.
 */
#include "sound/beep_tone_output.h"

#include "engine/note_hz.h"
#include "sound/traced_speaker_ports.h"

namespace tavy {

void BeepToneOutput::setTone(std::uint8_t, std::uint8_t key, std::uint8_t, std::uint8_t) {
    // A key of kNoteCount or more is ignored, and the previous pitch stays.
    if (key < kNoteCount) m_beep.SetFreq(NoteHz[key]);
}

std::unique_ptr<ToneOutput> makeBeepToneOutput(const ToneParams& params,
                                               const SpeakerDevice& speaker, const Clock& clock,
                                               EngineTrace* trace) {
    std::unique_ptr<SpeakerPorts> ports = std::make_unique<KernelSpeaker>(speaker);
    if (trace != nullptr)
        ports = std::make_unique<TracedSpeakerPorts>(std::move(ports), *trace, clock);
    return std::make_unique<BeepToneOutput>(std::move(ports), params.BeepMod);
}

} // namespace tavy
