// The mixer: where commands land, how slots play, loop, rewind and stop, and what it sums.

#include "sound/mixer.h"
#include "sound/wave_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavy {
namespace {

TEST(FrameMapTest, frameAt_isTheFloorOfTimeTimesRate) {
    const std::pair<TimeNs, std::int64_t> cases[] = {
        {0, 0},
        {1 * kNsPerMs, 22},                   // 22.05
        {1'000 * kNsPerMs - 1, 22'049},       // just before a whole second
        {1'234 * kNsPerMs, 27'209},           // 27209.7
        {-1, -1},                             // floor, not truncation toward zero
        {36'000'000 * kNsPerMs, 793'800'000}, // ten hours: no overflow
    };
    for (const auto& [t, frame] : cases)
        EXPECT_EQ(FrameMap{}.frameAt(t), frame) << t << " ns";

    const FrameMap shifted{5 * kNsPerMs, 1000, 22'050'000};
    EXPECT_EQ(shifted.frameAt(5 * kNsPerMs), 1000);
    EXPECT_EQ(shifted.frameAt(15 * kNsPerMs), 1000 + 220); // 220.5
}

// A mixer with square buffers: a 100-frame tone in slot 0 and a 30-frame one in slot 1.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fill(0, 100, 200);
        fill(1, 30, 56);
        m_mixer.setSlotsRunning(true);
    }
    void fill(int slot, std::uint32_t frames, std::uint8_t level) {
        const std::vector<std::uint8_t> bytes(std::size_t{frames} * kSlotFrameBytes, level);
        ASSERT_TRUE(m_mixer.createBuffer(slot, bytes));
    }
    static TimeNs ms(int v) { return v * kNsPerMs; }

    Mixer m_mixer;
};

