#pragma once
// Where the tone outputs of a host's practices sound, and how each practice's output is built from
// its settings: the audio system (a sound device, a render into a file, or silence) and the PC
// speaker, kept for the program's life; one tone output built per practice from `SndSel`.
//
// Thread contract: built and destroyed on the main thread; makeToneOutput on the practice thread,
// one practice at a time.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"
#include "platform/kernel_speaker.h"

#include <memory>

namespace tavy {

class AudioSystem;

class PracticeOutputs {
public:
    // `speaker` Kind::None emulates the speaker's ports silently (a render on the virtual clock).
    // `trace` may be null.
    PracticeOutputs(std::unique_ptr<AudioSystem> audio, SpeakerDevice speaker, const Clock& clock,
                    MessageSink& messages, EngineTrace* trace);
    ~PracticeOutputs();
    PracticeOutputs(const PracticeOutputs&) = delete;
    PracticeOutputs& operator=(const PracticeOutputs&) = delete;

    // The live outputs: the default sound device's audio system and the PC speaker found now.
    static std::unique_ptr<PracticeOutputs> live(const Clock& clock, MessageSink& messages,
                                                 EngineTrace* trace);

    AudioSystem& audio() { return *m_audio; }

    // The tone output `params.SndSel` chooses; nullptr for none.
    std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams& params);

private:
    std::unique_ptr<AudioSystem> m_audio;
    SpeakerDevice m_speaker;
    const Clock& m_clock;
    MessageSink& m_messages;
    EngineTrace* m_trace;
};

} // namespace tavy
