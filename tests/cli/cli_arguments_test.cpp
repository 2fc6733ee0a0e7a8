// tavy-cli's arguments: what is refused (exit 2, one line naming the argument) and how the texts
// of --text and the key script of decode are read.

#include "cli/key_script.h"
#include "cli/text_argument.h"
#include "cli_run_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace tavy::test {
namespace {

using ::testing::HasSubstr;

// One refused command line. The named text need not occur in args: it can be the option whose
// absence is the reason for the refusal.
struct BadArguments {
    std::vector<std::string> args;
    std::string named; // what the one-line message must name
};

class CliBadArguments : public ::testing::TestWithParam<BadArguments> {};

// Checks the exit status first, then picks the refusals out of the error output by their prefix,
// so other lines there do not disturb the count.
TEST_P(CliBadArguments, exitTwoWithOneLineNamingTheArgument) {
    const CliRun run = runTavyCli(GetParam().args);
    EXPECT_EQ(run.status, 2);
    // Messages that loading the settings showed may come first; the refusal is one line of its own.
    std::vector<std::string> refusals;
    std::istringstream lines(run.err);
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("tavy-cli: ", 0) == 0) refusals.push_back(line);
    // An ASSERT rather than an EXPECT, since refusals[0] below must exist. The whole error output
    // is printed when the count is wrong.
    ASSERT_EQ(refusals.size(), 1u) << run.err;
    EXPECT_THAT(refusals[0], HasSubstr(GetParam().named));
}

// Some rows must be refused for what they lack: mode 2, and mode 1 with LMode=1, must name
// --stop-after, mode -1 must name --repeat-file, and a bare play must name --text. Where --text
// and --mode 1 are given together, --mode is the one named. The speeds 4 and 501 are both out of
// range, and CrTime is tried with a number too large, with a letter and with no value at all.
INSTANTIATE_TEST_SUITE_P(
    Refused, CliBadArguments,
    ::testing::Values(
        BadArguments{{"play", "--text", "E", "--bogus"}, "--bogus"},
        BadArguments{{"play", "--text", "E", "--speed", "abc"}, "--speed"},
        BadArguments{{"play", "--text", "E", "--speed", "501"}, "--speed"},
        BadArguments{{"play", "--text", "E", "--speed", "4"}, "--speed"},
        BadArguments{{"play", "--text", "E", "--set", "NoSuchSetting=1"}, "NoSuchSetting"},
        BadArguments{{"play", "--text", "E", "--set", "CrTime=11"}, "CrTime"},
        BadArguments{{"play", "--text", "E", "--set", "AMode=2"}, "AMode"},
        BadArguments{{"play", "--text", "E", "--set", "CrTime=x"}, "CrTime"},
        BadArguments{{"play", "--text", "E", "--set", "CrTime"}, "CrTime"},
        BadArguments{{"play", "--text", "かな"}, "--text"},
        BadArguments{{"play", "--text", "E", "--clock", "sundial"}, "--clock"},
        BadArguments{{"play", "--text", "E", "--monotonic-origin"}, "--monotonic-origin"},
        BadArguments{{"play", "--text", "E", "--seed", "-1"}, "--seed"},
        BadArguments{{"play", "--mode", "9"}, "--mode"},
        BadArguments{{"play", "--mode", "2"}, "--stop-after"},
        BadArguments{{"play", "--mode", "1", "--set", "LMode=1"}, "--stop-after"},
        BadArguments{{"play", "--mode", "-1"}, "--repeat-file"},
        BadArguments{{"play", "--mode", "-1", "--repeat-file", "/nonexistent/memo.txt"},
                     "--repeat-file"},
        BadArguments{{"play"}, "--text"},
        BadArguments{{"play", "--text", "E", "--mode", "1"}, "--mode"},
        BadArguments{{"play", "--text", "E", "--wav", "/nonexistent/dir/out.wav"}, "--wav"},
        BadArguments{{"play", "--text", "E", "--memo", "/nonexistent/dir/memo.txt"}, "--memo"},
        BadArguments{{"decode"}, "--keys"}, BadArguments{{"frobnicate"}, "frobnicate"}));

