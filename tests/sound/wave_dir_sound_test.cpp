// DIRSOUND: tone synthesis and its cut, slots, volume, and the device it opens.

#include "sound/dir_sound.h"
#include "sound/wave_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tavy {
namespace {

// Runs DIRSOUND against a test audio system whose mixer, open and close counts and kept messages
// can be inspected afterwards. Tones made with MakeTone are read back as raw bytes through Samples
// and Size, two bytes a frame, left then right. Tests about release put the DIRSOUND in an inner
// block, because its destructor must have run before the counts and mixer slots are checked; the
// fixture's members outlive that block. The volume curve needs no device and is tested on its own.
class DirSoundTest : public ::testing::Test {
protected:
    MixerAudioSystem m_audio;
    KeptMessages m_messages;
};

struct KeptTone {
    unsigned ms;
    int hz;
    std::uint32_t computed_frames;
    std::uint32_t kept_frames;
};

// n = ms * 22050 / 1000 frames are computed; the buffer ends on the last upward crossing.
TEST_F(DirSoundTest, MakeTone_cutsTheBufferAtTheLastUpwardCrossing) {
    // At 330 Hz a cycle is 66.82 frames, so 2646 frames hold 39 whole cycles, ending at 2605.9.
    // The first frame at or past that crossing is 2606, and keeping it gives 2607 frames.
    const KeptTone cases[] = {
        {120, 330, 2646, 2607},      // a dot at 50 cpm, pitch 64
        {5000, 330, 110250, 110185}, // the long tone
        {360, 330, 7938, 7886},      // a dash at 50 cpm
        {60, 440, 1323, 1304},       // a dot at 100 cpm, pitch 69
    };
    for (const KeptTone& c : cases) {
        for (const bool square : {false, true}) {
            DIRSOUND dsound(m_audio, 0, m_messages);
            const std::uint16_t slot = dsound.MakeTone(c.ms, c.hz, square);
            SCOPED_TRACE(testing::Message()
                         << c.ms << " ms at " << c.hz << " Hz, square " << square);
            // Samples still spans every computed frame, while Size counts only the bytes up to the
            // cut, so a reader of the looped part must stop at Size.
            EXPECT_EQ(dsound.Samples(slot).size(), 2 * c.computed_frames);
            EXPECT_EQ(dsound.Size(slot), 2 * c.kept_frames);
        }
    }
}

TEST_F(DirSoundTest, MakeTone_writesTheTruncatedSineOnBothChannels) {
    DIRSOUND dsound(m_audio, 0, m_messages);
    // 2205 Hz is 10 frames a cycle: 100 * sin(k * 36 degrees), truncated, plus the centre.
    const std::uint16_t sine = dsound.MakeTone(10, 2205, false);
    const std::uint16_t square = dsound.MakeTone(10, 2205, true);
    // Truncation is toward zero: 100 * sin(216 degrees) is -58.78, which becomes -58 and gives 70,
    // where a floor would give 69.
    const std::uint8_t expected_sine[] = {128, 186, 223, 223, 186, 128, 70, 33, 33, 70};
    // The levels are 128 plus or minus 72. Frame 5, where the sine is back on the centre line,
    // counts as high, hence six high frames to four low.
    const std::uint8_t expected_square[] = {200, 200, 200, 200, 200, 200, 56, 56, 56, 56};
    const auto sine_bytes = dsound.Samples(sine);
    const auto square_bytes = dsound.Samples(square);
    // 10 ms is 220.5 frames, rounded down to 220.
    ASSERT_EQ(sine_bytes.size(), 2u * 220);
    for (std::size_t i = 0; i < 220; ++i) {
        EXPECT_EQ(sine_bytes[2 * i], expected_sine[i % 10]) << "frame " << i;
        EXPECT_EQ(sine_bytes[2 * i + 1], sine_bytes[2 * i]) << "frame " << i;
        EXPECT_EQ(square_bytes[2 * i], expected_square[i % 10]) << "frame " << i;
        EXPECT_EQ(square_bytes[2 * i + 1], square_bytes[2 * i]) << "frame " << i;
    }
}

// The step from a buffer's last frame back to its first is no bigger than a step inside it.
TEST_F(DirSoundTest, MakeTone_givesABufferThatLoopsWithoutAStep) {
    // The top pitch is above half the 22050 Hz rate, so it has fewer than two frames a cycle and
    // its inner steps are large.
    for (const int hz : {19, 262, 330, 440, 1000, 3520, 12544}) {
        DIRSOUND dsound(m_audio, 0, m_messages);
        const std::uint16_t slot = dsound.MakeTone(5000, hz, false);
        const auto bytes = dsound.Samples(slot);
        const std::size_t frames = dsound.Size(slot) / 2;
        ASSERT_GT(frames, 1u);
        int largest_inner_step = 0;
        for (std::size_t i = 1; i < frames; ++i)
            largest_inner_step =
                std::max(largest_inner_step, std::abs(bytes[2 * i] - bytes[2 * (i - 1)]));
        const int seam_step = std::abs(bytes[0] - bytes[2 * (frames - 1)]);
        EXPECT_LE(seam_step, largest_inner_step) << hz << " Hz";
        // A cut one frame before the crossing would leave the last frame below 128.
        EXPECT_GE(bytes[2 * (frames - 1)], 128) << hz << " Hz ends above the centre line";
    }
}

TEST(DirSoundVolume, volumeCentibels_followsTheDecibelCurve) {
    // The nonzero cases fit 2000 * log10(volume / 127), truncated, less one: 50 gives -809.66,
    // then -809, then -810, and full volume gives -1 rather than 0. Zero has no logarithm and gets
    // the floor of -10000.
    const std::pair<int, int> cases[] = {
        {0, -10000}, {1, -4208}, {50, -810}, {100, -208}, {127, -1}};
    for (const auto& [volume, centibels] : cases)
        EXPECT_EQ(DIRSOUND::volumeCentibels(volume), centibels) << "volume " << volume;
}

TEST_F(DirSoundTest, FreeTone_makesTheSlotTheNextOneFound) {
    DIRSOUND dsound(m_audio, 0, m_messages);
    std::vector<std::uint16_t> slots;
    for (int i = 0; i < DIRSOUND::kSlotCount; ++i)
        slots.push_back(dsound.MakeTone(10, 440, false));
    EXPECT_EQ(slots, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Slots 6 and 7 stay taken, so the next tone must reuse the gap and not go on after the
    // highest slot.
    dsound.FreeTone(5);
    EXPECT_EQ(dsound.Size(5), 0u);
    EXPECT_EQ(dsound.MakeTone(10, 440, false), 5);
}

TEST_F(DirSoundTest, MakeTone_throws_whenAllSlotsHoldBuffers_andTheDeviceIsStillReleased) {
    {
        DIRSOUND dsound(m_audio, 0, m_messages);
        for (int i = 0; i < DIRSOUND::kSlotCount; ++i)
            dsound.MakeTone(10, 440, false);
        try {
            dsound.MakeTone(10, 440, false);
            ADD_FAILURE() << "no error";
        } catch (const ToneOutputError& e) {
            EXPECT_STREQ(e.what(), "使用できるチャンネルがありません");
        }
        // The slots already made stay usable.
        EXPECT_GT(dsound.Size(7), 0u);
    }
    EXPECT_EQ(m_audio.closed, 1);
    for (int slot = 0; slot < kMixerSlotCount; ++slot)
        EXPECT_FALSE(m_audio.mixer.holdsBuffer(slot)) << "slot " << slot;
}

TEST_F(DirSoundTest, aDeviceThatCannotOpen_isReportedOnce_andEveryCallDoesNothing) {
    // Set before the constructor runs, since that is where the device is opened.
    m_audio.opens = false;
    {
        DIRSOUND dsound(m_audio, 3, m_messages);
        EXPECT_FALSE(dsound.isOpen());
        // With no device this returns a slot number instead of throwing, and that slot's size is
        // zero.
        const std::uint16_t slot = dsound.MakeTone(120, 330, false);
        EXPECT_EQ(dsound.Size(slot), 0u);
        dsound.StartPrimary();
        dsound.SetVolume(100);
        dsound.PlayBuffer(slot, true, 0);
        dsound.FreeTone(slot);
    }
    EXPECT_EQ(m_audio.last_index, 3);
    EXPECT_EQ(m_messages.texts, std::vector<std::string>{"オーディオデバイスの作成に失敗"});
    EXPECT_EQ(m_messages.captions, std::vector<std::string>{"Error"});
    // The destructor has run by now, but a device that never opened must not be closed.
    EXPECT_EQ(m_audio.closed, 0);
}

TEST_F(DirSoundTest, destruction_releasesTheBuffersAndClosesTheDeviceOnce) {
    {
        DIRSOUND dsound(m_audio, 0, m_messages);
        dsound.MakeTone(120, 330, false);
        dsound.MakeTone(360, 330, false);
        dsound.StartPrimary();
        dsound.PlayBuffer(1, true, 0);
        // Rendering lets the mixer take up the play command, so the loop is under way when its
        // buffer is released.
        renderLevels(m_audio.mixer, 100);
    }
    EXPECT_EQ(m_audio.opened, 1);
    EXPECT_EQ(m_audio.closed, 1);
    for (int slot = 0; slot < kMixerSlotCount; ++slot)
        EXPECT_FALSE(m_audio.mixer.holdsBuffer(slot)) << "slot " << slot;
    // The loop that was playing is gone with its buffer.
    const auto levels = renderLevels(m_audio.mixer, 1000);
    EXPECT_TRUE(findTones(levels).empty());
    EXPECT_TRUE(m_messages.texts.empty());
}

} // namespace
} // namespace tavy
