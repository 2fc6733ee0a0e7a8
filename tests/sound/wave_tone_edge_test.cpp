// Shaped edges of WAVE tones: the dot and dash buffers carry their rise and fall inside their
// length, the tone of a held key rises from its play and falls from its stop in the mixer.

#include "sound/dir_sound.h"
#include "sound/mixer.h"
#include "sound/tone_edge.h"
#include "sound/wave_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace tavy {
namespace {

TEST(ToneEdgeTest, edgeFrames_followTheSetting_cappedAtAFifthOfTheDot) {
    struct Case {
        int tenths_ms;
        unsigned unit_ms;
        std::uint32_t frames;
    };
    const Case cases[] = {
        {0, 60, 0},   // off
        {10, 60, 22}, // 1 ms = 22.05 frames
        {50, 60, 110}, {100, 60, 220},
        {100, 12, 52}, // 500 cpm: a fifth of the 12 ms dot is 2.4 ms = 52.9 frames
        {50, 24, 105}, // 250 cpm: 4.8 ms
    };
    for (const Case& c : cases)
        EXPECT_EQ(edgeFrames(c.tenths_ms, c.unit_ms, kMixerRateHz), c.frames)
            << c.tenths_ms << " tenths at " << c.unit_ms << " ms";
}

TEST(ToneEdgeTest, edgeGain_risesFromNearZeroToNearOne_symmetrically) {
    constexpr std::uint32_t kFrames = 110;
    EXPECT_LT(edgeGain(0, kFrames), 0.001f);
    EXPECT_GT(edgeGain(kFrames - 1, kFrames), 0.999f);
    for (std::uint32_t k = 0; k < kFrames; ++k) {
        EXPECT_NEAR(edgeGain(k, kFrames) + edgeGain(kFrames - 1 - k, kFrames), 1.0f, 1e-6f);
        if (k > 0) {
            EXPECT_GT(edgeGain(k, kFrames), edgeGain(k - 1, kFrames));
        }
    }
}

class ShapedBufferTest : public ::testing::Test {
protected:
    std::vector<std::uint8_t> make(unsigned ms, bool square, DIRSOUND::EdgeShape shape,
                                   std::uint32_t edge_frames) {
        DIRSOUND dsound(m_audio, 0, m_messages);
        const std::uint16_t slot = dsound.MakeTone(ms, 880, square, shape, edge_frames);
        const auto samples = dsound.Samples(slot);
        return {samples.begin(), samples.begin() + dsound.Size(slot)};
    }

    MixerAudioSystem m_audio;
    KeptMessages m_messages;
};

// A dot at 100 cpm (60 ms) with a 5 ms edge, and the 500 cpm dot (12 ms) capped at 52 frames.
TEST_F(ShapedBufferTest, dotAndDash_keepTheirLength_andShapeOnlyTheirEdges) {
    struct Case {
        unsigned ms;
        std::uint32_t edge_frames;
    };
    for (const Case c : {Case{60, 110}, Case{180, 110}, Case{12, 52}}) {
        for (const bool square : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.ms << " ms, square " << square);
            const auto hard = make(c.ms, square, DIRSOUND::EdgeShape::None, 0);
            const auto shaped = make(c.ms, square, DIRSOUND::EdgeShape::InBuffer, c.edge_frames);
            ASSERT_EQ(shaped.size(), hard.size());
            const std::size_t frames = hard.size() / 2;
            const std::size_t edge = c.edge_frames;
            // The middle is the unshaped tone, byte for byte.
            for (std::size_t i = 2 * edge; i < 2 * (frames - edge); ++i)
                ASSERT_EQ(shaped[i], hard[i]) << "byte " << i;
            // Within each edge the level never exceeds the unshaped level times the gain.
            for (std::size_t k = 0; k < edge; ++k) {
                const float gain = edgeGain(static_cast<std::uint32_t>(k), c.edge_frames);
                for (const std::size_t frame : {k, frames - 1 - k}) {
                    const int full = std::abs(hard[2 * frame] - 128);
                    const int level = std::abs(shaped[2 * frame] - 128);
                    EXPECT_LE(level, full * gain + 1.0f) << "frame " << frame;
                    EXPECT_EQ(shaped[2 * frame], shaped[2 * frame + 1]); // both channels
                }
            }
            EXPECT_LE(std::abs(shaped[0] - 128), 1);
            EXPECT_LE(std::abs(shaped[2 * frames - 2] - 128), 1);
        }
    }
}

