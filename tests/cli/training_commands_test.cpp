// tavy-cli's training commands: `check` (a copy scored against what was sent, as JSON) and
// `decode --decoder adaptive` with the sending feedback of --timing.

#include "cli_run_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tavy::test {
namespace {

using nlohmann::json;

// The commands here write their results to standard output, not a timeline.
CliSetup noTimeline() {
    CliSetup setup;
    setup.timelineToOut = false;
    return setup;
}
using ::testing::HasSubstr;

// Lines starting with a semicolon are not counted, case is ignored, and が is split into ｶ and ﾞ.
// That leaves seven sent characters, C Q D E ｶ ﾞ [BT], against six copied, C Q D X ｶ ﾞ: five
// match, X replaces E and [BT] is missing.
TEST(CliCheck, printsTheAlignmentAndFiguresAsJson) {
    TempDir dir;
    const auto sent = dir.write("sent.txt", ";***Start***\nCQ DE ｶﾞ [BT]\n;***Complete***\n");
    const auto copy = dir.write("copy.txt", "cq dx が\n");
    const CliRun run =
        runTavyCli({"check", "--sent", sent.string(), "--copy", copy.string(), "--seconds", "30"},
                   noTimeline());
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = json::parse(run.out);
    EXPECT_EQ(j["sent_chars"], 7);
    EXPECT_EQ(j["copied_chars"], 6);
    EXPECT_EQ(j["matches"], 5);
    EXPECT_EQ(j["substitutions"], 1);
    EXPECT_EQ(j["deletions"], 1);
    EXPECT_EQ(j["insertions"], 0);
    // 5 of 7 is 71.4286 percent, given to three decimals.
    EXPECT_DOUBLE_EQ(j["accuracy_percent"].get<double>(), 71.429);
    // The speed counts the five matches, not the six copied characters: 5 in half a minute is 10.
    EXPECT_DOUBLE_EQ(j["chars_per_minute"].get<double>(), 10.0);
    const json& steps = j["alignment"];
    // Spaces take up steps although the counts above leave them out: seven characters and three
    // sent spaces make ten. E therefore stands at index 4 and [BT] at index 9.
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[4], (json{{"kind", "substitution"}, {"sent", "E"}, {"copy", "X"}}));
    EXPECT_EQ(steps[6], (json{{"kind", "match"}, {"sent", "ｶ"}, {"copy", "ｶ"}}));
    EXPECT_EQ(steps[9], (json{{"kind", "deletion"}, {"sent", "[BT]"}, {"copy", nullptr}}));
}

TEST(CliCheck, withoutSeconds_hasNoSpeed) {
    TempDir dir;
    const auto text = dir.write("t.txt", "PARIS");
    const CliRun run =
        runTavyCli({"check", "--sent", text.string(), "--copy", text.string()}, noTimeline());
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = json::parse(run.out);
    // The key has to be present with a null value, as operator[] on a const json object must not
    // be given a missing key.
    EXPECT_TRUE(j["seconds"].is_null());
    EXPECT_TRUE(j["chars_per_minute"].is_null());
    EXPECT_EQ(j["accuracy_percent"], 100.0);
}

// "PARIS" at 60 ms a unit from 1 s, one key-down and key-up line per element.
std::string parisKeys() {
    std::string out;
    double t = 1000;
    const std::string code = ".--. .- .-. .. ...";
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == ' ') {
            t += 120; // with the element gap below, a letter gap of 3 units
            continue;
        }
        // No gap comes before the very first element, so the script starts at exactly 1000. P
        // begins with a dot from 1000 to 1060 and a dash from 1120 to 1300.
        if (i > 0 && code[i - 1] != ' ') t += 60;
        out += std::to_string(static_cast<int>(t)) + " 1\n";
        t += code[i] == '.' ? 60 : 180;
        out += std::to_string(static_cast<int>(t)) + " 0\n";
    }
    return out;
}

