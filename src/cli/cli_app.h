#pragma once
// tavy-cli: the practice engine without a window. `play` runs one practice as the practice thread
// does, `decode` runs send practice on a scripted key, `settings` prints the environment as loaded.
// The exit status is one of exit_status.h.

#include <iosfwd>

namespace tavy {

class StopSignals;

// Runs one command line. The timeline for "--events -" goes to `out`; messages to `err`. `signals`
// (null in tests that run it in-process) stop a practice as the Stop button does.
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           StopSignals* signals = nullptr);

} // namespace tavy
