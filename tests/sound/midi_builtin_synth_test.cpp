#include "sound/builtin_synth.h"
#include "sound/builtin_synth_cache.h"

#include "engine/note_hz.h"
#include "platform/midi_out.h"
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tavy {
namespace {

// The period of the left channel's tone over `frames` frames from `first`, by autocorrelation: the
// first lag whose correlation comes within 10% of the best one (so an octave below never wins),
// refined by a parabola through its neighbours. Returns the frequency in Hz.
double estimateHz(const std::vector<float>& stereo, int first, int frames) {
    auto at = [&](int i) { return static_cast<double>(stereo[2 * (first + i)]); };
    const int min_lag = kMixerRateHz / 4000;
    const int max_lag = kMixerRateHz / 30;
    std::vector<double> corr(max_lag + 2, 0.0);
    double best = 0.0;
    for (int lag = min_lag - 1; lag <= max_lag + 1; ++lag) {
        double sum = 0.0;
        for (int i = 0; i + lag < frames; ++i)
            sum += at(i) * at(i + lag);
        corr[lag] = sum / (frames - lag);
        if (lag >= min_lag && lag <= max_lag) best = std::max(best, corr[lag]);
    }
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        if (corr[lag] < 0.9 * best || corr[lag] < corr[lag - 1] || corr[lag] < corr[lag + 1])
            continue;
        const double a = corr[lag - 1], b = corr[lag], c = corr[lag + 1];
        const double shift = (a - c) / (2.0 * (a - 2.0 * b + c));
        return kMixerRateHz / (lag + shift);
    }
    return 0.0;
}

// The first frame at or after `from` whose left or right sample is audible.
int firstSoundingFrame(const std::vector<float>& stereo, int from) {
    for (std::size_t i = 2 * from; i < stereo.size(); ++i)
        if (std::fabs(stereo[i]) > 1e-4f) return static_cast<int>(i / 2);
    return -1;
}

class BuiltinSynthTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string soundfont = BuiltinSynth::findSoundFont();
        if (soundfont.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
        m_synth = BuiltinSynth::load(soundfont);
        ASSERT_NE(m_synth, nullptr);
    }

    // Renders `frames` more frames onto the end of m_out.
    void render(int frames) {
        const std::size_t start = m_out.size();
        m_out.resize(start + 2 * static_cast<std::size_t>(frames), 0.0f);
        m_synth->render(m_out.data() + start, frames);
    }
    int renderedFrames() const { return static_cast<int>(m_out.size() / 2); }

    std::unique_ptr<BuiltinSynth> m_synth;
    std::vector<float> m_out;
};

TEST(BuiltinSynthLoad, returnsNull_whenTheSoundFontIsMissing) {
    EXPECT_EQ(BuiltinSynth::load(""), nullptr);
    EXPECT_EQ(BuiltinSynth::load("/nonexistent/GM.sf2"), nullptr);
}

TEST_F(BuiltinSynthTest, tonePitch_matchesTheToneKeysFrequency) {
    // Program 1 (piano) and 81 (square lead) of the settings, as SetVoice sends them.
    for (std::uint8_t program : {0, 80}) {
        for (std::uint8_t key : {57, 64, 69, 81}) {
            m_synth->shortMessage(packShortMsg(0xC0, program, 0));
            m_synth->shortMessage(packShortMsg(0x90, key, 100));
            m_out.clear();
            render(kMixerRateHz / 4);
            const double hz = estimateHz(m_out, kMixerRateHz / 20, 2048);
            // Within a quarter of a semitone: a wrong note is 6% away.
            EXPECT_NEAR(hz / NoteHz[key], 1.0, 0.015)
                << "program " << int(program) << " key " << int(key) << ": " << hz << " Hz";
            m_synth->shortMessage(packShortMsg(0x90, key, 0));
            render(kMixerRateHz); // let the release and the reverb die away
        }
    }
}

TEST_F(BuiltinSynthTest, note_startsAtTheFrameItArrives_evenInsideASynthBlock) {
    m_synth->shortMessage(packShortMsg(0xC0, 80, 0));
    m_synth->shortMessage(packShortMsg(0xB0, 91, 0)); // no reverb tail between the notes
    // Odd frame numbers put every message in the middle of one of the synthesizer's blocks.
    for (int start : {1000, 30001, 60555}) {
        render(start - renderedFrames());
        m_synth->shortMessage(packShortMsg(0x90, 69, 100));
        render(37);
        render(400);
        // Silent before its frame; sounding within its first few frames (the attack starts at 0).
        const int onset = firstSoundingFrame(m_out, std::max(0, start - 4000));
        EXPECT_GE(onset, start) << "note on at frame " << start;
        EXPECT_LE(onset, start + 8) << "note on at frame " << start;
        m_synth->shortMessage(packShortMsg(0x90, 69, 0));
        render(kMixerRateHz);
    }
}

