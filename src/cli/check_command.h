#pragma once
// `tavy-cli check`: a copy scored against what was sent, printed as one JSON object.

#include "cli/session_options.h"

#include <iosfwd>

namespace tavy {

// Returns the exit status (see cli_app.h).
int runCheckCommand(const CheckOptions& options, std::ostream& out, std::ostream& err);

} // namespace tavy