TEST(CliAdaptiveDecode, postsTheCharacters_andTimingEventsOnlyWhenAsked) {
    TempDir dir;
    const auto keys = dir.write("keys.txt", parisKeys());
    const CliRun plain = runTavyCli({"decode", "--keys", keys.string(), "--decoder", "adaptive"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(shownText(plain), "PARIS ");
    EXPECT_EQ(plain.events.size(), 6u) << "no event kinds beyond show without --timing";

    const CliRun timed =
        runTavyCli({"decode", "--keys", keys.string(), "--decoder", "adaptive", "--timing"});
    ASSERT_EQ(timed.status, 0) << timed.err;
    EXPECT_EQ(shownText(timed), "PARIS ");
    const auto elements = eventsOf(timed, "element");
    ASSERT_EQ(elements.size(), 14u + 9u + 4u); // marks, element gaps, letter gaps
    // A gap is reported when it ends: the first key-up is at 1060 and the next key-down at 1120,
    // so t is 1120 and ms is 60.
    EXPECT_EQ(
        elements[1],
        (json{
            {"t", 1120}, {"ev", "element"}, {"el", "element_gap"}, {"ms", 60.0}, {"units", 1.0}}));
    const auto summary = eventsOf(timed, "timing");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(timed.events.back(), summary[0]);
    EXPECT_DOUBLE_EQ(summary[0]["unit_ms"].get<double>(), 60.0);
    // Ten of the 14 marks are dots; the other four are dashes of 180 ms, 3 units of 60.
    EXPECT_EQ(summary[0]["dot"]["count"], 10);
    EXPECT_EQ(summary[0]["letter_gap"]["count"], 4);
    EXPECT_DOUBLE_EQ(summary[0]["dash"]["mean_units"].get<double>(), 3.0);
    EXPECT_DOUBLE_EQ(summary[0]["dash_dot_ratio"].get<double>(), 3.0);
    EXPECT_DOUBLE_EQ(summary[0]["weight_percent"].get<double>(), 50.0);
}

struct Refusal {
    std::vector<std::string> args; // KEYS stands for a key script
    // Text that must occur somewhere in the error output; the rest of the message is free to
    // change.
    std::string named;
};

class CliTrainingRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(CliTrainingRefusals, exitTwoNamingTheArgument) {
    TempDir dir;
    const std::string keys = dir.write("keys.txt", "1000 1\n1060 0\n").string();
    std::vector<std::string> args = GetParam().args;
    // Only an argument that is exactly KEYS is replaced. The path is not known until the test has
    // made its folder, so the parameter list cannot hold it.
    for (std::string& a : args)
        if (a == "KEYS") a = keys;
    const CliRun run = runTavyCli(args, noTimeline());
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(GetParam().named));
}

// Where both texts are to come from standard input, neither option is wrong by itself, so that
// case looks for the shared source instead of an option's name.
INSTANTIATE_TEST_SUITE_P(
    Refused, CliTrainingRefusals,
    ::testing::Values(
        Refusal{{"check", "--sent", "KEYS"}, "--copy"},
        Refusal{{"check", "--sent", "KEYS", "--copy", "/nonexistent/copy.txt"}, "--copy"},
        Refusal{{"check", "--sent", "-", "--copy", "-"}, "standard input"},
        Refusal{{"check", "--sent", "KEYS", "--copy", "KEYS", "--seconds", "0"}, "--seconds"},
        Refusal{{"decode", "--keys", "KEYS", "--timing"}, "--timing"},
        Refusal{{"decode", "--keys", "KEYS", "--decoder", "neural"}, "--decoder"},
        Refusal{{"decode", "--keys", "KEYS", "--decoder", "adaptive", "--wav", "x.wav"}, "--wav"},
        Refusal{{"decode", "--keys", "KEYS", "--decoder", "adaptive", "--speed", "501"}, "--speed"},
        Refusal{{"decode", "--keys", "KEYS", "--decoder", "adaptive", "--events", "KEYS"},
                "--events"}));

} // namespace
} // namespace tavy::test
