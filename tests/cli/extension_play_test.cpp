// The extensions seen from tavy-cli: at their defaults every run gives the events and the WAV bytes
// the program gave before they existed; each one switched on changes what it should and nothing
// else.

#include "cli_run_support.h"

#include "engine/dot_history.h"
#include "practice/random_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavy::test {
namespace {

// FNV-1a over a file's bytes: a fingerprint to compare with the program's output of before.
std::uint64_t fingerprint(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        hash ^= static_cast<unsigned char>(*it);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

struct Outputs {
    std::uint64_t wav;
    std::uint64_t events;
};

// Three runs on the WAVE output: receive practice with a sine at 100 cpm, with a square at 300 cpm
// in Wabun, and send practice on a scripted straight key (the looping tone of a held key).
struct Scenario {
    const char* name;
    std::vector<std::string> args;
    Outputs before; // the fingerprints of the program without the extensions
};

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> kScenarios = {
        {"sine",
         {"play", "--text", "PARIS 73", "--set", "SndSel=3", "--speed", "100"},
         {0x2d9c3af8967aa671ull, 0xe7d338efa5195ef3ull}},
        {"square",
         {"play", "--text", "CQ ﾎﾚ", "--set", "SndSel=3", "--set", "DSndWave=1", "--speed", "300"},
         {0xb9828969b73bd5f7ull, 0x823069e11add50b5ull}},
        {"send",
         {"decode", "--keys", "KEYS", "--set", "SndSel=3", "--tail", "500"},
         {0x2b29950ae2749e4full, 0x786487cce4037969ull}},
    };
    return kScenarios;
}

Outputs run(const Scenario& scenario, const std::vector<std::string>& extra) {
    TempDir dir;
    const auto keys = dir.write("keys.txt", "0 1\n130 0\n250 2\n400 0\n1000 1\n1003.5 0\n");
    std::vector<std::string> args = scenario.args;
    for (std::string& arg : args)
        if (arg == "KEYS") arg = keys.string();
    const auto wav = dir.path() / "out.wav";
    const auto events = dir.path() / "events.jsonl";
    args.insert(args.end(), {"--wav", wav.string(), "--events", events.string()});
    args.insert(args.end(), extra.begin(), extra.end());
    // Each run starts as a fresh program does: the straight-key decoder's dot history lives as
    // long as the process.
    programDotHistory().reset();
    const CliRun result = runTavyCli(args, {.config = std::nullopt, .timelineToOut = false});
    EXPECT_EQ(result.status, 0) << result.err;
    return {fingerprint(wav), fingerprint(events)};
}

// The settings of every extension at their defaults, given explicitly.
const std::vector<std::string> kDefaults = {
    "--set", "ToneEdge=0",   "--set", "EffSpd=0",    "--set", "SpacingMode=0",
    "--set", "NoiseMode=0",  "--set", "NoiseSnr=10", "--set", "QsbDepth=0",
    "--set", "QsbPeriod=10", "--set", "QrmLevel=0",  "--set", "QrmOffset=300",
    "--set", "QrmSpeed=100", "--set", "DriftHz=0",   "--set", "DriftPeriod=60",
    "--set", "CopyBox=0",    "--set", "Lesson=0",    "--set", "LessonOrder=0"};

TEST(ExtensionDefaults, giveTheSameEventsAndWavBytesAsBefore) {
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        for (const auto& extra : {std::vector<std::string>{}, kDefaults}) {
            const Outputs outputs = run(scenario, extra);
            EXPECT_EQ(outputs.wav, scenario.before.wav);
            EXPECT_EQ(outputs.events, scenario.before.events);
        }
    }
}

TEST(ExtensionToneEdge, shapesTheSound_butNotOneEvent) {
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        const Outputs outputs = run(scenario, {"--set", "ToneEdge=50"});
        EXPECT_NE(outputs.wav, scenario.before.wav);
        EXPECT_EQ(outputs.events, scenario.before.events);
    }
}

