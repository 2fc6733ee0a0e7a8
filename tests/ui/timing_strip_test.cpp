// The timing strip under the memo: hidden until the adaptive decoder measures an element, the
// latest elements and the running figures while keying, the summary at the practice's end and a
// fresh strip for the next practice; and the practice's record in the history.

#include "history/history_store.h"
#include "ui/practice_history.h"
#include "ui/timing_strip.h"
#include "ui_app_support.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <cstdlib>

namespace tavy {
namespace {

using test::UiFixture;

constexpr TimeNs kMs = kNsPerMs;

// An even hand at 60 ms a unit, except for dashes of 4 units and element gaps of 2/3 unit.
std::vector<MeasuredElement> letterA(TimeNs t) {
    // Each entry gives the kind, the end time, the length in ms and the length in units. The ends
    // add up the lengths: 60, then 60 + 40 = 100, 100 + 240 = 340 and 340 + 180 = 520 ms after t.
    // In units of 60 ms the dash is 240 / 60 = 4 and the letter gap 180 / 60 = 3.
    return {{KeyedElement::Dot, t + 60 * kMs, 60, 1.0},
            {KeyedElement::ElementGap, t + 100 * kMs, 40, 40.0 / 60},
            {KeyedElement::Dash, t + 340 * kMs, 240, 4.0},
            {KeyedElement::LetterGap, t + 520 * kMs, 180, 3.0}};
}

class TimingStripWindow : public UiFixture {
protected:
    // The data folder is redirected before the base class builds the windows, so that whatever
    // they store goes to this test's temporary folder and not to the user's history.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        UiFixture::SetUp();
        Main->show();
        strip = control<TimingStrip>("TimingStrip");
    }

    test::TempDir data;
    // Owned by the main window and valid only until the base TearDown() destroys it.
    TimingStrip* strip = nullptr;
};

TEST_F(TimingStripWindow, hiddenUntilTheDecoderMeasures_thenRunningFiguresAndTheSummary) {
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isHidden());
    EXPECT_EQ(strip->accessibleName(), QStringLiteral("送信タイミング"));

    for (const MeasuredElement& e : letterA(0))
        Main->elementMeasured(e);
    EXPECT_FALSE(strip->isHidden());
    ASSERT_EQ(strip->elements().size(), 4u);
    // The ratio is the 240 ms dash over the 60 ms dot. The weight agrees with the dot's share of
    // dot plus element gap, 60 / (60 + 40) = 60 %.
    EXPECT_TRUE(strip->figuresText().contains(QStringLiteral("長短比 4.00")))
        << strip->figuresText().toStdString();
    EXPECT_TRUE(strip->figuresText().contains(QStringLiteral("ウェイト 60.0%")));
    EXPECT_FALSE(strip->showsSummary());

    SendingTimingSummary summary;
    // These figures differ from the running ones above, so text left over from the keying cannot
    // pass for the summary.
    summary.unit_ms = 50;
    summary.dash_dot_ratio = 3.1;
    summary.weight_percent = 52;
    summary.kinds[static_cast<std::size_t>(KeyedElement::Dot)] = {10, 1.2, 0.1};
    summary.kinds[static_cast<std::size_t>(KeyedElement::LetterGap)] = {4, 2.9, 0.2};
    summary.spacing_spread_units = 0.25;
    Main->sendingTimed(summary);
    EXPECT_TRUE(strip->showsSummary());
    EXPECT_TRUE(strip->figuresText().startsWith(QStringLiteral("送信の評価")));
    EXPECT_TRUE(strip->figuresText().contains(QStringLiteral("間隔のばらつき 0.25")));

    // The next practice starts a fresh strip.
    Main->elementMeasured(letterA(10'000 * kMs).front());
    // One element after a summary is enough to leave it, and the four earlier elements are dropped
    // with it.
    EXPECT_FALSE(strip->showsSummary());
    EXPECT_EQ(strip->elements().size(), 1u);
}

TEST_F(TimingStripWindow, keepsTheLatestElements) {
    // Sends 400 elements, one letter a second. A letter lasts 520 ms, so the letters do not
    // overlap and the end times keep rising.
    for (int i = 0; i < 100; ++i)
        for (const MeasuredElement& e : letterA(i * 1000 * kMs))
            Main->elementMeasured(e);
    ASSERT_EQ(strip->elements().size(), TimingStrip::kShownElements);
    // The oldest elements are the ones dropped: the last one kept is the letter gap of the
    // hundredth letter, ending at 99 000 + 520 ms.
    EXPECT_EQ(strip->elements().back().end, letterA(99'000 * kMs).back().end);
    // Rendering into a pixmap runs the paint code with a full strip.
    strip->grab(); // paints without a fault at any size
}

TEST(SendingPracticeRecord, carriesTheSummaryInTheHistorysUnits) {
    SendingTimingSummary summary;
    summary.unit_ms = 50;
    summary.dash_dot_ratio = 3.2;
    summary.weight_percent = 55;
    summary.spacing_spread_units = 0.3;
    summary.kinds[static_cast<std::size_t>(KeyedElement::Dot)] = {10, 1.2, 0.1};
    summary.kinds[static_cast<std::size_t>(KeyedElement::LetterGap)] = {4, 2.8, 0.2};
    summary.kinds[static_cast<std::size_t>(KeyedElement::WordGap)] = {2, 7.5, 0.4};
    const QDateTime started = QDateTime::currentDateTime();
    const PracticeRecord record = sendingPracticeRecord(summary, 100, started, 65'000);
    EXPECT_EQ(record.mode, 8);
    EXPECT_EQ(record.char_speed_cpm, 100);
    EXPECT_EQ(record.duration_ms, 65'000);
    ASSERT_TRUE(record.timing.has_value());
    EXPECT_DOUBLE_EQ(record.timing->dot_ms, 60.0); // the hand's dot: 1.2 units of 50 ms
    EXPECT_DOUBLE_EQ(record.timing->letter_gap_units, 2.8);
    EXPECT_DOUBLE_EQ(record.timing->word_gap_units, 7.5);
    EXPECT_DOUBLE_EQ(record.timing->spacing_spread_units, 0.3);
    test::TempDir dir;
    HistoryStore store(QString::fromStdString((dir.path() / "h.sqlite").string()));
    // Stored in a real database as well, to show that the history accepts a record with timing but
    // no character results.
    const auto problem = store.append(record);
    // The message is evaluated only when the check fails, and then problem holds a value.
    EXPECT_FALSE(problem.has_value()) << problem->toStdString();
}

TEST_F(TimingStripWindow, theSummaryOfAKeyedPractice_isStoredInTheHistory) {
    SendingTimingSummary summary;
    summary.unit_ms = 60;
    summary.dash_dot_ratio = 3.0;
    summary.kinds[static_cast<std::size_t>(KeyedElement::Dot)] = {5, 1.0, 0.0};
    Main->sendingTimed(summary);
    // The record must have been written before the second store below reads the file.
    ASSERT_TRUE(Main->findChild<PracticeHistory*>()->flush());
    // Resolves inside the temporary folder set in SetUp().
    HistoryStore store(HistoryStore::defaultPath());
    QSqlQuery query(store.database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT mode, dash_dot_ratio FROM practice")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 8);
    EXPECT_DOUBLE_EQ(query.value(1).toDouble(), 3.0);
    // One summary makes exactly one row.
    EXPECT_FALSE(query.next());
}

} // namespace
} // namespace tavy