TEST(CliDecode, badScriptLine_exitsTwoNamingTheLine) {
    TempDir folder;
    const auto keys = folder.write("keys.txt", "0 1\n\n120 x\n");
    const CliRun run = runTavyCli({"decode", "--keys", keys.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("line 3"));
}

// Runs a whole session in simulated time: one dot is keyed, the tail passes and the session stops
// by itself. The times can therefore be compared exactly.
TEST(CliDecode, scriptedKey_isDecodedAndTheSessionStopsAfterTheTail) {
    TempDir folder;
    // A straight-key dot of 120 ms at 1000 ms.
    const auto keys = folder.write("keys.txt", "1000 1\n1120 0\n");
    const CliRun run =
        runTavyCli({"decode", "--keys", keys.string(), "--tail", "3000", "--set", "DKMode=0"});
    ASSERT_EQ(run.status, 0) << run.err;

    // The decoder's tone follows the key on its 10 ms ticks.
    std::vector<std::string> tones;
    // Only this one entry is dropped, so any other unexpected tone still fails the comparison
    // below.
    for (const std::string& tone : toneTimeline(run))
        if (tone != "10:off") tones.push_back(tone); // the idle key's first tick
    EXPECT_THAT(tones, ::testing::ElementsAre("1000:on", "1120:off"));
    const auto lines = eventsOf(run, "line");
    // The count is asserted before lines[2] is read, so a shorter output ends the test instead of
    // indexing past the end.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2]["text"], ";***Abort***");
    // Stop at 1120 + 3000 = 4120; the send run's 100 ms key polls (from 500) see it at 4200; End
    // is taken by the decoder's next tick and Finish returns 200 ms later.
    EXPECT_EQ(lines[2]["t"], 4400);
}

// One text and the bytes it must become; nullopt means that the text must be refused as a whole.
struct TextCase {
    std::string utf8;
    std::optional<std::string> bytes;
};

class TextArgument : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextArgument, becomesTheBytesAKeyboardMemorySends) {
    EXPECT_EQ(textArgumentBytes(GetParam().utf8), GetParam().bytes);
}

// The half-width forms U+FF61 to U+FF9F map in order onto 0xA1 to 0xDF: U+FF71 lies 0x10 after the
// start and becomes 0xB1. A voiced mark stays a byte of its own, so three kana and the mark give
// four bytes. The two kana without a half-width form go to 0x60 and 0x7E, which are the ASCII
// backquote and tilde. The last three rows are malformed UTF-8 and must be refused, not repaired.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextArgument,
    ::testing::Values(TextCase{"cq de ja1zlo [AR]#_\\^", "cq de ja1zlo [AR]#_\\^"}, // unchanged
                      TextCase{"ｱｲｳﾞ", "\xB1\xB2\xB3\xDE"}, // half-width kana
                      TextCase{"｡ﾟ", "\xA1\xDF"},           // the ends of the range
                      TextCase{"ヰヱ", "\x60\x7E"},         // no half-width form
                      TextCase{"ア", std::nullopt},         // full-width katakana
                      TextCase{"Ａ", std::nullopt},         // full-width Latin
                      TextCase{"é", std::nullopt},
                      TextCase{"\xE0\x81\x81", std::nullopt}, // overlong 'A'
                      TextCase{"\xEF\xBD", std::nullopt},     // cut short
                      TextCase{"\xB1", std::nullopt}));       // a CP932 byte, not UTF-8

// The expected changes pair a time in nanoseconds with the key bits. They are compared only when
// error_line is 0; line numbers count from 1.
struct ScriptCase {
    std::string text;
    int error_line; // 0: accepted
    std::vector<std::pair<TimeNs, int>> changes;
};

class KeyScript : public ::testing::TestWithParam<ScriptCase> {};

// The parser returns either the changes or an error. The held type is asserted before std::get,
// which would throw on the wrong one.
TEST_P(KeyScript, parsesLinesOrNamesTheBadOne) {
    std::istringstream in(GetParam().text);
    const auto parsed = parseKeyScript(in);
    if (GetParam().error_line != 0) {
        ASSERT_TRUE(std::holds_alternative<KeyScriptError>(parsed));
        EXPECT_EQ(std::get<KeyScriptError>(parsed).line, GetParam().error_line);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<KeyChange>>(parsed));
    // Copied into plain pairs so that one comparison covers number, order, times and bits.
    std::vector<std::pair<TimeNs, int>> changes;
    for (const KeyChange& change : std::get<std::vector<KeyChange>>(parsed))
        changes.emplace_back(change.t, change.bits);
    EXPECT_EQ(changes, GetParam().changes);
}

// Script times are milliseconds and may have a fraction: 120.5 becomes 120'500'000 ns. The first
// row also shows that CRLF endings, blank lines and surplus spaces are accepted. The key state
// runs from 0 to 3, so 4 and -1 are refused, and a line needs exactly two fields. Where time goes
// back, the later line is the one blamed. The last rows hold numbers that a lenient parser might
// let through: 1e400 exceeds the range of a double, nan has no order, and hexadecimal is not
// accepted.
INSTANTIATE_TEST_SUITE_P(Scripts, KeyScript,
                         ::testing::Values(ScriptCase{"0 1\n120.5 0\r\n\n  300   2 \n",
                                                      0,
                                                      {{0, 1}, {120'500'000, 0}, {300'000'000, 2}}},
                                           ScriptCase{"", 0, {}}, ScriptCase{"0 3\n", 0, {{0, 3}}},
                                           ScriptCase{"0 4\n", 1, {}}, ScriptCase{"0 -1\n", 1, {}},
                                           ScriptCase{"-5 1\n", 1, {}},
                                           ScriptCase{"10 1\n5 0\n", 2, {}}, // time goes back
                                           ScriptCase{"10\n", 1, {}}, ScriptCase{"10 1 1\n", 1, {}},
                                           ScriptCase{"1e400 1\n", 1, {}},
                                           ScriptCase{"nan 1\n", 1, {}},
                                           ScriptCase{"0x10 1\n", 1, {}}));

} // namespace
} // namespace tavy::test
