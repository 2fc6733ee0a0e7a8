// The decoder that learns the hand, from scripted keys with known timings: what it reads at
// several speeds and fists, when it posts, how it mends a doubtful character, and the timing
// figures it gives of the sending.

#include "keyed_hand_support.h"
#include "training/adaptive_decoder.h"
#include "training/sending_timing_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavy {
namespace {

using test::Hand;

class Recorder final : public AdaptiveDecoderSink {
public:
    void postShow(std::uint32_t w, TimeNs t) noexcept override {
        text += static_cast<char>(w);
        show_times.push_back(t);
    }
    void elementMeasured(const MeasuredElement& element) noexcept override {
        elements.push_back(element);
        timing.add(element);
    }

    std::string text;
    std::vector<TimeNs> show_times;
    std::vector<MeasuredElement> elements;
    SendingTimingTally timing;
};

// Decodes the keyed text; the session ends 10 s after the last edge.
void decode(const std::vector<test::Edge>& edges, Recorder& recorder,
            AdaptiveDecoderConfig config = {}) {
    AdaptiveDecoder decoder(config, recorder);
    for (const test::Edge& e : edges) {
        if (e.down)
            decoder.keyDown(e.t);
        else
            decoder.keyUp(e.t);
    }
    decoder.finish(edges.back().t + 10'000 * kNsPerMs);
}

constexpr const char* kText = "CQ CQ DE JA1ZLO [BT] UR 599 5NN TU VA 73 PARIS QUICK BROWN FOX";

struct HandCase {
    const char* name;
    Hand hand;
};

class Hands : public ::testing::TestWithParam<HandCase> {};

// The decoder starts from a guess of 100 cpm: a hand far from it may cost the first words, which
// are the tune-up "VVV VVV", as on the air.
TEST_P(Hands, readsTheTextAsKeyed_afterTheTuneUp) {
    Recorder recorder;
    decode(test::keyText(std::string("VVV VVV ") + kText, GetParam().hand), recorder);
    const std::string expected = std::string(kText) + " ";
    ASSERT_GE(recorder.text.size(), expected.size());
    EXPECT_EQ(recorder.text.substr(recorder.text.size() - expected.size()), expected);
    EXPECT_LE(recorder.text.size(), expected.size() + 16) << recorder.text;
}

INSTANTIATE_TEST_SUITE_P(
    Fists, Hands,
    ::testing::Values(HandCase{"textbook100cpm", Hand{}},
                      HandCase{"fast200cpm", Hand{.unit_ms = 30}},
                      HandCase{"slow50cpm", Hand{.unit_ms = 120}},
                      HandCase{"verySlow25cpm", Hand{.unit_ms = 240}},
                      HandCase{"heavy", Hand{.dot = 1.4, .dash = 3.4, .element_gap = 0.6}},
                      HandCase{"light", Hand{.dot = 0.7, .dash = 2.6, .element_gap = 1.3}},
                      HandCase{"longDashes", Hand{.dash = 4.2}},
                      HandCase{"farnsworth", Hand{.letter_gap = 7, .word_gap = 16}},
                      HandCase{"crampedLetters", Hand{.letter_gap = 2.4, .word_gap = 5.5}},
                      HandCase{"jitter20percent", Hand{.jitter = 0.2, .seed = 11}},
                      HandCase{"jitter20percentSlow",
                               Hand{.unit_ms = 100, .jitter = 0.2, .seed = 12}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(AdaptiveDecoder, followsASpeedChangeWithinAFewCharacters) {
    Recorder recorder;
    auto edges = test::keyText("PARIS PARIS PARIS", Hand{.unit_ms = 50});
    const auto slower = test::keyText("PARIS PARIS PARIS", Hand{.unit_ms = 90});
    const TimeNs shift = edges.back().t + 2 * kNsPerMs * 7 * 50 - slower.front().t;
    for (const test::Edge& e : slower)
        edges.push_back({e.t + shift, e.down});
    decode(edges, recorder);
    EXPECT_EQ(recorder.text.substr(recorder.text.size() - 12), "PARIS PARIS ");
}

TEST(AdaptiveDecoder, postsTheCharacterAtTheLetterBoundary_andTheSpaceAtTheWordBoundary) {
    // Textbook timing at 60 ms: the boundaries are 2 and 5 units after the last key-up.
    Recorder recorder;
    const auto edges = test::keyText("PARIS PARIS E", Hand{});
    decode(edges, recorder);
    ASSERT_EQ(recorder.text, "PARIS PARIS E ");
    const TimeNs last_up = edges.back().t;
    const std::size_t n = recorder.show_times.size();
    EXPECT_NEAR(static_cast<double>(recorder.show_times[n - 2] - last_up) / kNsPerMs, 120, 1);
    EXPECT_NEAR(static_cast<double>(recorder.show_times[n - 1] - last_up) / kNsPerMs, 300, 1);
}

TEST(AdaptiveDecoder, mendsACharacterWithNoCode_byItsMostDoubtfulDecision) {
    // After a steady start, "5" with its third dot held 2.1 units (a dash: "..-..", no code),
    // and "QQ" with a letter gap of 1.9 units (one run of 8 elements, no code).
    const Hand hand;
    auto edges = test::keyText("PARIS PARIS ", hand);
    const auto append = [&](std::vector<test::Edge> more) {
        const TimeNs shift = edges.back().t + 7 * 60 * kNsPerMs - more.front().t;
        for (const test::Edge& e : more)
            edges.push_back({e.t + shift, e.down});
    };
    auto five = test::keyText("5", hand);
    for (std::size_t i = 5; i < five.size(); ++i)
        five[i].t += 66 * kNsPerMs; // 3rd dot: 126 ms
    append(five);
    auto qq = test::keyText("QQ", hand);
    for (std::size_t i = 8; i < qq.size(); ++i)
        qq[i].t -= 66 * kNsPerMs; // letter gap: 114 ms
    append(qq);
    Recorder recorder;
    decode(edges, recorder);
    EXPECT_EQ(recorder.text, "PARIS PARIS 5 QQ ");
}

TEST(AdaptiveDecoder, pauseEndsTheWord_butIsNeitherLearntNorMeasured) {
    auto edges = test::keyText("TEST", Hand{});
    const auto more = test::keyText("TEST", Hand{});
    const TimeNs shift = edges.back().t + 30'000 * kNsPerMs - more.front().t;
    for (const test::Edge& e : more)
        edges.push_back({e.t + shift, e.down});
    Recorder recorder;
    decode(edges, recorder);
    EXPECT_EQ(recorder.text, "TEST TEST ");
    for (const MeasuredElement& e : recorder.elements)
        EXPECT_LT(e.ms, 1000) << e.units;
}

TEST(AdaptiveDecoder, prosignIsPostedInBrackets_inTheWabunTableToo) {
    Recorder latin;
    decode(test::keyText("[AR]", Hand{}), latin);
    EXPECT_EQ(latin.text, "[AR] ");
    // -..--- is ﾎﾚ in both tables; "-." is ﾀ in Wabun.
    Recorder wabun;
    decode(test::keyText("[BT] N", Hand{}), wabun, {.wabun = true});
    EXPECT_EQ(wabun.text, std::string("\xD2 \xC0 ")); // ﾒ (-...-) and ﾀ
}

TEST(SendingTimingTally, measuresEveryElementInTheLearntUnit) {
    Recorder recorder;
    decode(test::keyText("A", Hand{}), recorder);
    ASSERT_EQ(recorder.elements.size(), 3u);
    EXPECT_EQ(recorder.elements[0].kind, KeyedElement::Dot);
    EXPECT_EQ(recorder.elements[1].kind, KeyedElement::ElementGap);
    EXPECT_EQ(recorder.elements[2].kind, KeyedElement::Dash);
    EXPECT_NEAR(recorder.elements[2].ms, 180, 0.01);
    EXPECT_NEAR(recorder.elements[2].units, 3.0, 0.01);
}

TEST(SendingTimingTally, summaryShowsAHeavyHandsRatioWeightAndSpacing) {
    // Dots 1.3, dashes 3.9, element gaps 0.7: the unit is (1.3 + 0.7) / 2 = 1, the dash/dot
    // ratio 3 and the weight 65 %; letter gaps scatter, word gaps do not.
    Hand hand{.dot = 1.3, .dash = 3.9, .element_gap = 0.7};
    Recorder steady;
    decode(test::keyText("PARIS PARIS PARIS PARIS PARIS PARIS", hand), steady);
    const SendingTimingSummary s = steady.timing.summary(60);
    EXPECT_EQ(steady.text, "PARIS PARIS PARIS PARIS PARIS PARIS ");
    EXPECT_EQ(s.of(KeyedElement::Dot).count, 6 * 10);
    EXPECT_EQ(s.of(KeyedElement::Dash).count, 6 * 4);
    EXPECT_EQ(s.of(KeyedElement::LetterGap).count, 6 * 4);
    EXPECT_EQ(s.of(KeyedElement::WordGap).count, 5);
    EXPECT_NEAR(s.of(KeyedElement::Dot).mean_units, 1.3, 0.05);
    EXPECT_NEAR(s.of(KeyedElement::ElementGap).mean_units, 0.7, 0.05);
    EXPECT_NEAR(s.of(KeyedElement::WordGap).mean_units, 7.0, 0.25);
    EXPECT_NEAR(s.dash_dot_ratio, 3.0, 0.01);
    EXPECT_NEAR(s.weight_percent, 65.0, 1.0);

    hand.jitter = 0.15;
    Recorder scattered;
    decode(test::keyText("PARIS PARIS PARIS PARIS PARIS PARIS", hand), scattered);
    const SendingTimingSummary j = scattered.timing.summary(60);
    EXPECT_LT(s.of(KeyedElement::LetterGap).sd_units, 0.01);
    EXPECT_NEAR(j.of(KeyedElement::LetterGap).sd_units, 0.15, 0.07);
}

} // namespace
} // namespace tavy
