// The practice thread against a main thread that pushes keys and presses Stop at any moment: the
// key queue is never written after it is gone, and a stop from another thread ends the practice.

#include "tone_thread_host_support.h"

#include "engine/message_sink.h"
#include "platform/kernel_speaker.h"
#include "platform/midi_out.h"
#include "platform/real_clock.h"
#include "platform/virtual_clock.h"
#include "practice/tone_thread.h"
#include "sound/beep_tone_output.h"
#include "sound/midi_tone_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tavy::test {
namespace {

TEST(ToneThreadThreaded, PutKey_isSafeFromStartToEndAndDiscardedAfterwards) {
    VirtualClock clock;
    RecordingHost host(clock);
    std::atomic<int> taken{0};
    {
        ToneThread thread(2, host, clock, [&](PracticeContext& p) {
            p.clearLoop();
            // Take keys for 5 s of practice time, then end.
            for (int i = 0; i < 100; ++i) {
                while (p.nextKey() >= 0)
                    taken.fetch_add(1);
                p.sleepMs(50);
            }
        });
        // Pushes before the start find no queue; the next ones race with its creation.
        int accepted = 0;
        for (int i = 0; !host.done(); ++i) {
            if (thread.PutKey(0x41) > 0) ++accepted;
            if (i == 100) {
                EXPECT_EQ(accepted, 0);
                thread.start();
            }
        }
        host.waitDone();
        EXPECT_EQ(thread.PutKey(0x41), 0);
        // Every key accepted was either taken or dropped with the queue; none came from nowhere.
        EXPECT_LE(taken.load(), accepted);
    }
    EXPECT_EQ(host.lines().back(), "");
}

TEST(ToneThreadThreaded, Terminate_fromTheMainThreadEndsALoopingPractice) {
    VirtualClock clock;
    RecordingHost host(clock);
    host.set(SettingId::LMode, 1);
    host.set(SettingId::ToneSpdExe, 500);
    ToneThread thread(2, host, clock, [](PracticeContext& p) { p.SendText("PARIS "); });
    thread.start();
    // Let it loop for a while of its own, then stop it.
    while (host.records("show").size() < 30)
        std::this_thread::yield();
    thread.Terminate();
    host.waitDone();
    EXPECT_EQ(host.lines().at(2), ";***Abort***");
}

// A MIDI device that keeps the last message as a plain field: it is touched by the practice thread
// while the voice is set and by the timer thread for every note, so an unordered touch is a race.
class LastMessageMidiOut final : public MidiOut {
public:
    bool open(int) override { return true; }
    void shortMsg(std::uint32_t msg, TimeNs) noexcept override { m_last = msg; }
    void close() noexcept override {}

private:
    std::uint32_t m_last = 0;
};

class SilentMessages final : public MessageSink {
public:
    void showMessage(std::string_view, std::string_view) override {}
};

struct OutputCase {
    const char* name;
    int snd_sel;
    std::function<std::unique_ptr<ToneOutput>(const ToneParams&, const Clock&, MessageSink&)> make;
};

// Send practice on the real clock, with the real MIDI and BEEP outputs (on a recording device and
// on the emulated speaker ports): the decoder's 10 ms ticks switch the side tone on the timer
// thread, so the voice must be set before the first of them. The host lingers after the stream is
// built, which gives a timer started too early many ticks; ThreadSanitizer then sees them meet the
// voice's set-up.
TEST(ToneThreadThreaded, sendPractice_setsTheVoiceBeforeTheFirstTick) {
    const OutputCase cases[] = {
        {"MIDI", 2,
         [](const ToneParams&, const Clock& clock, MessageSink& messages) {
             return std::make_unique<MidiToneOutput>(std::make_unique<LastMessageMidiOut>(), 1,
                                                     clock, messages);
         }},
        {"BEEP", 1,
         [](const ToneParams& params, const Clock& clock, MessageSink&) {
             return makeBeepToneOutput(params, SpeakerDevice{}, clock, nullptr);
         }},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        RealClock clock;
        SilentMessages messages;
        RecordingHost host(clock);
        host.set(SettingId::SndSel, c.snd_sel);
        host.builtDelayMs = 60;
        host.makeOutput = [&](const ToneParams& params) { return c.make(params, clock, messages); };
        ToneThread thread(kModeSendPractice, host, clock);
        thread.start();
        clock.sleepMs(200);
        thread.Terminate();
        host.waitDone();
        EXPECT_EQ(host.lines().at(2), ";***Abort***");
    }
}

} // namespace
} // namespace tavy::test