TEST_F(MixerTest, play_startsAtTheFrameOfItsTime_whateverTheRenderPeriods) {
    for (const int chunk : {1, 37, 256, 4096}) {
        Mixer& mixer = m_mixer;
        const std::int64_t start = mixer.firstFrame();
        // Times are from this mixer's frame 0; offset them to the first instant of this round's
        // first frame.
        const TimeNs base = (start * 1'000'000'000 + kMixerRateHz - 1) / kMixerRateHz;
        ASSERT_EQ(FrameMap{}.frameAt(base), start);
        mixer.play(0, false, base + ms(10));  // frame + 220 (220.5)
        mixer.play(1, false, base + ms(123)); // frame + 2712 (2712.15)
        const auto runs = findTones(renderLevels(mixer, 4000, chunk));
        EXPECT_EQ(runs, (std::vector<ToneRun>{{220, 320}, {2712, 2742}})) << "chunk " << chunk;
    }
}

TEST_F(MixerTest, play_rewinds_whenTheSlotIsStillPlaying) {
    m_mixer.play(0, false, ms(0));
    m_mixer.play(0, false, ms(2)); // frame 44, 56 frames before the first play would end
    const auto levels = renderLevels(m_mixer, 400);
    EXPECT_EQ(findTones(levels), (std::vector<ToneRun>{{0, 144}}));
}

TEST_F(MixerTest, aLoopingSlotRepeatsItsBuffer_untilStopped) {
    m_mixer.play(1, true, ms(0));
    m_mixer.stop(1, ms(10)); // frame 220: seven plays of 30 frames and 10 more
    EXPECT_EQ(findTones(renderLevels(m_mixer, 1000)), (std::vector<ToneRun>{{0, 220}}));
}

TEST_F(MixerTest, aCommandWhoseFrameHasPassed_landsAtTheNextFrame) {
    renderLevels(m_mixer, 1000);
    m_mixer.play(1, false, ms(1)); // frame 22, long past
    EXPECT_EQ(findTones(renderLevels(m_mixer, 100)), (std::vector<ToneRun>{{0, 30}}));
}

// The timer fell behind: a tone-on whose frame (220) was rendered long ago sounds at once, and its
// stop and the next tone keep their distances to it; the latency grew once, by 780 frames.
TEST_F(MixerTest, aLateCommand_soundsAtOnce_andTheRestOfTheTimelineMovesWithIt) {
    renderLevels(m_mixer, 1000);
    m_mixer.play(1, true, ms(10));  // frame 220: 780 late
    m_mixer.stop(1, ms(20));        // frame 441: 221 frames after
    m_mixer.play(0, false, ms(30)); // frame 661: 441 frames after
    EXPECT_EQ(findTones(renderLevels(m_mixer, 1000)), (std::vector<ToneRun>{{0, 221}, {441, 541}}));
    EXPECT_EQ(m_mixer.latencySteps(), 1u);
    EXPECT_EQ(m_mixer.addedLatencyFrames(), 780);

    // On time again at the grown latency: nothing more is added, and it never shrinks.
    m_mixer.play(0, false, ms(100)); // frame 2205 + 780 = 2985: 985 after this render's start
    EXPECT_EQ(findTones(renderLevels(m_mixer, 1200)), (std::vector<ToneRun>{{985, 1085}}));
    EXPECT_EQ(m_mixer.latencySteps(), 1u);
}

TEST_F(MixerTest, slotsSumAtTheSlotVolume_andAreSilentWhenNotRunning) {
    m_mixer.play(0, true, 0);
    m_mixer.setSlotVolume(-602); // half the amplitude: 72 -> 36
    EXPECT_EQ(renderLevels(m_mixer, 10).back(), 128 + 36);
    m_mixer.play(1, true, m_mixer.firstFrame() * kNsPerMs / 22);
    EXPECT_EQ(renderLevels(m_mixer, 10).back(), 128); // +36 and -36
    m_mixer.setSlotVolume(kSilentCentibels);
    m_mixer.stop(1, 0);
    EXPECT_EQ(renderLevels(m_mixer, 10).back(), 128);
    m_mixer.setSlotVolume(0);
    m_mixer.setSlotsRunning(false);
    EXPECT_EQ(renderLevels(m_mixer, 10).back(), 128);
}

TEST_F(MixerTest, releaseBuffer_stopsItsPlay_andANewBufferInTheSlotWaitsForItsOwnPlay) {
    m_mixer.play(0, true, 0);
    renderLevels(m_mixer, 10);
    m_mixer.releaseBuffer(0);
    EXPECT_FALSE(m_mixer.holdsBuffer(0));
    fill(0, 50, 200);
    EXPECT_TRUE(findTones(renderLevels(m_mixer, 200)).empty());
}

class RecordingSource : public MixerSource {
public:
    std::int64_t rendered = 0;
    std::vector<std::pair<std::uint32_t, std::int64_t>> messages; // message, frame it came at
    void shortMessage(std::uint32_t msg) noexcept override { messages.push_back({msg, rendered}); }
    void render(float*, int frames) noexcept override { rendered += frames; }
};

TEST_F(MixerTest, midiMessagesReachTheSourceAtTheirFrames) {
    RecordingSource source;
    m_mixer.attachSource(&source);
    m_mixer.postMidi(0, 0xC0);
    m_mixer.postMidi(ms(10), 0x90);
    m_mixer.postMidi(ms(10), 0x80);
    m_mixer.postMidi(ms(1000), 0x91);
    renderLevels(m_mixer, 30000, 512);
    m_mixer.detachSource();
    renderLevels(m_mixer, 100);
    const std::vector<std::pair<std::uint32_t, std::int64_t>> expected = {
        {0xC0, 0}, {0x90, 220}, {0x80, 220}, {0x91, 22050}};
    EXPECT_EQ(source.messages, expected);
    EXPECT_EQ(source.rendered, 30000);
}

// The built-in synthesizer follows the same rule: a late note-on sounds at once and its note-off
// keeps the note's length.
TEST_F(MixerTest, aLateMidiMessage_movesTheMessagesAfterItByAsMuch) {
    RecordingSource source;
    m_mixer.attachSource(&source);
    renderLevels(m_mixer, 1000);
    source.rendered = 0;
    m_mixer.postMidi(ms(10), 0x90); // frame 220: 780 late
    m_mixer.postMidi(ms(20), 0x80); // frame 441
    renderLevels(m_mixer, 500);
    m_mixer.detachSource();
    const std::vector<std::pair<std::uint32_t, std::int64_t>> expected = {{0x90, 0}, {0x80, 221}};
    EXPECT_EQ(source.messages, expected);
    EXPECT_EQ(m_mixer.latencySteps(), 1u);
}

TEST_F(MixerTest, aFullRingDropsAndCounts_insteadOfBlocking) {
    for (int i = 0; i < 1100; ++i)
        m_mixer.postMidi(ms(i), 0x90);
    EXPECT_EQ(m_mixer.droppedCommands(), 1100u - 1024u);
}

} // namespace
} // namespace tavy
