#include "host/practice_outputs.h"

#include "platform/speaker_survey.h"
#include "sound/audio_system.h"
#include "sound/tone_output_factory.h"

namespace tavy {

PracticeOutputs::PracticeOutputs(const MakeAudio& make_audio, SpeakerDevice speaker,
                                 const Clock& clock, MessageSink& messages, EngineTrace* trace)
    : m_messages(messages), m_audio(make_audio(m_messages)), m_speaker(std::move(speaker)),
      m_clock(clock), m_trace(trace) {}

PracticeOutputs::~PracticeOutputs() = default;

std::unique_ptr<PracticeOutputs> PracticeOutputs::live(const Clock& clock, MessageSink& messages,
                                                       EngineTrace* trace) {
    return std::make_unique<PracticeOutputs>(
        [&clock, trace](MessageSink& shown) { return makeDeviceAudioSystem(clock, shown, trace); },
        findSpeaker(), clock, messages, trace);
}

std::unique_ptr<ToneOutput> PracticeOutputs::makeToneOutput(const ToneParams& params) {
    return tavy::makeToneOutput(params, {*m_audio, m_clock, m_speaker, m_messages, m_trace});
}

} // namespace tavy
