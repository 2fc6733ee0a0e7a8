#pragma once
// The program's command line, after Qt has taken its own options out:
//   --events FILE   the practice timeline as JSON Lines (as tavy-cli writes it)
//   --              ends the options
// The first other argument names the data file to open at start.

#include <optional>
#include <string>
#include <vector>

namespace tavy {

struct CommandLine {
    std::optional<std::string> eventsPath;
    std::optional<std::string> dataFile;
    std::string error; // non-empty: a bad argument, in one line
};

// `args` without the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace tavy
