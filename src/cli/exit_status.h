#pragma once
// tavy-cli's exit status: 0 the practice ran; 1 it could not start or its results could not be
// written (a data file that cannot be opened, a full disk, a tone output that cannot be created);
// 2 bad arguments, with one line naming the argument. A run stopped by SIGINT, SIGTERM or SIGPIPE
// ends as that signal's default action would, after its outputs are finished.

#include <iosfwd>
#include <string_view>

namespace tavy {

constexpr int kExitRan = 0;
constexpr int kExitCouldNotStart = 1;
constexpr int kExitBadArguments = 2;

// Writes the one line naming a bad argument and returns kExitBadArguments.
int badArgument(std::ostream& err, std::string_view message);

// Writes the one line saying why the command could not run or finish (a file that cannot be read
// or written, with the system's reason) and returns kExitCouldNotStart.
int cannotRun(std::ostream& err, std::string_view message);

} // namespace tavy
