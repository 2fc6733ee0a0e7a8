// The key clicks of WAVE tones with and without shaped edges, measured with FFTW.
//
//   tone_edge_sideband_bench
//
// A 10 s train of dots at 100 characters per minute (60 ms dot, 60 ms gap) at 880 Hz, sine, full
// volume, is rendered through the WAVE output and the mixer exactly as a practice renders it, for
// each rise and fall time. Its spectrum (Hann window, one transform of the whole 10 s) gives the
// power in a 50 Hz band around 200, 300 and 500 Hz below and above the carrier. The table prints
// each band in dB below the carrier's band, and how far it lies below the unshaped render's. The
// goal: at least 20 dB lower at +-300 Hz with a 5 ms edge.

#include "engine/tone_output.h"
#include "plain_mixer_support.h"
#include "sound/mixer.h"
#include "sound/wave_tone_output.h"

#include <fftw3.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

namespace {

constexpr int kCarrierHz = 880;
constexpr unsigned kUnitMs = 60; // 100 characters per minute
constexpr int kSeconds = 10;
constexpr int kFrames = kSeconds * tavy::kMixerRateHz;
constexpr double kBandHalfHz = 25.0;
constexpr std::array kOffsetsHz{-500, -300, -200, 200, 300, 500};

using tavy::bench::PlainMixer;
using tavy::bench::PrintedMessages;

// The left channel of the dot train rendered with an edge of `edge_tenths_ms`.
std::vector<double> renderDots(int edge_tenths_ms) {
    PlainMixer audio;
    PrintedMessages messages;
    std::vector<double> left(kFrames);
    {
        tavy::WaveToneOutput output(audio, 0, false, kUnitMs, kCarrierHz, messages, nullptr,
                                    edge_tenths_ms);
        output.setTone(0, 0, 127, 0);
        for (tavy::TimeNs t = 0; t < tavy::TimeNs{kSeconds} * 1'000'000'000;
             t += 2 * kUnitMs * tavy::kNsPerMs)
            output.toneOn(tavy::kToneDot, t);
        std::vector<float> stereo(2 * 4096);
        for (int done = 0; done < kFrames; done += 4096) {
            const int n = std::min(4096, kFrames - done);
            audio.mixer.render(stereo.data(), n, tavy::FrameMap{});
            for (int i = 0; i < n; ++i)
                left[static_cast<std::size_t>(done + i)] = stereo[2 * static_cast<std::size_t>(i)];
        }
    }
    return left;
}

// Power of the Hann-windowed signal, by frequency bin (bin k is k * rate / frames Hz).
std::vector<double> powerSpectrum(std::vector<double> signal) {
    const auto n = static_cast<int>(signal.size());
    for (int i = 0; i < n; ++i)
        signal[static_cast<std::size_t>(i)] *=
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
    const int bins = n / 2 + 1;
    auto* spectrum = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * bins));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, signal.data(), spectrum, FFTW_ESTIMATE);
    fftw_execute(plan);
    std::vector<double> power(static_cast<std::size_t>(bins));
    for (int k = 0; k < bins; ++k)
        power[static_cast<std::size_t>(k)] =
            spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
    fftw_destroy_plan(plan);
    fftw_free(spectrum);
    return power;
}

double bandPower(const std::vector<double>& power, double centre_hz) {
    const double hz_per_bin = static_cast<double>(tavy::kMixerRateHz) / kFrames;
    const auto first =
        static_cast<std::size_t>(std::lround((centre_hz - kBandHalfHz) / hz_per_bin));
    const auto last = static_cast<std::size_t>(std::lround((centre_hz + kBandHalfHz) / hz_per_bin));
    double sum = 0;
    for (std::size_t k = first; k <= last && k < power.size(); ++k)
        sum += power[k];
    return sum;
}

// Each band in dB relative to the carrier's band.
std::array<double, kOffsetsHz.size()> sidebandsDb(int edge_tenths_ms) {
    const std::vector<double> power = powerSpectrum(renderDots(edge_tenths_ms));
    const double carrier = bandPower(power, kCarrierHz);
    std::array<double, kOffsetsHz.size()> db{};
    for (std::size_t i = 0; i < kOffsetsHz.size(); ++i)
        db[i] = 10.0 * std::log10(bandPower(power, kCarrierHz + kOffsetsHz[i]) / carrier);
    return db;
}

} // namespace

int main() {
    std::printf("Dot train, 100 cpm, %d Hz sine, %d s, Hann window; bands of +-%.0f Hz.\n",
                kCarrierHz, kSeconds, kBandHalfHz);
    std::printf("Each cell: dB below the carrier [dB below the unshaped render].\n\n");
    std::printf("%-8s", "edge");
    for (const int offset : kOffsetsHz)
        std::printf("  %+5d Hz          ", offset);
    std::printf("\n");
    const auto unshaped = sidebandsDb(0);
    for (const int edge : {0, 10, 20, 50, 100}) {
        const auto db = edge == 0 ? unshaped : sidebandsDb(edge);
        std::printf("%4.1f ms ", edge / 10.0);
        for (std::size_t i = 0; i < db.size(); ++i)
            std::printf("  %6.1f [%6.1f]  ", db[i], db[i] - unshaped[i]);
        std::printf("\n");
    }
    const auto five = sidebandsDb(50);
    const double worst300 = std::max(five[1] - unshaped[1], five[4] - unshaped[4]);
    std::printf(
        "\n5 ms edge at +-300 Hz: %.1f dB below the unshaped render (goal: at least 20): %s\n",
        -worst300, -worst300 >= 20.0 ? "met" : "NOT met");
    return 0;
}
