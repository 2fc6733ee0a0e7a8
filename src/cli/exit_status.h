#pragma once
// tavy-cli's exit status: 0 the practice ran; 1 it could not start (a data file that cannot be
// opened); 2 bad arguments, with one line naming the argument.

#include <iosfwd>
#include <string_view>

namespace tavy {

constexpr int kExitRan = 0;
constexpr int kExitCouldNotStart = 1;
constexpr int kExitBadArguments = 2;

// Writes the one line naming a bad argument and returns kExitBadArguments.
int badArgument(std::ostream& err, std::string_view message);

} // namespace tavy
