#pragma once
// Runs tavy-cli's command line in-process and reads back its timeline.

#include "common/temp_dir_support.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavy::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<nlohmann::json> events; // the lines of `out` when the timeline went there
};

// How a run is set up beyond its arguments.
struct CliSetup {
    // The settings folder; by default an empty one of the run's own, so the stored settings of
    // the machine never leak into a test.
    std::optional<std::filesystem::path> config;
    bool timelineToOut = true; // `play`/`decode` get "--events -" added
};

// Runs `tavy-cli args...` in-process (--config added to `play` and `decode`).
CliRun runTavyCli(std::vector<std::string> args, const CliSetup& setup = {});

// The events of one kind ("tone", "show", "line", ...), in order.
std::vector<nlohmann::json> eventsOf(const CliRun& run, const std::string& kind);

// The characters of every show event, as one string.
std::string shownText(const CliRun& run);

// "t:w" of every show event, or "t:on" of every tone event, for compact comparisons.
std::vector<std::string> showTimeline(const CliRun& run);
std::vector<std::string> toneTimeline(const CliRun& run);

} // namespace tavy::test
