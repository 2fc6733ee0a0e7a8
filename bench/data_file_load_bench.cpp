// The memory and time of loading a large data file for practice: 60 MB of short lines ("E" and a
// line feed, 31 million lines, under the 64 MiB limit), as Start loads a data file.
//
// Prints the peak resident memory of the process (the file itself is 60 MB) and the time of the
// load. Each run is a process of its own (this program runs itself with --once), so the peak of
// one run never hides another's.
// Usage: data_file_load_bench [runs]   (default 3)

#include "engine/message_sink.h"
#include "practice/practice_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFileBytes = 60'000'000;

class Quiet final : public tavy::MessageSink {
public:
    void showMessage(std::string_view text, std::string_view) override {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
};

long peakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One load, in this process: prints its time, the peak memory and the lines held.
int loadOnce(const std::string& path) {
    Quiet messages;
    tavy::PracticeText text;
    const auto start = std::chrono::steady_clock::now();
    const int mode = text.LoadPractice(path, "", messages);
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (mode < 0) return 1;
    std::printf("load %.0f ms, peak resident memory %.0f MB, %d lines\n", ms,
                static_cast<double>(peakResidentKiB()) * 1024 / 1e6, text.lineCount());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--once") return loadOnce(argv[2]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    const auto path = std::filesystem::temp_directory_path() /
                      ("tavy-load-bench-" + std::to_string(::getpid()) + ".TVY");
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block = [] {
            std::string b;
            for (int i = 0; i < 4096; ++i)
                b += "E\n";
            return b;
        }();
        for (std::size_t written = 0; written < kFileBytes; written += block.size())
            out << block;
    }
    std::printf("data file: %.1f MB of \"E\\n\" lines\n",
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);

    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        std::string self = "/proc/self/exe";
        std::string once = "--once";
        std::string file = path.string();
        char* child_argv[] = {self.data(), once.data(), file.data(), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, child_argv, environ) != 0) {
            ++failures;
            continue;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("run %d: failed (status %d)\n", i + 1, status);
            ++failures;
        }
        std::fflush(stdout);
    }
    std::filesystem::remove(path);
    return failures == 0 ? 0 : 1;
}
