// CPU cost of playing in real time: tavy-cli plays random groups at 500 characters per minute
// without sound, through the WAVE output and through the built-in synthesizer, and the CPU time
// the process used (user + system, as /usr/bin/time counts it) is given per second of playing.
//
// The cost of starting (loading settings, opening the device, loading a SoundFont) is measured by
// a second run stopped at once and taken off, so the figure is what playing itself costs. That
// run's wall time ("start ms": from exec to the end of a practice stopped at its start, the half
// second before the first element included) and the playing run's peak resident memory are shown
// too: with the built-in synthesizer they are what the SoundFont costs. The wake-ups a second (the
// process's context switches) tell what the figure is made of on a machine where each wake-up costs
// much more than on bare hardware, as in a virtual machine.
//
// Without a sound server the WAVE and MIDI runs use SDL's dummy driver (set SDL_AUDIODRIVER to
// measure another, or to nothing for the sound server the environment names). TAVY_BENCH_SECONDS
// sets the playing time (default 30).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Cost {
    double cpu_s = 0;
    double wall_s = 0;
    long max_rss_kb = 0;
    long switches = 0; // context switches of all its threads: about one a wake-up
    bool ok = false;
};

double seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// Runs tavy-cli with `args`, its output thrown away, and returns the CPU and wall time it took.
Cost run(const std::string& cli, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(cli.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    std::fflush(stdout); // the child must not write our buffered lines again
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execv(cli.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    Cost cost;
    cost.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.max_rss_kb = usage.ru_maxrss;
    cost.switches = usage.ru_nvcsw + usage.ru_nivcsw;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

// The floor under every figure: what a thread that only wakes once a unit (12 ms at 500 cpm) and
// sleeps again costs on this machine, in ms of CPU per second. The keying timer alone does this.
double bareTimerMsPerSecond() {
    constexpr int kWakes = 420; // about 5 s
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (int i = 0; i < kWakes; ++i) {
        deadline.tv_nsec += 12'000'000;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_nsec -= 1'000'000'000;
            ++deadline.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu_s = seconds(after.ru_utime) + seconds(after.ru_stime) -
                         seconds(before.ru_utime) - seconds(before.ru_stime);
    return cpu_s * 1000.0 / wall_s;
}

} // namespace

int main(int, char** argv) {
    const std::string cli = (std::filesystem::path(argv[0]).parent_path() / "tavy-cli").string();
    const char* seconds_env = std::getenv("TAVY_BENCH_SECONDS");
    const int play_s = seconds_env ? std::max(1, std::atoi(seconds_env)) : 30;
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    struct Case {
        const char* name;
        double goal_ms_per_s;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"no sound", 1.3, {"--clock", "real", "--set", "SndSel=0"}},
        {"WAVE", 5.0, {"--audio", "--set", "SndSel=3"}},
        {"built-in synthesizer", 8.0, {"--audio", "--set", "SndSel=2", "--set", "MidiDev=0"}},
    };

    // An empty SDL_AUDIODRIVER names no driver: the sound server's interface, as on a desktop
    // (bench/server_cpu_bench.py runs this against private servers).
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::printf("CPU while playing random groups at 500 cpm for %d s (audio %s)\n", play_s,
                *driver != '\0' ? driver : "through the default device's sound server");
    std::printf("%-22s %10s %10s %12s %8s %10s %8s %10s\n", "output", "cpu s", "start s",
                "ms cpu / s", "goal", "start ms", "max MB", "wakes / s");
    int failures = 0;
    for (const Case& c : cases) {
        std::vector<std::string> args = {"play", "--mode", "1", "--speed", "500", "--seed", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> start_args = args;
        start_args.insert(start_args.end(), {"--stop-after", "0"});
        args.insert(args.end(), {"--stop-after", std::to_string(play_s * 1000)});

        const Cost start = run(cli, start_args);
        const Cost playing = run(cli, args);
        if (!start.ok || !playing.ok) {
            std::printf("%-22s tavy-cli failed\n", c.name);
            ++failures;
            continue;
        }
        const double played_s = playing.wall_s - start.wall_s;
        const double per_s = (playing.cpu_s - start.cpu_s) * 1000.0 / played_s;
        const double wakes_per_s =
            static_cast<double>(playing.switches - start.switches) / played_s;
        std::printf("%-22s %10.3f %10.3f %12.2f %8.1f %10.0f %8.1f %10.0f\n", c.name, playing.cpu_s,
                    start.cpu_s, per_s, c.goal_ms_per_s, start.wall_s * 1000.0,
                    static_cast<double>(playing.max_rss_kb) / 1024.0, wakes_per_s);
    }
    std::printf("%-22s %10s %10s %12.2f %8s\n", "a bare 12 ms timer", "", "",
                bareTimerMsPerSecond(), "");
    return failures == 0 ? 0 : 1;
}
