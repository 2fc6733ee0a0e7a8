// Band conditions heard on rendered audio: the second station's pitch, level and Morse timing and
// what it sends; the drifting pitch's bounds and continuity; the noise on the built-in
// synthesizer's notes at the ratio asked.

#include "engine/code_tables.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"
#include "midi_support.h"
#include "sound/band_conditions.h"
#include "sound/builtin_synth.h"
#include "sound/midi_tone_output.h"
#include "wave_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

namespace tavy {
namespace {

constexpr int kRate = 22050;
constexpr float kToneAmplitude = 100.0f / 128.0f;

// The left channel of `seconds` of `input` (one sample per frame, both channels) after `band`.
std::vector<float> through(BandConditions& band, const std::vector<float>& input) {
    constexpr int kPeriod = 256;
    std::vector<float> out;
    std::vector<float> stereo(2 * kPeriod);
    for (std::size_t done = 0; done < input.size(); done += kPeriod) {
        const int n = static_cast<int>(std::min<std::size_t>(kPeriod, input.size() - done));
        for (int i = 0; i < n; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = input[done + static_cast<std::size_t>(i)];
        band.process(stereo.data(), n, 1.0f);
        for (int i = 0; i < n; ++i)
            out.push_back(stereo[2 * static_cast<std::size_t>(i)]);
    }
    return out;
}

// The frequency of `samples` over every `cycles` cycles, from its upward zero crossings.
std::vector<double> frequencies(const std::vector<float>& samples, std::size_t from, int cycles) {
    std::vector<double> crossings;
    for (std::size_t i = from + 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            crossings.push_back(static_cast<double>(i - 1) +
                                samples[i - 1] / (samples[i - 1] - samples[i]));
    std::vector<double> hz;
    for (std::size_t k = 0; k + static_cast<std::size_t>(cycles) < crossings.size();
         k += static_cast<std::size_t>(cycles))
        hz.push_back(cycles * kRate /
                     (crossings[k + static_cast<std::size_t>(cycles)] - crossings[k]));
    return hz;
}

struct KeyedRun {
    std::size_t begin;
    std::size_t end;
};

// The keyed spans of a signal that is silent between them: a span ends where 20 frames in a row
// are zero, which no tone above 100 Hz has.
std::vector<KeyedRun> keyedRuns(const std::vector<float>& samples) {
    std::vector<KeyedRun> runs;
    std::size_t zeros = 20;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0.0f) {
            ++zeros;
            continue;
        }
        if (zeros >= 20)
            runs.push_back({i, i + 1});
        else
            runs.back().end = i + 1;
        zeros = 0;
    }
    return runs;
}

struct QrmCase {
    int speed_cpm;
    int offset_hz;
    int level_db;
    std::uint32_t seed;
};

class QrmSignal : public ::testing::TestWithParam<QrmCase> {};

TEST_P(QrmSignal, sendsCallsInExactMorse_atItsPitchAndLevel) {
    const QrmCase& c = GetParam();
    BandParams params;
    params.qrm_level_db = c.level_db;
    params.qrm_offset_hz = c.offset_hz;
    params.qrm_speed_cpm = c.speed_cpm;
    params.tone_hz = 700;
    params.seed = c.seed;
    BandConditions band(params, kRate, kToneAmplitude);
    const auto heard = through(band, std::vector<float>(90 * kRate, 0.0f));

    const double unit = unitMsForSpeed(c.speed_cpm) * kRate / 1000.0;
    const auto runs = keyedRuns(heard);
    ASSERT_GT(runs.size(), 10u);
    // A run may start or end a frame off where its sine crosses zero; the frames of a time add one.
    const auto units = [&](std::size_t frames, double n) {
        return std::abs(static_cast<double>(frames) - n * unit) <= 3.0;
    };
    std::vector<std::string> sent(1);
    std::uint32_t pattern = 0;
    // The render may cut the last tone and its transmission short.
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        const std::size_t length = runs[i].end - runs[i].begin;
        ASSERT_TRUE(units(length, 1) || units(length, 3)) << "tone of " << length;
        pattern = pattern << 2 | (units(length, 1) ? kElemDot : kElemDash);
        const std::size_t gap = runs[i + 1].begin - runs[i].end;
        if (units(gap, 1)) continue;
        const CodeEntry* entry = FindByPattern(LatinTable, pattern);
        ASSERT_NE(entry, nullptr) << "pattern " << pattern;
        sent.back() += static_cast<char>(entry->Code);
        pattern = 0;
        if (units(gap, 3)) continue;
        if (units(gap, 7)) {
            sent.back() += ' ';
        } else {
            // Between transmissions: a pause of its own, at least 1.5 s.
            EXPECT_GE(gap, 1.5 * kRate - unit) << "gap of " << gap;
            sent.emplace_back();
        }
    }
    sent.pop_back(); // unfinished
    ASSERT_GE(sent.size(), 2u);
    const std::string call = "((?:J[A-S]|7[K-N]|[A-Z]{1,2})[0-9][A-Z]{1,3})";
    const std::regex transmission("CQ CQ CQ DE " + call + " \\1 K|CQ TEST " + call + " \\2|" +
                                  call + "|" + call + " DE " + call + " \\5 K");
    for (const std::string& text : sent)
        EXPECT_TRUE(std::regex_match(text, transmission)) << text;

