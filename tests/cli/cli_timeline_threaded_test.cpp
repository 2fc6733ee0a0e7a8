// tavy-cli's practice thread, timer and main-thread consumer working together, under
// ThreadSanitizer: on the virtual clock (the drain gate) and on the real clock.

#include "cli_run_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>

namespace tavy::test {
namespace {

using ::testing::ElementsAre;

// Merges line texts and shown characters into one list in event order, skipping other kinds, so a
// character posted before Start or after Complete fails the exact comparison.
std::vector<std::string> orderOfLinesAndShows(const CliRun& run) {
    std::vector<std::string> order;
    for (const auto& event : run.events) {
        if (event["ev"] == "line") order.push_back(event["text"]);
        // `w` is a numeric character code: 67 becomes "C". Narrowing to char suits only texts
        // whose codes fit in one byte.
        if (event["ev"] == "show") order.push_back(std::string(1, event["w"].get<char>()));
    }
    return order;
}

TEST(CliTimelineThreaded, virtualClock_deliversEveryPostBetweenTheMarkers) {
    const CliRun run = runTavyCli({"play", "--text", "CQ DE JA1ZLO K", "--speed", "500"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(orderOfLinesAndShows(run),
                ElementsAre("", ";***Start***", "C", "Q", " ", "D", "E", " ", "J", "A", "1", "Z",
                            "L", "O", " ", "K", ";***Complete***", ""));
}

// At speed 500 a unit is 6000 / 500 = 12 ms, which keeps the wait in real time short.
TEST(CliTimelineThreaded, realClock_deliversEveryPostBetweenTheMarkers) {
    const CliRun run = runTavyCli({"play", "--text", "EE", "--speed", "500", "--clock", "real"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(orderOfLinesAndShows(run),
                ElementsAre("", ";***Start***", "E", "E", ";***Complete***", ""));
    // Equal times pass, since several events may share a millisecond; only a step backwards fails.
    long last = 0;
    for (const auto& event : run.events) {
        EXPECT_GE(event["t"].get<long>(), last);
        last = event["t"];
    }
}

TEST(CliTimelineThreaded, monotonicOrigin_placesTheTimelineOnTheSystemClock) {
    const auto monotonic_ns = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Widened to 64 bits before multiplying, so the nanosecond product cannot overflow a
        // narrower time_t.
        return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    };
    // These readings bracket the run on the clock that `monotonic_ns` is compared with, so the
    // origin must fall strictly between them.
    const std::int64_t before = monotonic_ns();
    const CliRun run = runTavyCli(
        {"play", "--text", "E", "--speed", "500", "--clock", "real", "--monotonic-origin"});
    const std::int64_t after = monotonic_ns();
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.events.empty());
    const auto& origin = run.events.front();
    EXPECT_EQ(origin["ev"], "origin");
    EXPECT_EQ(origin["t"], 0);
    EXPECT_GT(origin["monotonic_ns"].get<std::int64_t>(), before);
    EXPECT_LT(origin["monotonic_ns"].get<std::int64_t>(), after);
}

TEST(CliTimelineThreaded, realClock_stopAfterEndsThePractice) {
    const CliRun run =
        runTavyCli({"play", "--mode", "2", "--clock", "real", "--stop-after", "300"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = eventsOf(run, "line");
    // Checked before indexing: the Abort marker sits third, where a finished run has Complete.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2]["text"], ";***Abort***");
}

} // namespace
} // namespace tavy::test
