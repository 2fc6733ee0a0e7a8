#pragma once
// Runs tavy-cli's command line in-process and reads back its timeline.

#include "common/temp_dir_support.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tavy::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<nlohmann::json> events; // the lines of `out` when the timeline went there
};

// Runs `tavy-cli args...` with an empty settings folder of its own (--config), so the stored
// settings of the machine never leak into a test. `play`/`decode` get "--events -" added.
CliRun runTavyCli(std::vector<std::string> args);

// The events of one kind ("tone", "show", "line", ...), in order.
std::vector<nlohmann::json> eventsOf(const CliRun& run, const std::string& kind);

// "t:w" of every show event, or "t:on" of every tone event, for compact comparisons.
std::vector<std::string> showTimeline(const CliRun& run);
std::vector<std::string> toneTimeline(const CliRun& run);

} // namespace tavy::test
