#pragma once
// Where the tone outputs of a host's practices sound, and how each practice's output is built from
// its settings: the audio system (a sound device, a render into a file, or silence) and the PC
// speaker, kept for the program's life; one tone output built per practice from `SndSel`. Every
// message of the outputs and the audio system is remembered as a failure: an output that could not
// be created or broke off means the practice was not heard (or recorded) as it ran.
//
// Thread contract: built and destroyed on the main thread; makeToneOutput on the practice thread,
// one practice at a time.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"
#include "platform/kernel_speaker.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

namespace tavy {

class AudioSystem;

class PracticeOutputs {
public:
    // Builds the host's audio system; it shows its errors through `messages`.
    using MakeAudio = std::function<std::unique_ptr<AudioSystem>(MessageSink& messages)>;

    // `speaker` Kind::None emulates the speaker's ports silently (a render on the virtual clock).
    // `trace` may be null.
    PracticeOutputs(const MakeAudio& make_audio, SpeakerDevice speaker, const Clock& clock,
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

    // True once an output or the audio system has shown an error (any thread may ask).
    bool failed() const { return m_messages.failed(); }

private:
    // The messages passed on to the host's sink, and remembered.
    class FailureMessages final : public MessageSink {
    public:
        explicit FailureMessages(MessageSink& shown) : m_shown(shown) {}
        void showMessage(std::string_view text, std::string_view caption) override {
            m_failed.store(true);
            m_shown.showMessage(text, caption);
        }
        bool failed() const { return m_failed.load(); }

    private:
        MessageSink& m_shown;
        std::atomic<bool> m_failed{false};
    };

    FailureMessages m_messages; // before m_audio, which holds on to it
    std::unique_ptr<AudioSystem> m_audio;
    SpeakerDevice m_speaker;
    const Clock& m_clock;
    EngineTrace* m_trace;
};

} // namespace tavy
