// The speed test with stretched spacing reports the effective speed: PARIS and its word space take
// 50 units of the effective speed, its characters keep the character speed.

#include "tone_thread_host_support.h"

#include "platform/virtual_clock.h"
#include "practice/tone_thread.h"
#include "settings/env_dialog_texts.h"

#include <gtest/gtest.h>

namespace tavy::test {
namespace {

struct SpeedCase {
    int character_cpm;
    int effective_cpm;
    int spacing_mode; // 0 Farnsworth, 1 Wordsworth
    int measured_ms;
    const char* result;
};

class EffectiveSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(EffectiveSpeedTest, speedTest_measuresTheWordAtTheEffectiveSpeed) {
    const SpeedCase& c = GetParam();
    VirtualClock clock;
    RecordingHost host{clock};
    host.set(SettingId::ToneSpdExe, c.character_cpm);
    host.set(SettingId::EffSpd, c.effective_cpm);
    host.set(SettingId::SpacingMode, c.spacing_mode);
    int measured_ms = -1;
    {
        ToneThread thread(kModeSpeedTest, host, clock);
        thread.start();
        host.waitDone();
        measured_ms = thread.MeasuredMs();
    }
    EXPECT_EQ(measured_ms, c.measured_ms);
    EXPECT_EQ(TestResultText(measured_ms), c.result);
}

INSTANTIATE_TEST_SUITE_P(Spacing, EffectiveSpeedTest,
                         testing::Values(
                             // Off: 50 units of the character speed (125 cpm: 48 ms).
                             SpeedCase{125, 0, 0, 2400, "2.400秒（125字/分）"},
                             // An effective speed not below the character speed stretches nothing.
                             SpeedCase{125, 125, 0, 2400, "2.400秒（125字/分）"},
                             // 18 wpm characters at 5 wpm, 25 wpm at 15 wpm (Farnsworth), 25 wpm at
                             // 18 wpm (Wordsworth, 3333.3 ms: the first ms after it).
                             SpeedCase{90, 25, 0, 12000, "12.000秒（25字/分）"},
                             SpeedCase{125, 75, 0, 4000, "4.000秒（75字/分）"},
                             SpeedCase{125, 90, 1, 3334, "3.334秒（90字/分）"}));

} // namespace
} // namespace tavy::test
