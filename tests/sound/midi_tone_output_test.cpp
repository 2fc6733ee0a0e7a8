#include "sound/midi_tone_output.h"

#include "engine/note_hz.h"
#include "midi_support.h"
#include "sound/builtin_synth.h"
#include "sound/device_midi_out.h"
#include "sound/traced_midi_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tavy {
namespace {

// An audio system whose device is a mixer the test renders by hand, as on VirtualClock: a message
// at t lands at frame floor(t * 22050 / 1000 ms).
class HandRenderedAudio : public AudioSystem {
public:
    bool available = true;
    int open_count = 0;
    Mixer mixer;

    Mixer* openDevice(int) override {
        if (!available) return nullptr;
        ++open_count;
        return &mixer;
    }
    void closeDevice() override { --open_count; }

    std::vector<float> render(int frames) {
        std::vector<float> out(2 * static_cast<std::size_t>(frames), 0.0f);
        mixer.render(out.data(), frames, FrameMap{});
        return out;
    }
};

// The frame where the left channel first rises above `level`, -1 if never.
int firstFrameAbove(const std::vector<float>& stereo, float level) {
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        if (std::fabs(stereo[i]) > level) return static_cast<int>(i / 2);
    return -1;
}

// Zero crossings of the left channel from `first` over `frames` frames, upward only.
double zeroCrossingHz(const std::vector<float>& stereo, int first, int frames) {
    int crossings = 0;
    int first_crossing = -1;
    int last_crossing = -1;
    for (int i = first + 1; i < first + frames; ++i) {
        if (stereo[2 * (i - 1)] < 0.0f && stereo[2 * i] >= 0.0f) {
            if (first_crossing < 0) first_crossing = i;
            last_crossing = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * static_cast<double>(kMixerRateHz) / (last_crossing - first_crossing);
}

class MidiToneOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (BuiltinSynth::findSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont";
    }

    std::unique_ptr<ToneOutput> builtinOutput(EngineTrace* trace = nullptr) {
        ToneParams params;
        params.SndSel = 2;
        params.MidiDev = 0;
        return makeMidiToneOutput(params, m_audio, m_clock, m_messages, trace);
    }

    HandRenderedAudio m_audio;
    SteppedClock m_clock;
    RecordingMessages m_messages;
};

TEST_F(MidiToneOutputTest, builtinSynth_soundsTheToneKey_fromTheFrameOfItsTick) {
    {
        std::unique_ptr<ToneOutput> output = builtinOutput();
        EXPECT_EQ(m_audio.open_count, 1);
        // Ocarina (program 80): a near-sine, so zero crossings count its cycles; no reverb.
        output->setTone(80, 69, 127, 0);
        output->toneOn(kToneDash, 200 * kNsPerMs); // frame 4410
        output->toneOff(kToneDash, 500 * kNsPerMs);
        const std::vector<float> out = m_audio.render(kMixerRateHz);
        // The ocarina's attack is soft: its first frames are small, but not zero.
        const int onset = firstFrameAbove(out, 1e-6f);
        EXPECT_GE(onset, 4410);
        EXPECT_LE(onset, 4410 + 8);
        // From 50 ms into the tone, well after its attack, for 200 ms.
        EXPECT_NEAR(zeroCrossingHz(out, 4410 + 1102, 4410) / NoteHz[69], 1.0, 0.01);
    }
    EXPECT_EQ(m_audio.open_count, 0); // the device is closed with the output
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(MidiToneOutputTest, velocityZeroVolume_givesSilentNotes) {
    std::unique_ptr<ToneOutput> output = builtinOutput();
    output->setTone(80, 69, 0, 0);
    output->toneOn(kToneDot, 10 * kNsPerMs);
    output->toneOff(kToneDot, 300 * kNsPerMs);
    EXPECT_EQ(firstFrameAbove(m_audio.render(kMixerRateHz / 2), 1e-4f), -1);
}

TEST_F(MidiToneOutputTest, noAudioDevice_reportsTheMidiFailure_andStaysSilent) {
    m_audio.available = false;
    std::unique_ptr<ToneOutput> output = builtinOutput();
    output->setTone(1, 69, 100, 0);
    output->toneOn(kToneDot, 0);
    output->toneOff(kToneDot, kNsPerMs);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, "MiditSoundオブジェクトの作成に失敗");
    EXPECT_EQ(m_messages.shown[0].caption, "Error");
}

TEST_F(MidiToneOutputTest, alsaPortThatIsNotThere_reportsTheMidiFailure) {
    ToneParams params;
    params.MidiDev = 1000;
    std::unique_ptr<ToneOutput> output =
        makeMidiToneOutput(params, m_audio, m_clock, m_messages, nullptr);
    output->toneOn(kToneDot, 0);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_audio.open_count, 0);
}

TEST_F(MidiToneOutputTest, trace_showsEveryShortMessageAtItsTime) {
    RecordingTrace trace;
    {
        std::unique_ptr<ToneOutput> output = builtinOutput(&trace);
        m_clock.now_ns = 2 * kNsPerMs;
        output->setTone(1, 64, 100, 0);
        output->toneOn(kToneDot, 600 * kNsPerMs);
        output->toneOff(kToneDot, 720 * kNsPerMs);
        m_clock.now_ns = 900 * kNsPerMs;
    }
    using Out = RecordingTrace::Out;
    const std::vector<Out> expected = {
        {0, "midi", {0xB0, 7, 127}},
        {0, "midi", {0xB0, 11, 127}},
        {2 * kNsPerMs, "midi", {0xB0, 91, 0}},
        {2 * kNsPerMs, "midi", {0xC0, 0, 0}},
        {600 * kNsPerMs, "midi", {0x90, 64, 100}},
        {720 * kNsPerMs, "midi", {0x90, 64, 0}},
        {900 * kNsPerMs, "midi_reset", {}},
    };
    EXPECT_EQ(trace.outs, expected);
}

} // namespace
} // namespace tavy
