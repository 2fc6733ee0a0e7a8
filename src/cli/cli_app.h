#pragma once
// tavy-cli: the practice engine without a window. `play` runs one practice as the practice thread
// does, `decode` runs send practice on a scripted key, `settings` prints the environment as loaded.
// The exit status is one of exit_status.h.

#include <iosfwd>

namespace tavy {

// Runs one command line. The timeline for "--events -" goes to `out`; messages to `err`.
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace tavy
