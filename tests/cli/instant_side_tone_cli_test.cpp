// The instant side tone through tavy-cli: a scripted straight key's edges switch the side tone at
// their own times, while the decoded characters are those of the ticked side tone.

#include "cli_run_support.h"

#include "engine/dot_history.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavy::test {
namespace {

CliRun decode(const std::vector<std::string>& extra) {
    TempDir dir;
    // E, then I: presses between the decoder's ticks, one shorter than a tick.
    const auto keys = dir.write("keys.txt", "3013 1\n3097 0\n9404.5 1\n9488 0\n9571 1\n"
                                            "9655 0\n12001 1\n12006 0\n");
    std::vector<std::string> args = {"decode", "--keys", keys.string(), "--tail", "8000"};
    args.insert(args.end(), extra.begin(), extra.end());
    programDotHistory().reset(); // as a fresh program starts
    CliRun run = runTavyCli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
}

std::vector<std::pair<long, bool>> tones(const CliRun& run) {
    std::vector<std::pair<long, bool>> result;
    for (const auto& event : eventsOf(run, "tone"))
        result.emplace_back(event["t"].get<long>(), event["on"].get<bool>());
    return result;
}

TEST(InstantSideToneCli, toneAtTheScriptsTimes_charactersAsWithout) {
    const CliRun instant = decode({"--set", "InstantSideTone=1"});
    const CliRun ticked = decode({});
    EXPECT_EQ(tones(instant), (std::vector<std::pair<long, bool>>{{3013, true},
                                                                  {3097, false},
                                                                  {9404, true},
                                                                  {9488, false},
                                                                  {9571, true},
                                                                  {9655, false},
                                                                  {12001, true},
                                                                  {12006, false}}));
    EXPECT_EQ(tones(ticked).front(), (std::pair<long, bool>{10, false}));
    EXPECT_EQ(eventsOf(instant, "show"), eventsOf(ticked, "show"));
    EXPECT_FALSE(eventsOf(ticked, "show").empty());
}

} // namespace
} // namespace tavy::test