TEST_F(BuiltinSynthTest, velocityZero_endsTheNote) {
    m_synth->shortMessage(packShortMsg(0xC0, 80, 0));
    m_synth->shortMessage(packShortMsg(0x90, 69, 100));
    render(2000);
    m_synth->shortMessage(packShortMsg(0x90, 69, 0));
    m_synth->shortMessage(packShortMsg(0xB0, 91, 0));
    render(kMixerRateHz * 2);
    float tail = 0.0f;
    for (std::size_t i = m_out.size() - 2000; i < m_out.size(); ++i)
        tail = std::max(tail, std::fabs(m_out[i]));
    EXPECT_LT(tail, 1e-3f);
}

TEST_F(BuiltinSynthTest, throughTheMixer_aNoteLandsAtTheFrameOfItsClockTime) {
    Mixer mixer;
    mixer.attachSource(m_synth.get());
    const TimeNs on_ns = 100 * kNsPerMs + 7; // frame floor(100.000007 * 22.05) = 2205
    const TimeNs off_ns = 160 * kNsPerMs;    // frame 3528
    mixer.postMidi(0, packShortMsg(0xC0, 80, 0));
    mixer.postMidi(0, packShortMsg(0xB0, 91, 0));
    mixer.postMidi(on_ns, packShortMsg(0x90, 64, 100));
    mixer.postMidi(off_ns, packShortMsg(0x90, 64, 0));
    std::vector<float> out(2 * kMixerRateHz / 2, 0.0f);
    for (int done = 0; done < kMixerRateHz / 2; done += 512) // an audio device's periods
        mixer.render(out.data() + 2 * done, std::min(512, kMixerRateHz / 2 - done), FrameMap{});
    mixer.detachSource();
    const int onset = firstSoundingFrame(out, 0);
    EXPECT_GE(onset, 2205);
    EXPECT_LE(onset, 2205 + 8);
    EXPECT_NEAR(estimateHz(out, 2300, 1024) / NoteHz[64], 1.0, 0.015);
}

} // namespace
} // namespace tavy

namespace tavy {
namespace {

// A practice that ends in the middle of a note with reverb leaves the synthesizer to the next
// one, which must get it loaded and silent, with its first instrument back (a set-up that names
// no program keeps the one it finds).
TEST_F(BuiltinSynthTest, keptForTheNextPractice_isTheSameSynthesizer_silentAndReset) {
    BuiltinSynth* const loaded = m_synth.get();
    const std::string soundfont = m_synth->soundFontPath();
    m_synth->shortMessage(packShortMsg(0xC0, 80, 0)); // Lead 1 (square)
    m_synth->shortMessage(packShortMsg(0xB0, 91, 127));
    m_synth->shortMessage(packShortMsg(0x90, 69, 100));
    render(2000);
    ASSERT_NE(firstSoundingFrame(m_out, 0), -1);

    BuiltinSynthCache::keep(std::move(m_synth));
    m_synth = BuiltinSynthCache::take(soundfont);
    ASSERT_EQ(m_synth.get(), loaded);
    m_out.clear();
    render(kMixerRateHz / 2);
    EXPECT_EQ(firstSoundingFrame(m_out, 0), -1) << "the held note or its reverb went on";

    // The instrument is the first one again: the note is a fresh synthesizer's piano.
    m_synth->shortMessage(packShortMsg(0x90, 69, 100));
    m_out.clear();
    render(4000);
    auto fresh = BuiltinSynth::load(soundfont);
    ASSERT_NE(fresh, nullptr);
    std::vector<float> fresh_out(2 * 4000, 0.0f);
    fresh->shortMessage(packShortMsg(0x90, 69, 100));
    fresh->render(fresh_out.data(), 4000);
    auto peak = [](const std::vector<float>& v) {
        float p = 0.0f;
        for (float x : v)
            p = std::max(p, std::fabs(x));
        return p;
    };
    EXPECT_NEAR(peak(m_out), peak(fresh_out), 0.05f * peak(fresh_out));
    BuiltinSynthCache::keep(std::move(m_synth));
}

TEST_F(BuiltinSynthTest, takingAnotherSoundFont_loadsItAfresh) {
    const std::string soundfont = m_synth->soundFontPath();
    BuiltinSynthCache::keep(std::move(m_synth));
    EXPECT_EQ(BuiltinSynthCache::take("/nonexistent/GM.sf2"), nullptr);
    // The kept one went with it: the next take loads again.
    m_synth = BuiltinSynthCache::take(soundfont);
    EXPECT_NE(m_synth, nullptr);
}

} // namespace
} // namespace tavy
