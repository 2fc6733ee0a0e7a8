// Scoring a 60-minute copy: the copy check (splitting both texts and aligning them) on an hour of
// five-letter groups at 100, 250 and 500 characters per minute, with one character in twenty
// copied wrong (a substitution, a missed character or an invented one, in turn).
// Usage: copy_check_bench [Google Benchmark options]

#include "training/copy_check.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace {

struct Texts {
    std::string sent;
    std::string copy;
};

// An hour of groups at `cpm`, and its copy with a slip every 20 characters.
Texts hourOfGroups(int cpm) {
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t state = 20261215;
    const auto next = [&state](std::size_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>(((state >> 32) * n) >> 32);
    };
    Texts t;
    const int chars = 60 * cpm;
    for (int i = 0; i < chars; ++i) {
        if (i > 0 && i % 5 == 0) {
            t.sent += ' ';
            t.copy += ' ';
        }
        const char c = kLetters[next(kLetters.size())];
        t.sent += c;
        switch (i % 60) {
        case 19:
            t.copy +=
                kLetters[(next(kLetters.size() - 1) + 1 + kLetters.find(c)) % kLetters.size()];
            break;
        case 39: break;
        case 59:
            t.copy += c;
            t.copy += 'E';
            break;
        default: t.copy += c; break;
        }
    }
    return t;
}

void BM_ScoreHourOfCopy(benchmark::State& state) {
    const Texts texts = hourOfGroups(static_cast<int>(state.range(0)));
    double accuracy = 0;
    for (auto _ : state) {
        tavy::CopyCheck check = tavy::checkCopy(texts.sent, texts.copy, 3600.0);
        benchmark::DoNotOptimize(check.steps.data());
        accuracy = check.accuracy_percent;
    }
    state.counters["chars"] = static_cast<double>(60 * state.range(0));
    state.counters["accuracy_percent"] = accuracy;
}
BENCHMARK(BM_ScoreHourOfCopy)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