TEST_F(ShapedBufferTest, withoutAnEdge_theBuffersAreTheOriginalOnes) {
    for (const auto shape : {DIRSOUND::EdgeShape::InBuffer, DIRSOUND::EdgeShape::Keyed})
        EXPECT_EQ(make(60, false, shape, 0), make(60, false, DIRSOUND::EdgeShape::None, 0));
    // A keyed edge is the mixer's: the buffer itself stays unshaped.
    EXPECT_EQ(make(5000, false, DIRSOUND::EdgeShape::Keyed, 110),
              make(5000, false, DIRSOUND::EdgeShape::None, 0));
}

// A held key's tone: a looping buffer of constant level 200 (72 above the centre).
class KeyedEdgeTest : public ::testing::Test {
protected:
    void fill(std::uint32_t edge_frames) {
        const std::vector<std::uint8_t> bytes(2 * 1000, 200);
        ASSERT_TRUE(m_mixer.createBuffer(0, bytes, edge_frames));
        m_mixer.setSlotsRunning(true);
    }
    static TimeNs ms(int v) { return v * kNsPerMs; }

    Mixer m_mixer;
};

TEST_F(KeyedEdgeTest, risesFromThePlay_andFallsFromTheStop_overTheEdge) {
    fill(100);
    m_mixer.play(0, true, ms(10)); // frame 220
    m_mixer.stop(0, ms(60));       // frame 1323
    const auto levels = renderLevels(m_mixer, 3000, 64);
    EXPECT_EQ(levels[219], 128);
    EXPECT_LE(levels[220], 129);
    EXPECT_NEAR(levels[270], 164, 1); // half way up
    EXPECT_EQ(levels[320], 200);      // full from the end of the rise
    EXPECT_EQ(levels[1322], 200);
    EXPECT_GE(levels[1323], 199); // the fall begins at the stop
    EXPECT_NEAR(levels[1373], 164, 1);
    EXPECT_LE(levels[1422], 129);
    for (std::size_t i = 1423; i < levels.size(); ++i)
        ASSERT_EQ(levels[i], 128) << "frame " << i;
}

TEST_F(KeyedEdgeTest, withoutAnEdge_theToneStartsAndEndsOnItsFrames) {
    fill(0);
    m_mixer.play(0, true, ms(10));
    m_mixer.stop(0, ms(60));
    EXPECT_EQ(findTones(renderLevels(m_mixer, 3000, 64)),
              (std::vector<ToneRun>{{frameOfMs(10), frameOfMs(60)}}));
}

TEST_F(KeyedEdgeTest, aPlayDuringTheFall_risesAgainFromTheLevelReached) {
    fill(100);
    m_mixer.play(0, true, ms(10));
    m_mixer.stop(0, ms(60));       // falls from frame 1323
    m_mixer.play(0, true, ms(62)); // frame 1367, half way down
    m_mixer.stop(0, ms(100));
    const auto levels = renderLevels(m_mixer, 3000, 64);
    // A constant level: any step between neighbouring frames would be a click.
    for (std::size_t i = 1; i < levels.size(); ++i)
        ASSERT_LE(std::abs(levels[i] - levels[i - 1]), 2) << "frame " << i;
    EXPECT_EQ(levels[1500], 200);
}

} // namespace
} // namespace tavy
