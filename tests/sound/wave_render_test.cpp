// A WAVE practice rendered on VirtualClock into an audio file: every tone starts at exactly the
// frame of its time and lasts exactly its buffer.

#include "common/temp_dir_support.h"
#include "engine/tone_params.h"
#include "platform/virtual_clock.h"
#include "sound/audio_file_writer.h"
#include "sound/midi_support.h"
#include "sound/render_sink.h"
#include "sound/tone_output_factory.h"
#include "sound/wave_support.h"
#include "sound/wave_tone_output.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace tavy {
namespace {

namespace fs = std::filesystem;

// The left channel of an 8-bit stereo WAV file as levels; checks its format on the way.
std::vector<std::uint8_t> readWav(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    EXPECT_EQ(info.samplerate, 22050);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    std::vector<short> shorts(2 * static_cast<std::size_t>(info.frames));
    sf_readf_short(file, shorts.data(), info.frames);
    sf_close(file);
    std::vector<std::uint8_t> levels;
    for (std::size_t i = 0; i < shorts.size(); i += 2) {
        EXPECT_EQ(shorts[i], shorts[i + 1]) << "frame " << i / 2;
        levels.push_back(static_cast<std::uint8_t>((shorts[i] >> 8) + 128));
    }
    return levels;
}

class WaveRenderTest : public ::testing::Test {
protected:
    // 50 cpm: a unit of 120 ms; pitch 64: 330 Hz; full volume.
    ToneParams waveParams(int form) const {
        ToneParams params;
        params.SndSel = 3;
        params.DSndWave = form;
        params.SpeedCpm = 50;
        params.ToneKey = 64;
        params.ToneVol = 127;
        return params;
    }
    static TimeNs ms(int v) { return v * kNsPerMs; }

