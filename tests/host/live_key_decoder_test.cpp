// The live adaptive decoder of send practice between the stream's timer and the practice channel:
// what it takes from the stream's timer (never allocating there), what of the built-in decoder's
// posts it lets through, and edges handed over a little after they happened.

#include "host/live_key_decoder.h"

#include "common/failing_allocation_support.h"
#include "engine/key_source.h"
#include "host/event_writer.h"
#include "host/practice_channel.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavy {
namespace {

constexpr TimeNs kMs = kNsPerMs;

class RecordingView final : public PracticeView {
public:
    void WMShowChar(std::uint32_t w) override { shown += static_cast<char>(w); }
    void addMemoLine(std::string_view) override {}
    void setStatusPanel(int, std::string_view) override {}
    void showMessage(std::string_view, std::string_view) override {}
    void elementMeasured(const MeasuredElement& element) override { elements.push_back(element); }

    std::string shown;
    std::vector<MeasuredElement> elements;
};

// The test's thread plays every part: it moves the virtual clock (the live decoder's timer runs
// on it), hands edges over as the stream's timer would, and applies the channel.
class LiveKeyDecoderTest : public ::testing::Test {
protected:
    LiveKeyDecoderTest() { live.start(LiveDecoderSettings{}, 0); } // 60 ms a unit, Latin

    // The key moved at `t`; the stream's timer hands it over `late` later.
    void edge(TimeNs t, int contacts, TimeNs late = 0) {
        moveTo(t + late);
        live.keyEdge({t, contacts});
    }
    void moveTo(TimeNs t) {
        clock.advanceTo(t);
        channel.applyReady();
    }
    // Dots and dashes of one letter from `t`, 60 ms a unit, each edge handed over `late` later;
    // the time after its last mark.
    TimeNs letter(TimeNs t, const std::string& code, TimeNs late = 0, TimeNs gap = 60 * kMs) {
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (i > 0) t += gap;
            edge(t, KEY_DOT, late);
            t += (code[i] == '.' ? 60 : 180) * kMs;
            edge(t, 0, late);
        }
        return t;
    }

    VirtualClock clock;
    std::ostringstream timeline;
    EventWriter events{&timeline, false};
    RecordingView view;
    PracticeChannel channel{clock, events, view, false, Handoff::Spin};
    LiveKeyDecoder live{clock, channel};
};

TEST_F(LiveKeyDecoderTest, theStreamsSide_neverAllocates) {
    TimeNs t = 1000 * kMs;
    {
        test::FailLargeAllocations no_memory(1);
        for (int i = 0; i < 200; ++i) {
            live.keyEdge({t, KEY_DOT});
            live.postShowChar('E', t);
            t += 60 * kMs;
            live.keyEdge({t, 0});
            live.postShowChar(showchar::kWabunNow, t);
            t += 60 * kMs;
        }
    }
    EXPECT_EQ(live.droppedEdges(), 0u);
}

// An edge stamped before the moment the stream's timer hands it over is read at its own time:
// a gap of 115 ms (under the letter gap's threshold of 2 units, 120 ms) handed over 9 ms late,
// after the decoder's timer has passed that threshold, still
// joins two dots into one letter.
TEST_F(LiveKeyDecoderTest, edgesHandedOverLate_areReadAtTheirOwnTime) {
    letter(1000 * kMs, "..", 9 * kMs, 115 * kMs);
    moveTo(3000 * kMs);
    EXPECT_EQ(view.shown, "I ");
}

TEST_F(LiveKeyDecoderTest, ofTheBuiltInDecodersPosts_onlyTheAlphabetKeysPass) {
    // The built-in decoder's own reading, and its automatic switch right behind a character.
    live.postShowChar('X', 500 * kMs);
    live.postShowChar(showchar::kWabunNow, 500 * kMs);
    live.postShowChar(showchar::kSpace, 520 * kMs);
    live.postShowChar(showchar::kNewLine, 530 * kMs);
    TimeNs t = letter(1000 * kMs, ".-"); // A in Latin
    // The Wabun key in the letter gap: shown in its place, and the next letter is read in Wabun.
    live.postShowChar(showchar::kWabunNow, t + 200 * kMs);
    t = letter(t + 250 * kMs, ".-"); // イ in Wabun
    moveTo(t + 2000 * kMs);
    const std::string wabun_i = "\xB2"; // ｲ, code page 932
    EXPECT_EQ(view.shown, "A\\" + wabun_i + " ");

    const SendingTimingSummary summary = live.finish(clock.now());
    EXPECT_EQ(summary.of(KeyedElement::Dot).count, 2);
    EXPECT_EQ(summary.of(KeyedElement::Dash).count, 2);
    EXPECT_FALSE(live.running());
    EXPECT_EQ(view.elements.size(), 4u + 2u + 1u); // marks, element gaps, the letter gap
}

} // namespace
} // namespace tavy
