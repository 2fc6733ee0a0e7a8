#pragma once
// `tavy-cli play`: one practice, run as the practice thread runs it.

#include "cli/session_options.h"

#include <iosfwd>

namespace tavy {

// Returns the exit status (see cli_app.h).
int runPlayCommand(const PlayOptions& options, std::ostream& out, std::ostream& err);

} // namespace tavy
