#pragma once
// The options of tavy-cli's practice commands (`play`, `decode`), as parsed from the command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavy {

class StopSignals;

// The longest time --stop-after and --tail accept, as a key script's times: a day. Longer times
// are typing mistakes, and the bound keeps the conversion to nanoseconds far from overflow.
constexpr std::int64_t kLongestRunMs = 24LL * 3600 * 1000;

// Options every practice command takes.
struct SessionOptions {
    std::optional<std::filesystem::path> configDir; // --config DIR
    std::optional<std::string> speed;               // --speed N, the same as --set ToneSpdExe=N
    std::vector<std::string> sets;                  // --set NAME=VALUE, in order
    bool realClock = false;                         // --clock real (or --audio)
    std::optional<std::string> eventsPath;          // --events FILE, "-" for standard output
    std::optional<std::string> memoPath;            // --memo FILE
    std::optional<std::string> wavPath;             // --wav FILE
    bool audio = false;                             // --audio
    std::optional<std::uint32_t> seed;              // --seed N
    bool traceOutput = false;                       // --trace-output
    bool monotonicOrigin = false;                   // --monotonic-origin
    StopSignals* stopSignals = nullptr; // not an option: the signals that press Stop, if any
};

struct PlayOptions {
    SessionOptions session;
    std::optional<std::string> text;                 // --text TEXT (UTF-8)
    std::optional<int> mode;                         // --mode N
    std::optional<std::filesystem::path> repeatFile; // --repeat-file FILE, "-" for standard input
    std::optional<std::int64_t> stopAfterMs;         // --stop-after MS
};

struct DecodeOptions {
    SessionOptions session;
    std::filesystem::path keysPath; // --keys FILE, "-" for standard input
    std::int64_t tailMs = 10000;    // --tail MS
    bool adaptive = false;          // --decoder adaptive (the straight-key decoder otherwise)
    bool timing = false;            // --timing: the sending feedback as events
};

struct CheckOptions {
    std::filesystem::path sentPath; // --sent FILE
    std::filesystem::path copyPath; // --copy FILE
    std::optional<double> seconds;  // --seconds N: the practice's length
};

} // namespace tavy
