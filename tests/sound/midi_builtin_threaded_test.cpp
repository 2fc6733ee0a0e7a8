#include "sound/builtin_midi_out.h"

#include "sound/builtin_synth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace tavy {
namespace {

// An audio device whose callback is a thread rendering the mixer period after period.
class ThreadedAudio : public AudioSystem {
public:
    ~ThreadedAudio() override { stopRendering(); }

    Mixer* openDevice(int) override {
        m_running = true;
        m_thread = std::thread([this] {
            std::vector<float> period(2 * 256);
            while (m_running.load(std::memory_order_acquire)) {
                m_mixer.render(period.data(), 256, FrameMap{});
                for (float sample : period)
                    if (std::fabs(sample) > 1e-4f) m_heard.store(true, std::memory_order_relaxed);
            }
        });
        return &m_mixer;
    }
    void closeDevice() override { stopRendering(); }

    bool heard() const { return m_heard.load(); }

private:
    void stopRendering() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
    }

    Mixer m_mixer;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_heard{false};
};

// With band conditions or without: the practice thread sets up (and with noise measures the
// note it prepares), the timer thread plays, the audio thread renders, and close takes the
// synthesizer back.
TEST(BuiltinMidiOutThreads, synthesizerPassesFromThePracticeThreadToTheAudioThreadAndBack) {
    if (BuiltinSynth::findSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont";
    BandParams noisy;
    noisy.noise_mode = 1;
    for (const BandParams& band : {BandParams{}, noisy}) {
        SCOPED_TRACE(band.active() ? "with noise" : "plain");
        ThreadedAudio audio;
        BuiltinMidiOut midi(audio, band);
        ASSERT_TRUE(midi.open(0));
        // Practice thread, before the timer starts.
        midi.shortMsg(packShortMsg(0xC0, 80, 0), 0);
        midi.prepareNote(packShortMsg(0x90, 69, 100));
        std::thread timer([&midi] {
            for (int i = 0; i < 200; ++i) {
                const TimeNs t = i * 10 * kNsPerMs;
                midi.shortMsg(packShortMsg(0x90, 69, i % 2 == 0 ? 100 : 0), t);
                std::this_thread::yield();
            }
            // Once the synthesizer is the audio thread's, a note prepared is left alone.
            midi.prepareNote(packShortMsg(0x90, 72, 100));
        });
        timer.join();
        // The audio thread reaches the notes' frames in its own time.
        for (int ms = 0; ms < 10'000 && !audio.heard(); ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        midi.reset(0);
        midi.close(); // detaches while the audio thread renders, then frees the synthesizer
        EXPECT_TRUE(audio.heard());
    }
}

} // namespace
} // namespace tavy
