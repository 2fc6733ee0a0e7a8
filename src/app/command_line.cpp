/*
 * Scans the arguments once, left to right. A trailing --events returns at once with only the
 * earlier arguments stored, so error must be checked first.
 */
#include "app/command_line.h"

namespace tavy {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && arg == "--events") {
            if (i + 1 >= args.size()) {
                line.error = "--events: a file name is missing";
                return line;
            }
            line.eventsPath = args[++i];
        } else if (!options_ended && arg.starts_with("--events=")) {
            line.eventsPath = arg.substr(9);
        } else if (!line.dataFile) {
            // Later names are dropped. An unknown option arriving first is itself taken as the
            // file name.
            line.dataFile = arg;
        }
    }
    return line;
}

} // namespace tavy
