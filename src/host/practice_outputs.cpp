/*
 * Keeps the audio system and speaker across practices and passes them, with the clock, message
 * sink and trace, to the factory for each tone output.
 */
#include "host/practice_outputs.h"

#include "platform/speaker_survey.h"
#include "sound/audio_system.h"
#include "sound/tone_output_factory.h"

namespace tavy {

PracticeOutputs::PracticeOutputs(std::unique_ptr<AudioSystem> audio, SpeakerDevice speaker,
                                 const Clock& clock, MessageSink& messages, EngineTrace* trace)
    : m_audio(std::move(audio)), m_speaker(std::move(speaker)), m_clock(clock),
      m_messages(messages), m_trace(trace) {}

// Defined here because deleting m_audio needs the complete AudioSystem, which the header only
// forward-declares.
PracticeOutputs::~PracticeOutputs() = default;

std::unique_ptr<PracticeOutputs> PracticeOutputs::live(const Clock& clock, MessageSink& messages,
                                                       EngineTrace* trace) {
    return std::make_unique<PracticeOutputs>(makeDeviceAudioSystem(clock, messages, trace),
                                             findSpeaker(), clock, messages, trace);
}

std::unique_ptr<ToneOutput> PracticeOutputs::makeToneOutput(const ToneParams& params) {
    // Without tavy:: the name would find this one-argument member. m_audio is dereferenced, so it
    // must not be null.
    return tavy::makeToneOutput(params, {*m_audio, m_clock, m_speaker, m_messages, m_trace});
}

} // namespace tavy