    test::TempDir m_dir;
    VirtualClock m_clock;
    KeptMessages m_messages;
    RecordingTrace m_trace;
};

TEST_F(WaveRenderTest, everyToneStartsAtTheFrameOfItsTime_andLastsItsBuffer) {
    const fs::path wav = m_dir.path() / "practice.wav";
    std::string error;
    auto writer = AudioFileWriter::open(wav.string(), error);
    ASSERT_TRUE(writer) << error;
    RenderSink sink(m_clock, std::move(writer));
    {
        auto output = makeToneOutput(waveParams(1), {sink, m_clock, {}, m_messages, &m_trace});
        ASSERT_TRUE(output);
        output->setTone(1, 64, 127, 0);
        ToneOutput* o = output.get();
        const std::pair<int, int> ons[] = {{600, 1},  {1234, 2}, {2000, 1},
                                           {2050, 1}, {3000, 0}, {9700, 2}};
        for (const auto& [t, kind] : ons)
            m_clock.at(ms(t), [o, t, kind] { o->toneOn(kind, ms(t)); });
        m_clock.at(ms(3500), [o] { o->toneOff(1, ms(3500)); }); // a dot's off cuts nothing
        m_clock.at(ms(9500), [o] { o->toneOff(0, ms(9500)); }); // the held key is released
        m_clock.advanceTo(ms(11'000));
    }
    ASSERT_TRUE(sink.finish(error)) << error;
    EXPECT_TRUE(m_messages.texts.empty());

    // Buffers: dot 120 ms -> 2607 frames, dash 360 ms -> 7886, long tone 5000 ms -> 110185.
    const std::vector<ToneRun> expected = {
        {13'230, 13'230 + 2'607},   // dot at 600 ms
        {27'209, 27'209 + 7'886},   // dash at 1234 ms (27209.7)
        {44'100, 45'202 + 2'607},   // dot at 2000 ms, rewound by the dot at 2050 ms
        {66'150, 209'475},          // key held from 3000 to 9500 ms, looping past 5000 ms
        {213'885, 213'885 + 7'886}, // dash at 9700 ms
    };
    const auto levels = readWav(wav);
    EXPECT_EQ(levels.size(), 242'550u); // 11 s
    EXPECT_EQ(findTones(levels), expected);
    for (std::size_t i = 0; i < levels.size(); ++i)
        ASSERT_TRUE(levels[i] == 128 || levels[i] == 56 || levels[i] == 200) << "frame " << i;

    // Slots: long tone 0, dot 1, dash 2.
    const std::vector<RecordingTrace::Out> traced = {
        {ms(600), "PlayBuffer", {1, 0}},  {ms(1234), "PlayBuffer", {2, 0}},
        {ms(2000), "PlayBuffer", {1, 0}}, {ms(2050), "PlayBuffer", {1, 0}},
        {ms(3000), "PlayBuffer", {0, 1}}, {ms(9500), "StopBuffer", {0}},
        {ms(9700), "PlayBuffer", {2, 0}},
    };
    EXPECT_EQ(m_trace.outs, traced);
}

TEST_F(WaveRenderTest, aSineDotAtFullVolumeIsItsBufferSampleForSample) {
    const fs::path wav = m_dir.path() / "dot.wav";
    std::string error;
    RenderSink sink(m_clock, AudioFileWriter::open(wav.string(), error));
    std::vector<std::uint8_t> dot;
    {
        WaveToneOutput output(sink, 0, false, 120, 330, m_messages, nullptr);
        output.setTone(1, 64, 127, 0);
        const auto samples = output.dirSound().Samples(output.WaveDot());
        for (std::uint32_t i = 0; i < output.dirSound().Size(output.WaveDot()); i += 2)
            dot.push_back(samples[i]);
        m_clock.at(ms(100), [&output] { output.toneOn(1, ms(100)); });
        m_clock.advanceTo(ms(400));
    }
    ASSERT_TRUE(sink.finish(error)) << error;
    const auto levels = readWav(wav);
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(frameOfMs(400)));
    ASSERT_EQ(dot.size(), 2607u);
    const auto start = static_cast<std::size_t>(frameOfMs(100));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const bool in_dot = i >= start && i < start + dot.size();
        ASSERT_EQ(levels[i], in_dot ? dot[i - start] : 128) << "frame " << i;
    }
}

TEST(AudioFileWriterTest, open_refusesWhatItCannotWrite_withAOneLineReason) {
    test::TempDir dir;
    const std::string cases[] = {
        (dir.path() / "no-such-folder" / "out.wav").string(),
        (dir.path() / "out.aiff").string(),
        (dir.path() / "noextension").string(),
        dir.path().string(),
    };
    for (const std::string& path : cases) {
        std::string error;
        EXPECT_FALSE(AudioFileWriter::open(path, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Each sample becomes the 8-bit level nearest to it, a half level away from zero, and the levels
// arrive in order across the writer's blocks, in WAV (written as its own bytes) and in FLAC.
TEST(AudioFileWriterTest, roundsEverySampleToItsLevel_acrossBlocks) {
    struct Case {
        float sample;
        int level;
    };
    const Case cases[] = {
        {0.0f, 0},
        {0.5f / 128, 1},
        {-0.5f / 128, -1},
        {0.49f / 128, 0},
        {-0.49f / 128, 0},
        {1.5f / 128, 2},
        {-1.5f / 128, -2},
        {126.5f / 128, 127},
        {127.5f / 128, 127},
        {1.0f, 127},
        {-1.0f, -128},
        {-128.5f / 128, -128},
        {4.0f, 127},
        {-4.0f, -128},
        {0.3f, 38},
        {-0.3f, -38},
        // Just under a half level stays below; no level is lost to the sum's rounding.
        {std::nextafter(0.5f, 0.0f) / 128, 0},
        {-std::nextafter(0.5f, 0.0f) / 128, 0},
        {std::nextafter(126.5f, 0.0f) / 128, 126},
        // A sample that is not a number is the lowest level, never an arbitrary byte.
        {std::numeric_limits<float>::quiet_NaN(), -128},
    };
    // More frames than one block holds, each the case of its position.
    constexpr int kFrames = 600'000;
    std::vector<float> stereo(2 * kFrames);
    for (int i = 0; i < kFrames; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = cases[i % std::size(cases)].sample;

    test::TempDir dir;
    for (const char* name : {"levels.wav", "levels.flac"}) {
        SCOPED_TRACE(name);
        const fs::path path = dir.path() / name;
        std::string error;
        auto writer = AudioFileWriter::open(path.string(), error);
        ASSERT_TRUE(writer) << error;
        // Pieces of uneven sizes, as the render sink hands them over.
        for (int done = 0; done < kFrames;) {
            const int n = std::min(kFrames - done, 1 + done % 3001);
            ASSERT_TRUE(writer->write(stereo.data() + 2 * done, n));
            done += n;
        }
        ASSERT_TRUE(writer->close(error)) << error;

        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_TRUE(file);
        ASSERT_EQ(info.frames, kFrames);
        std::vector<short> shorts(2 * static_cast<std::size_t>(kFrames));
        sf_readf_short(file, shorts.data(), kFrames);
        sf_close(file);
        for (int i = 0; i < kFrames; ++i) {
            const int level = cases[i % std::size(cases)].level;
            ASSERT_EQ(shorts[2 * i], level * 256) << "frame " << i;
            ASSERT_EQ(shorts[2 * i + 1], level * 256) << "frame " << i;
        }
    }
}

TEST(AudioFileWriterTest, theFileAppearsOnlyWhenFinished) {
    test::TempDir dir;
    const std::vector<float> silence(2 * 100, 0.0f);
    for (const char* name : {"a.wav", "b.FLAC", "c.ogg", "e.mp3"}) {
        const fs::path path = dir.path() / name;
        std::string error;
        auto writer = AudioFileWriter::open(path.string(), error);
        ASSERT_TRUE(writer) << error;
        EXPECT_TRUE(writer->write(silence.data(), 100));
        EXPECT_FALSE(fs::exists(path));
        ASSERT_TRUE(writer->close(error)) << error;
        EXPECT_TRUE(fs::exists(path)) << name;
    }
    {
        std::string error;
        auto abandoned = AudioFileWriter::open((dir.path() / "d.wav").string(), error);
        abandoned->write(silence.data(), 100);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

} // namespace
} // namespace tavy
