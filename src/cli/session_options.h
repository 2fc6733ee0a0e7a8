#pragma once
// The options of tavy-cli's practice commands (`play`, `decode`), as parsed from the command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavy {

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
};

struct PlayOptions {
    SessionOptions session;
    std::optional<std::string> text;                 // --text TEXT (UTF-8)
    std::optional<int> mode;                         // --mode N
    std::optional<std::filesystem::path> repeatFile; // --repeat-file FILE
    std::optional<std::int64_t> stopAfterMs;         // --stop-after MS
};

struct DecodeOptions {
    SessionOptions session;
    std::filesystem::path keysPath; // --keys FILE
    std::int64_t tailMs = 10000;    // --tail MS
};

} // namespace tavy