    // Its pitch and its peak, in the longest tone.
    const KeyedRun longest =
        *std::max_element(runs.begin(), runs.end(),
                          [](KeyedRun a, KeyedRun b) { return a.end - a.begin < b.end - b.begin; });
    const std::vector<float> tone(heard.begin() + static_cast<long>(longest.begin),
                                  heard.begin() + static_cast<long>(longest.end));
    for (const double hz : frequencies(tone, 0, 5))
        EXPECT_NEAR(hz, 700 + c.offset_hz, 1.0);
    const float peak = *std::max_element(tone.begin(), tone.end());
    EXPECT_NEAR(20.0 * std::log10(peak / kToneAmplitude), -c.level_db, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Stations, QrmSignal,
                         ::testing::Values(QrmCase{60, 300, 6, 1}, QrmCase{150, -250, 15, 7},
                                           QrmCase{400, 600, 1, 99}));

struct DriftCase {
    int max_hz;
    int period_s;
};

class DriftSignal : public ::testing::TestWithParam<DriftCase> {};

TEST_P(DriftSignal, wandersWithinItsBounds_continuously_withoutAClick) {
    const DriftCase& c = GetParam();
    constexpr double kHz = 880.0;
    constexpr float kAmplitude = 0.5f;
    BandParams params;
    params.drift_hz = c.max_hz;
    params.drift_period_s = c.period_s;
    params.seed = 5;
    BandConditions band(params, kRate, kToneAmplitude);
    std::vector<float> sine(static_cast<std::size_t>(4 * c.period_s * kRate));
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = kAmplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * kHz *
                                                           static_cast<double>(i) / kRate));
    const auto heard = through(band, sine);

    const auto hz = frequencies(heard, kRate / 10, 10); // past the all-pass chains' start
    const auto [low, high] = std::minmax_element(hz.begin(), hz.end());
    EXPECT_GE(*low, kHz - c.max_hz - 1.0);
    EXPECT_LE(*high, kHz + c.max_hz + 1.0);
    EXPECT_GT(*high - *low, 0.8 * c.max_hz); // it does wander
    for (std::size_t i = 1; i < hz.size(); ++i)
        ASSERT_LT(std::abs(hz[i] - hz[i - 1]), 1.5) << "a jump at " << i;
    // No step: no sample moves further than the highest pitch's sine can.
    const double steepest = 2.0 * std::numbers::pi * (kHz + c.max_hz) / kRate * kAmplitude * 1.05;
    for (std::size_t i = kRate / 10; i < heard.size(); ++i)
        ASSERT_LE(std::abs(heard[i] - heard[i - 1]), steepest) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Drifts, DriftSignal,
                         ::testing::Values(DriftCase{10, 20}, DriftCase{50, 10},
                                           DriftCase{100, 5}));

// The built-in synthesizer's note through the mixer, with noise: the noise alone before the note,
// note and noise in its steady middle.
class SynthNoise : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SynthNoise, liesTheRatioAskedBelowTheNote) {
    if (BuiltinSynth::findSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont";
    const auto [mode, snr_db] = GetParam();
    MixerAudioSystem audio;
    SteppedClock clock;
    RecordingMessages messages;
    ToneParams params;
    params.SndSel = 2;
    params.MidiDev = 0;
    params.NoiseMode = mode;
    params.NoiseSnr = snr_db;
    params.BandSeed = 3;
    auto output = makeMidiToneOutput(params, audio, clock, messages, nullptr);
    output->setTone(81, 81, 100, 0); // a square lead at 880 Hz
    output->toneOn(kToneKeyHeld, 500 * kNsPerMs);
    output->toneOff(kToneKeyHeld, 3000 * kNsPerMs);
    std::vector<float> left;
    std::vector<float> stereo(2 * 256);
    for (int done = 0; done < 3 * kRate; done += 256) {
        audio.mixer.render(stereo.data(), 256, FrameMap{});
        for (int i = 0; i < 256; ++i)
            left.push_back(stereo[2 * static_cast<std::size_t>(i)]);
    }
    const auto power = [&](double from_s, double to_s) {
        double sum = 0;
        const auto a = static_cast<std::size_t>(from_s * kRate);
        const auto b = static_cast<std::size_t>(to_s * kRate);
        for (std::size_t i = a; i < b; ++i)
            sum += static_cast<double>(left[i]) * left[i];
        return sum / static_cast<double>(b - a);
    };
    const double noise = power(0.0, 0.45);
    const double note = power(1.0, 2.9) - noise;
    EXPECT_NEAR(10.0 * std::log10(note / noise), snr_db, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, SynthNoise,
                         ::testing::Values(std::pair{1, 0}, std::pair{1, 10}, std::pair{2, 6},
                                           std::pair{2, 20}));

} // namespace
} // namespace tavy
