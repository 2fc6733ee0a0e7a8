// How late the keying tick runs against its deadline on RealClock at 500 characters per minute (the
// 12 ms period, the shortest the keying timer uses), and what the timer costs in CPU.
//
//   timer_lateness_bench [seconds]     default 60
//
// Prints the median, p99 and maximum lateness in ms, whether the timer thread got SCHED_FIFO, and
// the process's CPU use over the run as a percentage of one core (getrusage).

#include "platform/periodic_timer.h"
#include "platform/real_clock.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr unsigned kPeriodMs = 6000 / 500; // one unit at 500 characters per minute
constexpr unsigned kResolutionMs = kPeriodMs / 2;

struct Record {
    std::vector<tavy::TimeNs> lateness_ns; // allocated before the timer starts
    std::atomic<std::size_t> ticks{0};
    std::atomic<bool> realtime{false};
};

void keyingTick(unsigned, void* user) {
    auto* record = static_cast<Record*>(user);
    const tavy::PeriodicTimer* timer = tavy::PeriodicTimer::current();
    const std::size_t k = record->ticks.load(std::memory_order_relaxed) + 1;
    const tavy::TimeNs deadline_ns =
        timer->startNs() + static_cast<tavy::TimeNs>(k) * kPeriodMs * tavy::kNsPerMs;
    if (k <= record->lateness_ns.size())
        record->lateness_ns[k - 1] = tavy::monotonicNs() - deadline_ns;
    record->realtime.store(timer->realtime(), std::memory_order_relaxed);
    record->ticks.store(k, std::memory_order_release);
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ms(tavy::TimeNs ns) {
    return static_cast<double>(ns) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
        return 2;
    }
    Record record;
    record.lateness_ns.resize(static_cast<std::size_t>(seconds) * 1000 / kPeriodMs + 16);

    tavy::RealClock clock;
    const double cpu_before = cpuSeconds();
    const tavy::TimeNs wall_before = clock.now();
    const unsigned id = clock.startTimer(kPeriodMs, kResolutionMs, &keyingTick, &record);
    if (id == 0) {
        std::fprintf(stderr, "the timer could not be started\n");
        return 1;
    }
    clock.sleepMs(seconds * 1000);
    clock.killTimer(id);
    const double cpu_s = cpuSeconds() - cpu_before;
    const double wall_s = static_cast<double>(clock.now() - wall_before) / 1e9;

    const std::size_t n =
        std::min(record.ticks.load(std::memory_order_acquire), record.lateness_ns.size());
    std::vector<tavy::TimeNs> late(record.lateness_ns.begin(), record.lateness_ns.begin() + n);
    std::sort(late.begin(), late.end());
    if (late.empty()) {
        std::fprintf(stderr, "no tick ran\n");
        return 1;
    }
    std::printf("keying tick at %u ms for %d s: %zu ticks, SCHED_FIFO %s\n", kPeriodMs, seconds, n,
                record.realtime.load() ? "yes" : "no (ordinary priority)");
    std::printf("lateness ms: median %.4f  p99 %.4f  max %.4f  (min %.4f)\n", ms(late[n / 2]),
                ms(late[std::min(n - 1, n * 99 / 100)]), ms(late.back()), ms(late.front()));
    std::printf("cpu: %.3f %% of one core (%.3f s in %.1f s)\n", 100.0 * cpu_s / wall_s, cpu_s,
                wall_s);
    return 0;
}