TEST(ExtensionBand, eachCondition_reachesReceivePractice_neverTheSideTone_andRepeatsWithTheSeed) {
    const std::vector<std::vector<std::string>> conditions = {
        {"--set", "NoiseMode=2", "--set", "NoiseSnr=6", "--set", "QsbDepth=12"},
        {"--set", "QrmLevel=3", "--set", "QrmSpeed=500", "--set", "QrmOffset=-200"},
        {"--set", "DriftHz=30", "--set", "DriftPeriod=5"},
    };
    for (std::vector<std::string> band : conditions) {
        SCOPED_TRACE(band[1]);
        band.insert(band.end(), {"--seed", "7"});
        // The generator is seeded once per process: each run here starts from the seed as a new
        // process would.
        const auto seeded = [&](const Scenario& scenario) {
            sharedRandom().setFixedSeed(7);
            sharedRandom().SeedFromClock();
            return run(scenario, band);
        };
        for (const Scenario& scenario : scenarios()) {
            SCOPED_TRACE(scenario.name);
            const Outputs outputs = seeded(scenario);
            EXPECT_EQ(outputs.events, scenario.before.events);
            if (scenario.args[0] == "decode") {
                EXPECT_EQ(outputs.wav, scenario.before.wav);
            } else {
                EXPECT_NE(outputs.wav, scenario.before.wav);
                EXPECT_EQ(seeded(scenario).wav, outputs.wav); // the same seed, the same band
            }
        }
    }
}

