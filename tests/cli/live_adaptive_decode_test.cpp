// Send practice decoded live by the decoder that learns the hand (`decode --keys ... --set
// SendDecoder=1`): the practice's own path, through the host, on the virtual clock. It must read
// the same characters and measure the same elements as the decoder run on the script's edges
// directly (`--decoder adaptive --timing`), and leave the built-in decoder's run as it was when
// it is off.

#include "cli_run_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavy::test {
namespace {

using nlohmann::json;

// A key script of `code` (dots, dashes, ' ' between letters, '/' between words) from 1 s, with the
// lengths in ms of a dot, a dash, and the element, letter and word gaps. Each element's length is
// moved by the next of `jitter_ms` in turn (all on the 10 ms grid of today's key sampling, so the
// practice sees the edges at the times the script gives).
std::string keyScript(const std::string& code, int dot, int dash, int element_gap, int letter_gap,
                      int word_gap, const std::vector<int>& jitter_ms = {0}) {
    std::string out;
    int t = 1000;
    std::size_t j = 0;
    const auto jitter = [&] { return jitter_ms[j++ % jitter_ms.size()]; };
    bool first = true;
    int gap = 0;
    for (const char c : code) {
        if (c == ' ') {
            gap = letter_gap;
            continue;
        }
        if (c == '/') {
            gap = word_gap;
            continue;
        }
        if (!first) t += (gap != 0 ? gap : element_gap) + jitter();
        first = false;
        gap = 0;
        out += std::to_string(t) + " 1\n";
        t += (c == '.' ? dot : dash) + jitter();
        out += std::to_string(t) + " 0\n";
    }
    return out;
}

// Element events without their time: the practice writes them when it applies them.
std::vector<json> elementsOf(const CliRun& run) {
    std::vector<json> out;
    for (json e : eventsOf(run, "element")) {
        e.erase("t");
        out.push_back(e);
    }
    return out;
}

const std::string kParisParis = ".--. .- .-. .. .../.--. .- .-. .. ...";

struct Fist {
    const char* name;
    std::string keys;
    std::string text; // what both decoders read
};

TEST(CliLiveAdaptiveDecode, readsAndMeasuresAsTheDecoderOnTheEdges) {
    const std::vector<Fist> fists = {
        {"even", keyScript(kParisParis, 60, 180, 60, 180, 420), "PARIS PARIS "},
        // Long dashes and short spaces: the built-in decoder's 2-dot rule is still met, but the
        // weight and the ratio are far from even.
        {"heavy", keyScript(kParisParis, 80, 280, 40, 160, 400), "PARIS PARIS "},
        // Every element moved by up to a third of a dot.
        {"jittery", keyScript(kParisParis, 60, 180, 60, 180, 420, {20, -10, 0, -20, 10}),
         "PARIS PARIS "},
    };
    for (const Fist& fist : fists) {
        SCOPED_TRACE(fist.name);
        TempDir dir;
        const auto keys = dir.write("keys.txt", fist.keys);
        const CliRun direct = runTavyCli({"decode", "--keys", keys.string(), "--decoder",
                                          "adaptive", "--timing", "--speed", "100"});
        ASSERT_EQ(direct.status, 0) << direct.err;
        const CliRun live =
            runTavyCli({"decode", "--keys", keys.string(), "--set", "SendDecoder=1", "--set",
                        "ToneSpdExe=100", "--set", "SendAutoCR=0", "--tail", "2000"});
        ASSERT_EQ(live.status, 0) << live.err;

        EXPECT_EQ(shownText(direct), fist.text);
        EXPECT_EQ(shownText(live), fist.text);
        EXPECT_EQ(elementsOf(live), elementsOf(direct));
        const auto summary = eventsOf(live, "timing");
        ASSERT_EQ(summary.size(), 1u);
        json live_figures = summary[0];
        json direct_figures = eventsOf(direct, "timing").at(0);
        live_figures.erase("t");
        direct_figures.erase("t");
        EXPECT_EQ(live_figures, direct_figures);
        // The summary comes before the practice's closing line.
        const auto lines = eventsOf(live, "line");
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(summary[0]["t"].get<int>(), lines.back()["t"].get<int>());
    }
}

TEST(CliLiveAdaptiveDecode, heavyFistFigures) {
    TempDir dir;
    const auto keys = dir.write("keys.txt", keyScript(kParisParis, 80, 280, 40, 160, 400));
    const CliRun live = runTavyCli({"decode", "--keys", keys.string(), "--set", "SendDecoder=1",
                                    "--set", "ToneSpdExe=100", "--tail", "2000"});
    ASSERT_EQ(live.status, 0) << live.err;
    const json summary = eventsOf(live, "timing").at(0);
    // The unit is half the dot cycle, (80 + 40) / 2 = 60 ms.
    EXPECT_NEAR(summary["unit_ms"].get<double>(), 60.0, 0.5);
    EXPECT_NEAR(summary["dash_dot_ratio"].get<double>(), 3.5, 0.01);
    EXPECT_NEAR(summary["weight_percent"].get<double>(), 66.7, 0.1);
    EXPECT_NEAR(summary["letter_gap"]["mean_units"].get<double>(), 160.0 / 60, 0.05);
    EXPECT_GT(summary["spacing_spread_units"].get<double>(), 0.3);
}

TEST(CliLiveAdaptiveDecode, lineFeedAfterSilence_asTheBuiltInDecoderDoes) {
    TempDir dir;
    const auto keys = dir.write("keys.txt", keyScript(".--. .- .-. .. ...", 60, 180, 60, 180, 420));
    // SendAutoCR 1: a line feed after 10 dots of silence, once per silence.
    const CliRun live =
        runTavyCli({"decode", "--keys", keys.string(), "--set", "SendDecoder=1", "--set",
                    "ToneSpdExe=100", "--set", "SendAutoCR=1", "--tail", "3000"});
    ASSERT_EQ(live.status, 0) << live.err;
    // The first line feed comes in the silence before the first key-down (600 ms, 10 dots of the
    // set speed), as the built-in decoder's does.
    EXPECT_EQ(shownText(live), "\nPARIS \n");
}

// With the built-in decoder chosen, or where the adaptive one does not apply (the keyer, the code
// display), the run is the built-in decoder's, event for event.
TEST(CliLiveAdaptiveDecode, offOrNotApplicable_leavesTheBuiltInRunAsItWas) {
    TempDir dir;
    const auto keys = dir.write("keys.txt", keyScript(".--. .- .-. .. ...", 60, 180, 60, 180, 420));
    const std::vector<std::vector<std::string>> settings = {
        {},
        {"--set", "DKMode=1"},
        {"--set", "DispMod=2"},
    };
    for (const auto& extra : settings) {
        std::vector<std::string> base{"decode", "--keys", keys.string(), "--tail", "1000"};
        base.insert(base.end(), extra.begin(), extra.end());
        std::vector<std::string> with = base;
        for (const char* s : {"--set", "SendDecoder=1"})
            with.emplace_back(s);
        const CliRun builtin = runTavyCli(base);
        const CliRun chosen = runTavyCli(with);
        ASSERT_EQ(builtin.status, 0) << builtin.err;
        ASSERT_EQ(chosen.status, 0) << chosen.err;
        if (extra.empty()) {
            EXPECT_TRUE(eventsOf(builtin, "element").empty());
            EXPECT_TRUE(eventsOf(builtin, "timing").empty());
            EXPECT_NE(chosen.events, builtin.events);
        } else {
            EXPECT_EQ(chosen.events, builtin.events) << extra[1];
        }
    }
}

} // namespace
} // namespace tavy::test
