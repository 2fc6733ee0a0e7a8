// The timeline of `tavy-cli play` on the virtual clock. Every expected time is worked out by hand
// from the keying rules: the tone stream is built at 0 and its timer ticks every unit from then on
// (speed 50: 120 ms, ticks at 120, 240, ...); the practice sleeps 500 ms before its run, so the
// text is queued at 500 and the first tick to play it is 600. A dot is one tick of tone, a dash
// three, one silent tick follows each element; a character is shown 2 ticks into its letter gap.

#include "cli_run_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tavy::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::vector<std::string> lineTexts(const CliRun& run) {
    std::vector<std::string> texts;
    for (const auto& event : eventsOf(run, "line"))
        texts.push_back(event["text"]);
    return texts;
}

TEST(PlayText, parisAtSpeed50_playsEveryElementOnItsTick) {
    const CliRun run = runTavyCli({"play", "--text", "PARIS ", "--speed", "50"});
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_THAT(
        toneTimeline(run),
        ElementsAreArray({// P .--.
                          "600:on", "720:off", "840:on", "1200:off", "1320:on", "1680:off",
                          "1800:on", "1920:off",
                          // A .-
                          "2280:on", "2400:off", "2520:on", "2880:off",
                          // R .-.
                          "3240:on", "3360:off", "3480:on", "3840:off", "3960:on", "4080:off",
                          // I ..
                          "4440:on", "4560:off", "4680:on", "4800:off",
                          // S ...
                          "5160:on", "5280:off", "5400:on", "5520:off", "5640:on", "5760:off"}));
    // Each character 2 units after its last tone; the word space (4 units) ends 7 units after S's.
    EXPECT_THAT(showTimeline(run),
                ElementsAre("2160:80", "3120:65", "4320:82", "5040:73", "6000:83", "6480:32"));
}

TEST(PlayText, markers_frameThePracticeAndCompleteFollowsTheLastCharacter) {
    const CliRun run = runTavyCli({"play", "--text", "PARIS ", "--speed", "50"});
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_THAT(lineTexts(run), ElementsAre("", ";***Start***", ";***Complete***", ""));
    const auto lines = eventsOf(run, "line");
    EXPECT_EQ(lines[1]["t"], 0);
    // The queue is found empty at the poll of 6250 (the space was fetched at 6120); End is taken
    // at the tick of 6600, seen by the wait of 6650, and Finish sleeps 100 ms more.
    EXPECT_EQ(lines[2]["t"], 6750);

    // In the file order too: the completion comes after the last show, the start before the first.
    std::vector<std::string> order;
    for (const auto& event : run.events)
        if (event["ev"] == "line" || event["ev"] == "show") order.push_back(event["ev"]);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[1], "line");
    EXPECT_EQ(order[2], "show");
    EXPECT_EQ(order[order.size() - 3], "show");

    // t never goes back.
    long last = 0;
    for (const auto& event : run.events) {
        EXPECT_GE(event["t"].get<long>(), last) << event.dump();
        last = event["t"];
    }
}

TEST(PlayText, prosign_runsItsLettersTogetherAndPostsTheBrackets) {
    const CliRun run = runTavyCli({"play", "--text", "[AR] ", "--speed", "50"});
    ASSERT_EQ(run.status, 0) << run.err;

    // .-.-. with 1-unit gaps throughout: A's last element ends at 1200, R's first starts at 1320.
    EXPECT_THAT(toneTimeline(run),
                ElementsAre("600:on", "720:off", "840:on", "1200:off", "1320:on", "1440:off",
                            "1560:on", "1920:off", "2040:on", "2160:off"));
    // [ when taken, each letter at the end of its last element, ] when taken at the next tick;
    // the space starts 4 units after the last tone (2640) and is shown 4 units later.
    EXPECT_THAT(showTimeline(run),
                ElementsAre("600:91", "1200:65", "2160:82", "2280:93", "3000:32"));
}

