/*
 * Runs the command line inside the test process, with string streams in place of the standard
 * outputs, and makes its printed timeline easy to query. runTavyCli fills a CliRun with the
 * status, both texts and the events parsed from JSON lines; the other functions only read that
 * result, picking events by kind and turning them into text or short strings.
 */
#include "cli_run_support.h"

#include "cli/cli_app.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavy::test {

CliRun runTavyCli(std::vector<std::string> args, const CliSetup& setup) {
    TempDir own_config;
    // Without a given folder the run gets an empty temporary one, which lasts until the function
    // returns.
    const std::string config = setup.config.value_or(own_config.path()).string();
    if (!args.empty() && (args[0] == "play" || args[0] == "decode")) {
        args.insert(args.begin() + 1, {"--config", config});
        if (setup.timelineToOut) args.insert(args.begin() + 1, {"--events", "-"});
    }
    // The pointers borrow from args, which must not change after this.
    std::vector<const char*> argv{"tavy-cli"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());

    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.status = runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = out.str();
    run.err = err.str();
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines not starting with a brace are skipped; malformed JSON throws.
        if (!line.empty() && line.front() == '{') run.events.push_back(nlohmann::json::parse(line));
    }
    return run;
}

std::vector<nlohmann::json> eventsOf(const CliRun& run, const std::string& kind) {
    std::vector<nlohmann::json> found;
    for (const auto& event : run.events)
        if (event["ev"] == kind) found.push_back(event);
    return found;
}

std::string shownText(const CliRun& run) {
    std::string text;
    for (const auto& event : eventsOf(run, "show"))
        text += static_cast<char>(event["w"].get<int>());
    return text;
}

std::vector<std::string> showTimeline(const CliRun& run) {
    std::vector<std::string> shows;
    for (const auto& event : eventsOf(run, "show"))
        shows.push_back(std::to_string(event["t"].get<long>()) + ":" +
                        std::to_string(event["w"].get<unsigned>()));
    return shows;
}

std::vector<std::string> toneTimeline(const CliRun& run) {
    std::vector<std::string> tones;
    for (const auto& event : eventsOf(run, "tone"))
        tones.push_back(std::to_string(event["t"].get<long>()) +
                        (event["on"].get<bool>() ? ":on" : ":off"));
    return tones;
}

} // namespace tavy::test
