// How much faster than real time a practice runs on the virtual clock.
//
//   1. The practice thread alone: a 10,000-character text at 50 characters per minute through
//      ToneThread and the tone stream on VirtualClock, with a host that only counts the posts.
//   2. The whole of tavy-cli (the binary beside this one): the same text with its timeline written,
//      and a 60-minute random-group practice at 500 characters per minute, events only.
//
// Each figure is measured over several runs; the median and the slowest run are printed, with the
// CPU time (user + system) of the slowest, since wall time on a busy machine also counts waiting.
// Usage: practice_virtual_bench [runs]   (default 5)

#include "platform/virtual_clock.h"
#include "practice/practice_text.h"
#include "practice/tone_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace tavy;

// A host with the default practice settings that counts what it is shown and nothing else.
class CountingHost final : public PracticeHost, public ShowCharSink {
public:
    int setting(SettingId id) const override {
        switch (id) {
        case SettingId::ToneSpdExe: return 50;
        case SettingId::CrTime: return 1;
        case SettingId::ToneKey: return 69;
        case SettingId::ToneVol: return 100;
        default: return 0;
        }
    }
    std::string settingText(SettingId) const override { return {}; }
    std::unique_ptr<SerialLines> OpenRsDev() override { return nullptr; }
    int GetJoyId() override { return -1; }
    int JoyCount() const override { return 0; }
    KeySource* keyboardKeys() override { return nullptr; }
    KeySource* joystickKeys(int) override { return nullptr; }
    std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams&) override { return nullptr; }
    ShowCharSink& showCharSink() override { return *this; }
    const PauseSource* pauseSource() override { return nullptr; }
    EngineTrace* engineTrace() override { return nullptr; }
    void streamBuilt(TimeNs) override {}
    int GetRandom(int) override { return 0; }
    PracticeText& practiceText() override { return m_text; }
    void addMemoLine(std::string_view) override {}
    void setStatusPanel(int, std::string_view) override {}
    void showMessage(std::string_view) override {}
    void practiceDone() override {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_cv.notify_all();
    }
    void postShowChar(std::uint32_t, TimeNs) noexcept override {
        m_posts.fetch_add(1, std::memory_order_relaxed);
    }

    void waitDone() {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_done; });
    }
    long posts() const { return m_posts.load(); }

private:
    PracticeText m_text;
    std::atomic<long> m_posts{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
};

struct Run {
    double wall_s = 0;
    double cpu_s = 0;
    double practice_s = 0; // length of the practice on its own clock
};

void report(const char* what, std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.wall_s < b.wall_s; });
    const Run& median = runs[runs.size() / 2];
    const Run& slowest = runs.back();
    std::printf("%s\n", what);
    std::printf("  practice time %.0f s; wall median %.3f s, slowest %.3f s (CPU %.3f s)\n",
                median.practice_s, median.wall_s, slowest.wall_s, slowest.cpu_s);
    std::printf("  faster than real time: median %.0fx, slowest %.0fx\n",
                median.practice_s / median.wall_s, slowest.practice_s / slowest.wall_s);
}

double cpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const std::string kParisText = [] {
    std::string text;
    while (text.size() < 10'000)
        text += "PARIS ";
    text.resize(10'000);
    return text;
}();

Run practiceThreadRun() {
    VirtualClock clock;
    CountingHost host;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    {
        ToneThread thread(2, host, clock, [](PracticeContext& p) {
            p.clearLoop();
            p.SendText(kParisText);
        });
        thread.start();
        host.waitDone();
    }
    const auto end = std::chrono::steady_clock::now();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return {std::chrono::duration<double>(end - start).count(),
            cpuSeconds(after) - cpuSeconds(before), static_cast<double>(clock.now()) / 1e9};
}

// Runs tavy-cli with `args`; the practice time is read from the last event of the timeline.
Run cliRun(const std::string& cli, std::vector<std::string> args, const std::string& events) {
    std::vector<char*> argv{const_cast<char*>(cli.c_str())};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "tavy-cli failed\n");
        std::exit(1);
    }
    // The last line's "t" is the end of the practice.
    double practice_s = 0;
    if (FILE* f = std::fopen(events.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            long t = 0;
            if (std::sscanf(line, "{\"t\":%ld", &t) == 1) practice_s = static_cast<double>(t) / 1e3;
        }
        std::fclose(f);
    }
    return {std::chrono::duration<double>(end - start).count(), cpuSeconds(usage), practice_s};
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::vector<Run> thread_runs;
    for (int i = 0; i < runs; ++i)
        thread_runs.push_back(practiceThreadRun());
    report("ToneThread on VirtualClock: 10,000 characters at 50 cpm, posts counted", thread_runs);

    const auto cli = std::filesystem::path(argv[0]).parent_path() / "tavy-cli";
    if (!std::filesystem::exists(cli)) {
        std::printf("(tavy-cli not found beside this program: the CLI figures are left out)\n");
        return 0;
    }
    const std::string events = (std::filesystem::temp_directory_path() /
                                ("practice_bench_" + std::to_string(getpid()) + ".jsonl"))
                                   .string();
    // An empty settings folder: the stored settings of the machine stay out of the figures.
    std::string config =
        (std::filesystem::temp_directory_path() / "practice_bench_XXXXXX").string();
    if (::mkdtemp(config.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }

    std::vector<Run> text_runs;
    for (int i = 0; i < runs; ++i)
        text_runs.push_back(cliRun(
            cli,
            {"play", "--config", config, "--text", kParisText, "--speed", "50", "--events", events},
            events));
    report("tavy-cli play --text (10,000 characters) --speed 50 --events FILE", text_runs);

    std::vector<Run> group_runs;
    for (int i = 0; i < runs; ++i)
        group_runs.push_back(
            cliRun(cli,
                   {"play", "--config", config, "--mode", "1", "--set", "RndTime=60", "--speed",
                    "500", "--seed", "1", "--events", events},
                   events));
    report("tavy-cli play --mode 1 --set RndTime=60 --speed 500 (60 minutes), events only",
           group_runs);
    std::remove(events.c_str());
    std::filesystem::remove_all(config);
    return 0;
}