TEST(PlayText, codeDisplay_showsDotsDashesAndSeparators) {
    TempDir folder;
    const auto memo = folder.path() / "memo.txt";
    const CliRun run = runTavyCli(
        {"play", "--text", "A ", "--speed", "50", "--set", "DispMod=2", "--memo", memo.string()});
    ASSERT_EQ(run.status, 0) << run.err;

    // A: the dot ends at 720, the dash at 1200, its letter gap at 1440; the space element ends at
    // 1680 and the space's own letter gap at 1920.
    EXPECT_THAT(showTimeline(run),
                ElementsAre("720:65445", "1200:45", "1440:32", "1680:32", "1920:32"));

    std::ifstream in(memo, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The dot shows as the half-width middle dot.
    EXPECT_NE(text.str().find("･-   "), std::string::npos) << text.str();
}

TEST(PlayText, newLine_pausesForCrTime) {
    const CliRun run = runTavyCli({"play", "--text", "E#E", "--speed", "50", "--set", "CrTime=1"});
    ASSERT_EQ(run.status, 0) << run.err;

    // E is shown at 960; the new line is taken at 1080 and shown then; 1000 / 120 = 8, so the next
    // record is fetched 8 + 2 = 10 ticks later, at 2280, and shown at 2640.
    EXPECT_THAT(showTimeline(run), ElementsAre("960:69", "1080:10", "2640:69"));
    EXPECT_THAT(toneTimeline(run), ElementsAre("600:on", "720:off", "2280:on", "2400:off"));
}

TEST(PlayText, underscore_isSentAsASpace) {
    const CliRun run = runTavyCli({"play", "--text", "E_E", "--speed", "50"});
    ASSERT_EQ(run.status, 0) << run.err;
    // E shown at 960; the space element 1080-1200, its gap to 1440; the second E starts at 1560.
    EXPECT_THAT(showTimeline(run), ElementsAre("960:69", "1440:32", "1920:69"));
}

TEST(PlayText, wabunEscapes_switchTheAlphabetAtOnce) {
    // \ｲ^A: ｲ and A share the pattern .-; the controls take no time.
    const CliRun run = runTavyCli({"play", "--text", "\\ｲ^A", "--speed", "50", "--set", "AMode=0"});
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_THAT(showTimeline(run), ElementsAre("600:92", "1440:178", "1560:94", "2400:65"));
    EXPECT_THAT(toneTimeline(run), ElementsAre("600:on", "720:off", "840:on", "1200:off", "1560:on",
                                               "1680:off", "1800:on", "2160:off"));
}

TEST(PlayText, automaticSwitch_followsUnbrokenBracketSequencesOnly) {
    // [ﾎﾚ] switches to Wabun right after its bracket, [BT] back to Latin; "[ﾎ ﾚ]" switches nothing.
    const CliRun run =
        runTavyCli({"play", "--text", "[ﾎﾚ]ﾀ[BT]T[ﾎ ﾚ]", "--speed", "500", "--set", "AMode=1"});
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<unsigned> shown;
    for (const auto& event : eventsOf(run, "show"))
        shown.push_back(event["w"]);
    EXPECT_THAT(shown, ElementsAre(91, 0xCE, 0xDA, 93, 92, 0xC0, 91, 'B', 'T', 93, 94, 'T', 91,
                                   0xCE, 32, 0xDA, 93));
}

TEST(PlayText, automaticSwitch_isOffWithoutAMode) {
    const CliRun run = runTavyCli({"play", "--text", "[ﾎﾚ]", "--speed", "500", "--set", "AMode=0"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<unsigned> shown;
    for (const auto& event : eventsOf(run, "show"))
        shown.push_back(event["w"]);
    EXPECT_THAT(shown, ElementsAre(91, 0xCE, 0xDA, 93));
}

TEST(PlayText, stopDuringThePauseBeforeTheRun_dropsTheQueuedTextAndAborts) {
    const CliRun run =
        runTavyCli({"play", "--text", "PARIS ", "--speed", "50", "--stop-after", "200"});
    ASSERT_EQ(run.status, 0) << run.err;

    // The run still queues its text at 500, the drain wait sees the stop at once and the queue is
    // cleared before the first tick that could play it (600).
    EXPECT_THAT(toneTimeline(run), IsEmpty());
    EXPECT_THAT(showTimeline(run), IsEmpty());
    EXPECT_THAT(lineTexts(run), ElementsAre("", ";***Start***", ";***Abort***", ""));
    // End is taken at the tick of 600; Finish sees it at 600 and sleeps 100 ms more.
    EXPECT_EQ(eventsOf(run, "line")[2]["t"], 700);
}

TEST(PlayText, stopWhilePlaying_endsWithTheCharacterInProgress) {
    const CliRun run =
        runTavyCli({"play", "--text", "PARIS ", "--speed", "50", "--stop-after", "2300"});
    ASSERT_EQ(run.status, 0) << run.err;

    // The drain wait polls every 250 ms from 500 and sees the stop at 2500; A (begun at 2280)
    // finishes and is shown at 3120, nothing after it.
    EXPECT_THAT(showTimeline(run), ElementsAre("2160:80", "3120:65"));
    EXPECT_EQ(lineTexts(run).at(2), ";***Abort***");
}

TEST(PlayText, statusPanel4_showsTheStartingAlphabet) {
    const CliRun latin = runTavyCli({"play", "--text", "E"});
    const CliRun wabun = runTavyCli({"play", "--text", "ﾎ", "--set", "JMode=1"});
    ASSERT_EQ(latin.status, 0) << latin.err;
    ASSERT_EQ(wabun.status, 0) << wabun.err;
    EXPECT_EQ(eventsOf(latin, "status").at(0)["text"], "英数");
    EXPECT_EQ(eventsOf(wabun, "status").at(0)["text"], "カナ");
}

TEST(PlayMode, sameSeedTwice_givesTheSameTimeline) {
    const std::vector<std::string> args{"play",    "--mode", "1",      "--set", "RndTime=1",
                                        "--speed", "500",    "--seed", "1234"};
    const CliRun first = runTavyCli(args);
    const CliRun second = runTavyCli(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_GT(showTimeline(first).size(), 100u);
    EXPECT_EQ(first.out, second.out);

    auto other_args = args;
    other_args.back() = "4321";
    EXPECT_NE(runTavyCli(other_args).out, first.out);
}

TEST(PlayMode, speedTest_runsOnceWhateverTheLoopSays) {
    // It ends by itself, so a loop flag needs no --stop-after.
    for (const bool stop_after : {true, false}) {
        SCOPED_TRACE(stop_after);
        std::vector<std::string> args{"play", "--mode", "-2", "--speed", "50", "--set", "LMode=1"};
        if (stop_after) args.insert(args.end(), {"--stop-after", "60000"});
        const CliRun run = runTavyCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_THAT(lineTexts(run).back(), "");
        EXPECT_THAT(lineTexts(run).at(2), ";***Complete***");
        // PARIS and its space, then the line feed at the tick after the space.
        EXPECT_THAT(showTimeline(run).back(), "6600:10");
    }
}

TEST(PlayMode, repeat_playsTheTextOfAnEarlierMemo) {
    TempDir folder;
    const auto memo = folder.path() / "first.txt";
    ASSERT_EQ(
        runTavyCli({"play", "--text", "ET", "--speed", "500", "--memo", memo.string()}).status, 0);

    const CliRun run =
        runTavyCli({"play", "--mode", "-1", "--repeat-file", memo.string(), "--speed", "500"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<unsigned> shown;
    for (const auto& event : eventsOf(run, "show"))
        shown.push_back(event["w"]);
    // The marker lines are skipped; the text line is sent with a line feed.
    EXPECT_THAT(shown, ElementsAre('E', 'T', 10));
    EXPECT_EQ(eventsOf(run, "status").at(1)["text"], "受信練習リピート");
}

TEST(PlayMode, dataFileThatCannotBeOpened_exitsOneWithItsMessage) {
    const CliRun run =
        runTavyCli({"play", "--mode", "3", "--set", "DataFile=/nonexistent/NOPE.TVY"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("データファイルがオープン出来ません！"), std::string::npos) << run.err;
    bool in_events = false;
    for (const auto& event : eventsOf(run, "message"))
        in_events |= event["text"] == "データファイルがオープン出来ません！";
    EXPECT_TRUE(in_events);
    EXPECT_THAT(eventsOf(run, "line"), IsEmpty());
}

} // namespace
} // namespace tavy::test

namespace tavy::test {
namespace {

TEST(PlayText, traceOutput_addsTheOutputOperationsOnlyWhenAsked) {
    const std::vector<std::string> args{"play", "--text", "E", "--set", "SndSel=3"};
    auto traced_args = args;
    traced_args.push_back("--trace-output");
    const CliRun plain = runTavyCli(args);
    const CliRun traced = runTavyCli(traced_args);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(traced.status, 0) << traced.err;
    EXPECT_THAT(eventsOf(plain, "out"), ::testing::IsEmpty());
    const auto outs = eventsOf(traced, "out");
    ASSERT_FALSE(outs.empty());
    // The dot's buffer is played on the tick that switches the tone on.
    bool at_tone_on = false;
    for (const auto& event : outs)
        at_tone_on |= event["t"] == 600;
    EXPECT_TRUE(at_tone_on);
    EXPECT_EQ(toneTimeline(plain), toneTimeline(traced));
}

} // namespace
} // namespace tavy::test
