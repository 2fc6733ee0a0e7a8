// The real device path: SDL2's disk audio driver stands in for a sound card, and the tones are
// looked for in the file it writes.

#include "common/temp_dir_support.h"
#include "platform/real_clock.h"
#include "sound/device_audio_system.h"
#include "sound/dir_sound.h"
#include "sound/wave_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace tavy {
namespace {

namespace fs = std::filesystem;

// The left channel of the disk driver's raw float stereo, as 8-bit levels.
std::vector<std::uint8_t> readDiskLevels(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> levels;
    float frame[2];
    // A read that ends inside a frame fails, so a half-written last frame is left out; a file not
    // there yet gives no levels.
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame))
        levels.push_back(static_cast<std::uint8_t>(std::lround(frame[0] * 128.0f) + 128));
    return levels;
}

class SdlDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = m_dir.path() / "disk.raw";
        // Must be set before a test opens a device, since SDL reads the driver name when its audio
        // starts.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
    }
    // The environment belongs to the whole process, so the disk driver would otherwise carry over
    // to later tests.
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    test::TempDir m_dir;
    fs::path m_file;
    RealClock m_clock;
    KeptMessages m_messages;
};

TEST_F(SdlDiskTest, tonesPlayedOnTheDefaultDevice_reachItsOutputWhole) {
    constexpr int kTones = 4;
    {
        // Declared before dsound, which uses it, so it is destroyed after it; both are gone before
        // the final read of the file.
        DeviceAudioSystem audio(m_clock, m_messages);
        DIRSOUND dsound(audio, 0, m_messages);
        ASSERT_TRUE(dsound.isOpen());
        const std::uint16_t dot = dsound.MakeTone(120, 330, true); // 2607 frames
        dsound.StartPrimary();
        dsound.SetVolume(127);
        // The tones start 100, 400, 700 and 1000 ms from now; each lasts under 120 ms, and the
        // silence between keeps them separate runs for findTones.
        const TimeNs first = m_clock.now() + 100 * kNsPerMs;
        for (int k = 0; k < kTones; ++k)
            dsound.PlayBuffer(dot, false, first + k * 300 * kNsPerMs);

        // Waits for the driver to write them (not a timing check: the deadline only ends a hang).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The count is tested first, so back() never meets an empty list. A tone still being
        // written ends exactly at levels.size(); an end below that means silence already follows
        // the last tone.
        const auto allWritten = [this] {
            const auto levels = readDiskLevels(m_file);
            const auto runs = findTones(levels);
            return runs.size() >= kTones &&
                   runs.back().end < static_cast<std::int64_t>(levels.size());
        };
        while (!allWritten() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto levels = readDiskLevels(m_file);
    const auto runs = findTones(levels);
    ASSERT_EQ(runs.size(), static_cast<std::size_t>(kTones));
    for (const ToneRun& run : runs)
        EXPECT_EQ(run.end - run.begin, 2607);
    // 56 and 200 lie 72 either side of the centre 128; any other level would mean the square wave
    // was altered on its way.
    for (std::size_t i = 0; i < levels.size(); ++i)
        ASSERT_TRUE(levels[i] == 128 || levels[i] == 56 || levels[i] == 200) << "frame " << i;
    EXPECT_TRUE(m_messages.texts.empty());
}

TEST_F(SdlDiskTest, aDevicePastTheList_cannotOpen_andTheOutputStaysSilent) {
    const auto devices = listOutputDevices();
    ASSERT_TRUE(devices);
    const std::size_t listed = devices->size();
    ASSERT_GE(listed, 1u);
    DeviceAudioSystem audio(m_clock, m_messages);
    {
        // Index 0 is the default device and the listed ones follow from 1, so with one device
        // listed, 2 is the first index that fails.
        DIRSOUND dsound(audio, static_cast<int>(listed) + 1, m_messages);
        EXPECT_FALSE(dsound.isOpen());
        // Making and playing a tone without a device must add no message: exactly one is expected
        // below.
        dsound.PlayBuffer(dsound.MakeTone(120, 330, false), false, 0);
    }
    EXPECT_EQ(m_messages.texts, std::vector<std::string>{"オーディオデバイスの作成に失敗"});
    EXPECT_NE(audio.openDevice(static_cast<int>(listed)), nullptr); // the last one listed opens
    audio.closeDevice();
}

} // namespace
} // namespace tavy
