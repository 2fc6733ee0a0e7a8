// The copy box: the keys typed there stay there while a practice runs (Esc still stops), the copy
// scored against what was sent with the errors marked, the record in the history, and the next
// lesson offered at 90 %. With the setting off the window is as it always was.

#include "modal_answers_support.h"
#include "ui_app_support.h"

#include "history/history_statistics.h"
#include "history/history_store.h"
#include "settings/settings_model.h"
#include "ui/copy_box.h"
#include "ui/gui_practice_host.h"
#include "ui/radio_group.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodQueryEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

#include <cstdlib>

namespace tavy::test {
namespace {

class CopyBoxTest : public UiFixture {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        UiFixture::SetUp();
        control<QSpinBox>("ToneSpdExe")->setValue(500); // characters come quickly
        control<RadioGroup>("RMode")->setItemIndex(1);  // random groups
    }
    void TearDown() override {
        UiFixture::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    void switchOn() {
        Env->model().setValue(SettingId::CopyBox, 1);
        Main->showExtensions();
    }
    QPlainTextEdit* editor() { return control<QPlainTextEdit>("CopyBox"); }
    QString result() { return control<QTextBrowser>("CopyResult")->toHtml(); }
    QString resultText() { return control<QTextBrowser>("CopyResult")->toPlainText(); }
    // Starts random groups and stops them with Esc once `chars` characters were sent.
    void practiseUntil(std::size_t chars) {
        Main->StartBtnClick(false);
        ASSERT_TRUE(Main->practiceRunning());
        ASSERT_TRUE(QTest::qWaitFor(
            [this, chars] { return Main->copyBox()->sentText().size() >= chars; }, 10000));
        QTest::keyClick(editor(), Qt::Key_Escape);
        ASSERT_TRUE(waitForThreadDone());
    }
    bool imEnabled(QWidget* widget) {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(widget, &query);
        return query.value(Qt::ImEnabled).toBool();
    }
    QString historyPath() const { return HistoryStore::defaultPath(); }
    HistoryStatistics history() {
        HistoryStatistics statistics;
        HistoryStore store(historyPath());
        EXPECT_EQ(loadStatistics(store.database(), statistics), std::nullopt);
        return statistics;
    }

    TempDir data;
};

TEST_F(CopyBoxTest, off_byDefault_nothingShownOrStored) {
    EXPECT_FALSE(editor()->isVisibleTo(Main.get()));
    Main->StartBtnClick(false);
    QTest::qWait(200);
    Main->StopBtnClick();
    ASSERT_TRUE(waitForThreadDone());
    Main->releasePractice();
    EXPECT_FALSE(QFile::exists(historyPath()));
}

TEST_F(CopyBoxTest, typedKeysStay_withTheInputMethod_escStillStops) {
    switchOn();
    ASSERT_TRUE(editor()->isVisibleTo(Main.get()));
    Main->StartBtnClick(false);
    ASSERT_TRUE(Main->practiceRunning());
    EXPECT_EQ(Main->focusWidget(), editor()); // ready to type at once

    QTest::keyClicks(editor(), "hr hr");
    QTest::keyClick(editor(), Qt::Key_Return); // a new line, not a key of the practice
    QTest::keyClicks(editor(), "km");
    EXPECT_EQ(editor()->toPlainText(), "hr hr\nkm");
    EXPECT_TRUE(Main->practiceRunning());
    EXPECT_TRUE(imEnabled(editor()));
    EXPECT_FALSE(imEnabled(control<QPlainTextEdit>("Memo")));

    QTest::keyClick(editor(), Qt::Key_Escape);
    ASSERT_TRUE(waitForThreadDone());
    // Copied during the practice: scored at its end.
    EXPECT_TRUE(resultText().contains(QStringLiteral("正確さ"))) << resultText().toStdString();
    EXPECT_FALSE(control<QPushButton>("CopyCheckBtn")->isEnabled());

    // Idle, Enter in the box is a new line, not Start.
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_FALSE(Main->practiceRunning());
}

TEST_F(CopyBoxTest, copyAfterTheEnd_scoredOnTheButton_errorsMarked_recordInTheHistory) {
    switchOn();
    practiseUntil(14); // "HR HR [BT] " and a few of the groups
    auto* check = control<QPushButton>("CopyCheckBtn");
    ASSERT_TRUE(check->isEnabled()); // nothing copied yet: waits for the button

    const QString sent = QString::fromStdString(Main->copyBox()->sentText());
    ASSERT_TRUE(sent.startsWith(QStringLiteral("HR HR [BT] "))) << sent.toStdString();
    // One character mistaken; the rest in lower case, which counts as right.
    QString copy = sent.toLower();
    copy[0] = QLatin1Char('x');
    QTest::keyClicks(editor(), copy);
    check->click();
    EXPECT_FALSE(check->isEnabled()); // scored once

    EXPECT_TRUE(resultText().contains(QStringLiteral("正確さ"))) << resultText().toStdString();
    EXPECT_TRUE(resultText().contains(QStringLiteral("誤り 1"))) << resultText().toStdString();
    EXPECT_TRUE(result().contains(QStringLiteral("underline")));
    EXPECT_TRUE(resultText().contains(QStringLiteral("毎分")));

    Main->releasePractice(); // the window closes: the record is written first
    const HistoryStatistics statistics = history();
    ASSERT_EQ(statistics.days.size(), 1u);
    EXPECT_EQ(statistics.days[0].practices, 1);
    EXPECT_EQ(statistics.days[0].matches, statistics.days[0].columns - 1);
    ASSERT_FALSE(statistics.confusions.empty());
    EXPECT_EQ(statistics.confusions[0].sent, QStringLiteral("H"));
    EXPECT_EQ(statistics.confusions[0].copied, QStringLiteral("X"));
}

TEST_F(CopyBoxTest, lesson_drawsItsCharacters_andAt90PercentOffersTheNext) {
    switchOn();
    Env->model().setValue(SettingId::Lesson, 1); // K and M
    practiseUntil(30);
    const std::string sent = Main->copyBox()->sentText();
    const std::string groups = sent.substr(11); // after "HR HR [BT] "
    EXPECT_EQ(groups.find_first_not_of("KM \n[AR]"), std::string::npos) << sent;

    ModalAnswers answers; // the question answered yes
    QTest::keyClicks(editor(), QString::fromStdString(sent));
    control<QPushButton>("CopyCheckBtn")->click();
    ASSERT_EQ(answers.shown.size(), 1);
    EXPECT_TRUE(answers.shown[0].contains(QStringLiteral("レッスン 2")))
        << answers.shown[0].toStdString();
    EXPECT_EQ(Env->model().value(SettingId::Lesson), 2);
    QFile stored(config.path().c_str() + QStringLiteral("/TESSIL/TAVY.conf"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("Lesson=2"));
}

TEST_F(CopyBoxTest, lesson_below90Percent_asksNothing) {
    switchOn();
    Env->model().setValue(SettingId::Lesson, 1);
    practiseUntil(20);
    ModalAnswers answers;
    QTest::keyClicks(editor(), QStringLiteral("HR HR [BT] "));
    control<QPushButton>("CopyCheckBtn")->click();
    QTest::qWait(100);
    EXPECT_TRUE(answers.shown.isEmpty());
    EXPECT_EQ(Env->model().value(SettingId::Lesson), 1);
}

} // namespace
} // namespace tavy::test
