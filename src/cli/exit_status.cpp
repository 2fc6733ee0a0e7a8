/*
 * Prints an error as a single line and returns the matching exit status, so a caller can report
 * and return in one statement.
 */
#include "cli/exit_status.h"

#include "cli/terminal_text.h"

#include <ostream>

namespace tavy {

int badArgument(std::ostream& err, std::string_view message) {
    err << "tavy-cli: " << escapeControls(message) << '\n'; // one line, whatever the source
    return kExitBadArguments;
}

int cannotRun(std::ostream& err, std::string_view message) {
    err << "tavy-cli: " << escapeControls(message) << '\n';
    return kExitCouldNotStart;
}

} // namespace tavy
