// The timeline writer across the practices of one session: each origin starts `t` again, and the
// window's timeline opens each practice with its origin on CLOCK_MONOTONIC.

#include "host/event_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace tavy {
namespace {

constexpr TimeNs kMs = kNsPerMs;

std::string twoPractices(std::optional<TimeNs> clock_zero_monotonic_ns) {
    std::ostringstream out;
    EventWriter events(&out, false);
    if (clock_zero_monotonic_ns) events.writeMonotonicOrigins(*clock_zero_monotonic_ns);
    events.status(100 * kMs, 0, "path"); // before any practice
    events.setOrigin(1'000 * kMs);
    events.tone(1'600 * kMs, true, 1);
    events.line(9'000 * kMs, ";***Abort***");
    events.status(9'500 * kMs, 2, "経過： 0分 08秒"); // between the practices
    events.setOrigin(10'000 * kMs);
    events.tone(10'020 * kMs, true, 1);
    return out.str();
}

TEST(EventWriter, eachPractice_startsItsTimeAgain_andTheWindowsTimelineGivesItsOrigin) {
    const std::string practices_of_the_cli =
        R"({"t":0,"ev":"status","panel":0,"text":"path"})"
        "\n"
        R"({"t":600,"ev":"tone","on":true,"kind":1})"
        "\n"
        R"({"t":8000,"ev":"line","text":";***Abort***"})"
        "\n"
        R"({"t":8500,"ev":"status","panel":2,"text":"経過： 0分 08秒"})"
        "\n"
        R"({"t":20,"ev":"tone","on":true,"kind":1})"
        "\n";
    EXPECT_EQ(twoPractices(std::nullopt), practices_of_the_cli);

    const std::string practices_of_the_window =
        R"({"t":0,"ev":"status","panel":0,"text":"path"})"
        "\n"
        R"({"t":0,"ev":"origin","monotonic_ns":6000000000})"
        "\n"
        R"({"t":600,"ev":"tone","on":true,"kind":1})"
        "\n"
        R"({"t":8000,"ev":"line","text":";***Abort***"})"
        "\n"
        R"({"t":8500,"ev":"status","panel":2,"text":"経過： 0分 08秒"})"
        "\n"
        R"({"t":0,"ev":"origin","monotonic_ns":15000000000})"
        "\n"
        R"({"t":20,"ev":"tone","on":true,"kind":1})"
        "\n";
    EXPECT_EQ(twoPractices(5'000'000'000), practices_of_the_window);
}

} // namespace
} // namespace tavy
