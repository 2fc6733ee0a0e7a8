#include "cli/exit_status.h"

#include <ostream>

namespace tavy {

int badArgument(std::ostream& err, std::string_view message) {
    err << "tavy-cli: ";
    for (const char c : message)
        err << (c == '\n' ? ' ' : c); // one line, whatever the source
    err << '\n';
    return kExitBadArguments;
}

} // namespace tavy