TEST(ExtensionBand, onTheBuiltInSynthesizer_changesTheSound_notOneEvent) {
    if (!std::filesystem::exists("/usr/share/sounds/sf2/TimGM6mb.sf2") &&
        !std::filesystem::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2"))
        GTEST_SKIP() << "no General MIDI SoundFont";
    const Scenario midi{
        "midi", {"play", "--text", "CQ DE JA1ABC", "--set", "SndSel=2", "--set", "MidiDev=0"}, {}};
    const auto seeded = [&](const std::vector<std::string>& band) {
        sharedRandom().setFixedSeed(7);
        sharedRandom().SeedFromClock();
        return run(midi, band);
    };
    const Outputs plain = seeded({"--seed", "7"});
    const std::vector<std::string> band = {"--set", "NoiseMode=1", "--set",  "QrmLevel=6",
                                           "--set", "DriftHz=20",  "--seed", "7"};
    const Outputs outputs = seeded(band);
    EXPECT_EQ(outputs.events, plain.events);
    EXPECT_NE(outputs.wav, plain.wav);
}

// Stretched spacing on the virtual clock: every gap between two tones is an element gap of the
// character speed, or a letter or word gap of the formula; every tone switches on the first ms at
// or after its exact time; the characters themselves keep the character speed.
struct SpacingCase {
    const char* name;
    int character_cpm;
    int effective_cpm;
    int mode; // 0 Farnsworth, 1 Wordsworth
    int jmode;
    const char* text;
    int letter_gaps;
    int word_gaps;
};

class ExtensionSpacing : public testing::TestWithParam<SpacingCase> {};

TEST_P(ExtensionSpacing, gapsFollowTheFormula_andElementsTheCharacterSpeed) {
    const SpacingCase& c = GetParam();
    const CliRun result = runTavyCli(
        {"play", "--text", c.text, "--speed", std::to_string(c.character_cpm), "--set",
         "EffSpd=" + std::to_string(c.effective_cpm), "--set",
         "SpacingMode=" + std::to_string(c.mode), "--set", "JMode=" + std::to_string(c.jmode)});
    ASSERT_EQ(result.status, 0) << result.err;
    const int uc = 6000 / c.character_cpm;
    const double us = 6000.0 / c.effective_cpm;
    const double tf = (50 * us - 31 * uc) / 19;
    const double letter = c.mode == 0 ? 3 * tf : 3.0 * uc;
    const double word = c.mode == 0 ? 7 * tf : 50 * us - 43 * uc;

    const auto tones = eventsOf(result, "tone");
    ASSERT_GE(tones.size(), 4u);
    // Follow the exact schedule from the first tone: every switch lies on the first ms at or
    // after its exact time, so no rounding adds up.
    const auto at = [&](std::size_t i) { return tones[i]["t"].get<long>(); };
    const auto firstMsOf = [](double exact_ms) {
        return static_cast<long>(std::ceil(exact_ms - 1e-6));
    };
    double exact = static_cast<double>(at(0));
    int letters = 0;
    int words = 0;
    for (std::size_t i = 0; i + 1 < tones.size(); i += 2) {
        ASSERT_TRUE(tones[i]["on"].get<bool>());
        EXPECT_EQ(at(i), firstMsOf(exact)) << "tone " << i / 2;
        exact += tones[i]["kind"].get<int>() == 1 ? uc : 3 * uc;
        EXPECT_EQ(at(i + 1), firstMsOf(exact)) << "tone " << i / 2;
        if (i + 2 >= tones.size()) break;
        const long gap = at(i + 2) - at(i + 1);
        if (gap == uc) {
            exact += uc;
        } else if (std::abs(gap - letter) < 1.0) {
            exact += letter;
            ++letters;
        } else if (std::abs(gap - word) < 1.0) {
            exact += word;
            ++words;
        } else {
            ADD_FAILURE() << "gap of " << gap << " ms at " << at(i + 1) << " (letter " << letter
                          << ", word " << word << ")";
            exact += static_cast<double>(gap);
        }
    }
    EXPECT_EQ(letters, c.letter_gaps);
    EXPECT_EQ(words, c.word_gaps);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ExtensionSpacing,
                         testing::Values(
                             // 18 wpm characters at 5 wpm, 25 wpm at 15 wpm, 25 wpm at 18 wpm.
                             SpacingCase{"Farnsworth5", 90, 25, 0, 0, "PARIS PARIS ", 8, 1},
                             SpacingCase{"Farnsworth15", 125, 75, 0, 0, "PARIS PARIS ", 8, 1},
                             SpacingCase{"Farnsworth18of25", 125, 90, 0, 0, "CQ DE JA1 ", 4, 2},
                             SpacingCase{"Wordsworth18of25", 125, 90, 1, 0, "PARIS PARIS ", 8, 1},
                             SpacingCase{"WabunFarnsworth", 125, 75, 0, 1, "ｲﾛﾊ ﾆﾎ ", 3, 1}),
                         [](const testing::TestParamInfo<SpacingCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(ExtensionSpacingWord, aStandardWordTakesTheEffectiveSpeedsTime) {
    // PARIS at 90 cpm with 25 cpm spacing: 50 units of 240 ms from one P to the next.
    const CliRun result =
        runTavyCli({"play", "--text", "PARIS PARIS ", "--speed", "90", "--set", "EffSpd=25"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto tones = eventsOf(result, "tone");
    ASSERT_EQ(tones.size(), 2u * 2 * 14); // 14 elements a word
    EXPECT_EQ(tones[28]["t"].get<long>() - tones[0]["t"].get<long>(), 12000);
}

// A lesson through --set: the random groups take the lesson's characters only, in the alphabet
// at the start (tavy-cli keeps no history: the characters come alike); the default is no lesson.
TEST(ExtensionLesson, randomGroupsDrawOnlyTheLessonsCharacters) {
    struct Row {
        std::vector<std::string> set;
        std::string allowed; // what the groups may hold besides spaces
    };
    const Row rows[] = {
        {{"--set", "Lesson=2"}, "KMU"},
        {{"--set", "Lesson=1", "--set", "JMode=1"}, "\xB2\xDD"}, // ｲﾝ
        {{"--set", "Lesson=3", "--set", "LessonOrder=1", "--set", "LessonChars=ｱいウe"},
         "\xB1\xB2\xB3"
         "E"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args{"play",    "--mode", "1",      "--set", "RndTime=1",
                                      "--speed", "500",    "--seed", "5"};
        args.insert(args.end(), row.set.begin(), row.set.end());
        const CliRun result = runTavyCli(args);
        ASSERT_EQ(result.status, 0) << result.err;
        std::string shown;
        for (const auto& event : eventsOf(result, "show"))
            shown += static_cast<char>(event["w"].get<unsigned>() & 0xFF);
        // Between the preamble's prosign and the ending's.
        const std::size_t from = shown.find(']') + 1;
        const std::size_t to = shown.rfind('[');
        ASSERT_LT(from, to) << shown;
        const std::string groups = shown.substr(from, to - from);
        EXPECT_GT(groups.size(), 100u);
        // Spaces, line breaks and the alphabet marks aside.
        EXPECT_EQ(groups.find_first_not_of(row.allowed + " \n^\\"), std::string::npos) << groups;
        for (char c : row.allowed)
            EXPECT_NE(groups.find(c), std::string::npos) << int(c & 0xFF) << " " << groups;
    }
}

} // namespace
} // namespace tavy::test
