#pragma once
// `tavy-cli decode`: send practice on a scripted key.

#include "cli/session_options.h"

#include <iosfwd>

namespace tavy {

// Returns the exit status (see cli_app.h).
int runDecodeCommand(const DecodeOptions& options, std::ostream& out, std::ostream& err);

} // namespace tavy
