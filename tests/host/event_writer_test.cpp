// The timeline writer across the practices of one session: each origin starts `t` again, and the
// window's timeline opens each practice with its origin on CLOCK_MONOTONIC.

#include "host/event_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(EventWriter, eachPractice_startsItsTimeAgain_andTheWindowsTimelineGivesItsOrigin) {
    std::vector<std::string> lines = {
        R"({"t":0,"ev":"status","panel":0,"text":"path"})",
        R"({"t":600,"ev":"tone","on":true,"kind":1})",
        R"({"t":8000,"ev":"line","text":";***Abort***"})",
        R"({"t":8500,"ev":"status","panel":2,"text":"経過： 0分 08秒"})",
        R"({"t":20,"ev":"tone","on":true,"kind":1})",
    };
    // tavy-cli's timeline: no origin lines.
    EXPECT_EQ(twoPractices(std::nullopt), joined(lines));

    // The window's: each practice opens with its origin, the clock's 0 being at 5 s.
    lines.insert(lines.begin() + 4, R"({"t":0,"ev":"origin","monotonic_ns":15000000000})");
    lines.insert(lines.begin() + 1, R"({"t":0,"ev":"origin","monotonic_ns":6000000000})");
    EXPECT_EQ(twoPractices(5'000'000'000), joined(lines));
}

} // namespace
} // namespace tavy
