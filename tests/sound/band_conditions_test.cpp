// Band conditions: the noise's level against the tone, its passband, the fading, and the seed.

#include "sound/band_conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tavy {
namespace {

constexpr int kRate = 22050;
constexpr float kToneAmplitude = 100.0f / 128.0f;

// `seconds` of the left channel after band conditions, the input being `input` (constant).
std::vector<float> heard(const BandParams& params, double seconds, float input = 0.0f,
                         int chunk = 300) {
    // Built anew for each call, so two calls with equal parameters start from the same state and
    // can be compared sample by sample.
    BandConditions band(params, kRate, kToneAmplitude);
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> left;
    std::vector<float> stereo;
    for (int done = 0; done < frames; done += chunk) {
        // The last chunk is cut to what remains: one second is 22050 frames, which is 73 chunks of
        // 300 and one of 150.
        const int n = std::min(chunk, frames - done);
        // process() works in place, so the buffer is filled with the input again before every
        // chunk.
        stereo.assign(2 * static_cast<std::size_t>(n), input);
        band.process(stereo.data(), n, 1.0f);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]); // the same on both channels
            left.push_back(stereo[2 * static_cast<std::size_t>(i)]);
        }
    }
    return left;
}

// Mean square of the samples, the measure in which a sine of amplitude A has A * A / 2. The list
// must not be empty.
double powerOf(const std::vector<float>& samples) {
    double sum = 0;
    for (const float s : samples)
        sum += static_cast<double>(s) * s;
    return sum / static_cast<double>(samples.size());
}

// Power around `hz`, for comparing two frequencies: Goertzel over the whole signal at 21
// frequencies 5 Hz apart, summed, so one noisy bin does not decide.
double powerAt(const std::vector<float>& samples, double hz) {
    double sum = 0;
    for (int k = -10; k <= 10; ++k) {
        // Tunes the recurrence below to one of the frequencies from 50 Hz below `hz` to 50 Hz
        // above it.
        const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * (hz + 5 * k) / kRate);
        double s1 = 0, s2 = 0;
        for (const float x : samples) {
            const double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The squared magnitude at that frequency, taken from the last two states alone, so no
        // phase is needed.
        sum += s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }
    return sum;
}

TEST(BandConditionsTest, noiseLiesTheRatioBelowTheKeyedTone_whiteAndBandLimited) {
    // About 0.305 for this amplitude; a ratio of 10 dB therefore asks for a noise power of about
    // 0.031.
    const double tone_power = 0.5 * kToneAmplitude * kToneAmplitude;
    for (const int mode : {1, 2}) {
        for (const int snr_db : {-10, 0, 10, 25}) {
            BandParams params;
            params.noise_mode = mode;
            params.snr_db = snr_db;
            // The input is silence, so what is heard is the noise alone and its power can be set
            // directly against the tone's.
            const double measured_db = 10.0 * std::log10(tone_power / powerOf(heard(params, 5.0)));
            EXPECT_NEAR(measured_db, snr_db, 0.3) << "mode " << mode;
        }
    }
}

TEST(BandConditionsTest, bandLimitedNoise_staysAroundTheTone) {
    BandParams params;
    params.noise_mode = 2;
    params.tone_hz = 700;
    const auto noise = heard(params, 5.0);
    // The comparison at 3000 Hz shows the band limit; white noise, measured the same way below,
    // must differ by less than 3 dB.
    EXPECT_GT(10.0 * std::log10(powerAt(noise, 700) / powerAt(noise, 3000)), 25.0);
    params.noise_mode = 1;
    const auto white = heard(params, 5.0);
    EXPECT_LT(std::abs(10.0 * std::log10(powerAt(white, 700) / powerAt(white, 3000))), 3.0);
}

TEST(BandConditionsTest, theSameSeedGivesTheSameNoise_anotherSeedOther) {
    BandParams params;
    params.noise_mode = 2;
    params.qsb_depth_db = 10;
    params.qrm_level_db = 3;
    params.qrm_speed_cpm = 500;
    params.drift_hz = 40;
    params.drift_period_s = 5;
    params.seed = 42;
    const auto first = heard(params, 3.0, 0.3f);
    // Chunks of 77 frames in place of 300: the random sequence must advance by frames and not by
    // process() calls, or the samples would differ.
    EXPECT_EQ(heard(params, 3.0, 0.3f, 77), first); // whatever the render periods
    params.seed = 43;
    EXPECT_NE(heard(params, 3.0, 0.3f), first);
}

TEST(BandConditionsTest, fading_reachesItsDepth_onceEachPeriod) {
    BandParams params;
    params.qsb_depth_db = 20;
    params.qsb_period_s = 2;
    // Six seconds hold three periods of two seconds. The constant input makes each output sample
    // show the fading gain directly.
    const auto faded = heard(params, 6.0, 0.5f);
    const auto [low, high] = std::minmax_element(faded.begin(), faded.end());
    EXPECT_NEAR(*low, 0.05f, 0.001f); // 20 dB below 0.5
    EXPECT_NEAR(*high, 0.5f, 0.001f);
    // The deepest points lie one period apart.
    const auto deepest = [&](std::size_t from) {
        // Searches one full period, 2 * kRate frames from the given start, so one deepest point
        // lies within it.
        return static_cast<std::size_t>(
            std::min_element(faded.begin() + static_cast<long>(from),
                             faded.begin() + static_cast<long>(from + 2 * kRate)) -
            faded.begin());
    };
    const std::size_t a = deepest(0);
    // The second search starts half a period after the first deepest point, which leaves that
    // point out and puts the next one near the middle. The tolerance of 64 frames is about 3 ms,
    // since the curve is flat there.
    EXPECT_NEAR(static_cast<double>(deepest(a + kRate) - a), 2.0 * kRate, 64.0);
}

TEST(BandConditionsTest, withoutNoise_nothingIsAdded) {
    BandParams params;
    // Fading only scales the signal, so silence has to stay exactly zero; any other value would be
    // something added.
    params.qsb_depth_db = 6;
    for (const float sample : heard(params, 1.0))
        ASSERT_EQ(sample, 0.0f);
}

} // namespace
} // namespace tavy
