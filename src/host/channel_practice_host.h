#pragma once
// The part of a practice host that tavy-cli and the main window share: settings and controls from
// the live SettingsModel, the tone outputs of the host, the one program-wide picker, the practice
// text, and everything the practice shows travelling through the host's PracticeChannel. A host
// adds its key-input devices and its pause flag.
//
// Send practice with a straight key and SendDecoder 1 is decoded live by the decoder that learns
// the hand (LiveKeyDecoder): it takes the key's edges and stands in for the channel as the
// stream's show sink; at the practice's end its summary of the sending goes through the channel.
//
// Thread contract: built and destroyed on the main thread; every PracticeHost call comes from the
// practice thread (see practice_host.h).

#include "host/live_key_decoder.h"
#include "host/practice_channel.h"
#include "host/practice_outputs.h"
#include "practice/practice_host.h"

#include <optional>

namespace tavy {

class SettingsModel;

class ChannelPracticeHost : public PracticeHost {
public:
    // Every argument must outlive the host; none is used during construction. `clock` is the
    // practices' clock.
    ChannelPracticeHost(const SettingsModel& settings, PracticeChannel& channel,
                        PracticeOutputs& outputs, PracticeText& text, Clock& clock)
        : m_settings(settings), m_channel(channel), m_outputs(outputs), m_text(text),
          m_live(clock, channel) {}

    // Main thread, before the practice thread of `mode` starts: chooses its decoder.
    void preparePractice(int mode);

    int setting(SettingId id) const override;
    std::string settingText(SettingId id) const override;
    int JoyCount() const override;

    std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams& params) override {
        return m_outputs.makeToneOutput(params);
    }
    ShowCharSink& showCharSink() override;
    KeyEdgeSink* keyEdgeSink() override;
    EngineTrace* engineTrace() override { return &m_channel; }
    void streamBuilt(TimeNs t) override;
    void streamFinished(TimeNs t) override;

    int GetRandom(int n) override;
    PracticeText& practiceText() override { return m_text; }
    const LessonDraw* lessonDraw() const override { return m_lesson ? &*m_lesson : nullptr; }
    // The lesson of the next practice (nullopt: none), set on the main thread before it starts.
    void setLessonDraw(std::optional<LessonDraw> lesson) { m_lesson = std::move(lesson); }

    void addMemoLine(std::string_view text) override { m_channel.addMemoLine(text); }
    void setStatusPanel(int panel, std::string_view text) override {
        m_channel.setStatusPanel(panel, text);
    }
    void showMessage(std::string_view text) override { m_channel.showMessage(text); }
    void practiceDone() override { m_channel.practiceDone(); }

private:
    const SettingsModel& m_settings;
    PracticeChannel& m_channel;
    PracticeOutputs& m_outputs;
    PracticeText& m_text;
    std::optional<LessonDraw> m_lesson;
    LiveKeyDecoder m_live;
    bool m_live_decoding = false; // written before the practice thread starts
};

} // namespace tavy
