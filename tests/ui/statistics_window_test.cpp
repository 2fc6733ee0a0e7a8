// The statistics window on a small history: what each page shows, an empty or unreadable history,
// the CSV export through its dialog, and the main window's menu item.

#include "common/temp_dir_support.h"
#include "history/history_store.h"
#include "modal_answers_support.h"
#include "ui/statistics_window.h"
#include "ui_app_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QBarCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tavy {
namespace {

using K = CharResultKind;

// Joins the sent and copied text from the results. A deletion adds nothing to copy and an
// insertion nothing to sent, so ｲ right, ﾛ missed and an extra T give sent "ｲﾛ" and copy "ｲT". The
// start is 20:00 at a fixed offset of nine hours from UTC, whatever zone the machine is in.
PracticeRecord practice(QDate day, std::vector<CharResult> results, int cpm) {
    PracticeRecord record;
    record.started = QDateTime(day, QTime(20, 0), QTimeZone(9 * 3600));
    record.mode = 1;
    record.char_speed_cpm = cpm;
    for (const CharResult& result : results) {
        record.sent += result.sent;
        record.copy += result.copied;
    }
    // Moved only after the loop above has read the results.
    record.results = std::move(results);
    return record;
}

std::vector<CharResult> repeated(int times, CharResult result) {
    return std::vector<CharResult>(static_cast<std::size_t>(times), result);
}

// GoogleTest builds a new fixture for each test, so each one gets its own temporary folder and
// starts with no history file.
class StatisticsWindowTest : public ::testing::Test {
protected:
    QString historyPath() const {
        return QString::fromStdString((m_dir.path() / "TESSIL" / "TAVY-history.sqlite").string());
    }

    // Day 1: E sent 10 times, copied as I 4 times; A 10 times, all right. Day 2: a Wabun
    // practice with one ﾛ missed and a T copied with nothing sent.
    void writeHistory() {
        // The store is local, so it is destroyed before the caller opens a window on the same
        // file. A failed ASSERT in here leaves only this helper; the calling test carries on.
        HistoryStore store(historyPath());
        auto day1 = repeated(6, {"E", "E", K::Match});
        auto wrong = repeated(4, {"E", "I", K::Substitution});
        auto right = repeated(10, {"A", "A", K::Match});
        day1.insert(day1.end(), wrong.begin(), wrong.end());
        day1.insert(day1.end(), right.begin(), right.end());
        ASSERT_EQ(store.append(practice(QDate(2026, 3, 1), day1, 60)), std::nullopt);
        // Four results fall on day 2 over two practices: ｲ right, ﾛ missed, T extra, and ﾊ right
        // in the second one. Having two practices on one day is what lets the test see daily
        // averaging.
        ASSERT_EQ(store.append(practice(
                      QDate(2026, 3, 2),
                      {{"ｲ", "ｲ", K::Match}, {"ﾛ", {}, K::Deletion}, {{}, "T", K::Insertion}}, 80)),
                  std::nullopt);
        ASSERT_EQ(store.append(practice(QDate(2026, 3, 2), {{"ﾊ", "ﾊ", K::Match}}, 100)),
                  std::nullopt);
    }

    // Uses EXPECT because ASSERT macros can only stand in functions that return void. A wrong name
    // or a wrong widget type is reported with the name asked for.
    template <typename T> T* find(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QStringList headers(QAbstractItemModel* model, Qt::Orientation orientation) {
        QStringList names;
        const int count = orientation == Qt::Horizontal ? model->columnCount() : model->rowCount();
        for (int i = 0; i < count; ++i)
            names << model->headerData(i, orientation).toString();
        return names;
    }

    // Takes the labels from the first bar category axis among the horizontal ones; a chart without
    // such an axis gives an empty list.
    static QStringList categories(QChartView* view) {
        for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal))
            if (auto* names = qobject_cast<QBarCategoryAxis*>(axis)) return names->categories();
        return {};
    }

    test::TempDir m_dir;
};

TEST_F(StatisticsWindowTest, showsEveryPage_fromTheHistory) {
    writeHistory();
    StatisticsWindow window(historyPath(), nullptr);
    ASSERT_TRUE(window.reload());

    EXPECT_EQ(find<QLabel>(window, "StatusLabel")->text(),
              "練習 3 回（2026/03/01 〜 2026/03/02、2 日）");

    // Per day: accuracy 16 of 20, then 2 of 4; character speed 60, then the mean of 80 and 100.
    QList<QPointF> accuracy, speed;
    // The lines are picked by their series name. If one is renamed or missing, its list stays
    // empty and the size checks below fail.
    for (QAbstractSeries* series : find<QChartView>(window, "DailyChart")->chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        ASSERT_NE(line, nullptr);
        if (line->name() == "正確さ(%)") accuracy = line->points();
        if (line->name() == "文字速度(cpm)") speed = line->points();
    }
    ASSERT_EQ(accuracy.size(), 2);
    EXPECT_DOUBLE_EQ(accuracy[0].y(), 80.0);
    // The extra T counts against the day although nothing was sent for it: 2 right out of 4
    // results is 50 %, where 2 out of the 3 characters sent would be about 67 %.
    EXPECT_DOUBLE_EQ(accuracy[1].y(), 50.0);
    ASSERT_EQ(speed.size(), 2);
    EXPECT_DOUBLE_EQ(speed[1].y(), 90.0);
    EXPECT_LT(accuracy[0].x(), accuracy[1].x());

    // Per character, Latin then Wabun.
    auto* chart = find<QChartView>(window, "CharChart");
    EXPECT_EQ(categories(chart), (QStringList{"A", "E"}));
    find<QComboBox>(window, "AlphabetSel")->setCurrentIndex(1);
    // Changing the selector alone must refill the chart; there is no second reload(). ﾛ is listed
    // although it was never copied right.
    EXPECT_EQ(categories(chart), (QStringList{"ｲ", "ﾊ", "ﾛ"}));

    // The confusions: sent down, copied across, "（なし）" last; the most frequent darkest.
    QAbstractItemModel* confusions = find<QTableView>(window, "ConfusionTable")->model();
    // Characters with only correct copies, A, ｲ and ﾊ, get no row or column. E has a row because 4
    // of its 10 were copied as I.
    EXPECT_EQ(headers(confusions, Qt::Vertical), (QStringList{"E", "ﾛ", "（なし）"}));
    EXPECT_EQ(headers(confusions, Qt::Horizontal), (QStringList{"I", "T", "（なし）"}));
    const auto cell = [confusions](int row, int column, int role = Qt::DisplayRole) {
        return confusions->data(confusions->index(row, column), role);
    };
    EXPECT_EQ(cell(0, 0).toString(), "4");
    EXPECT_EQ(cell(1, 2).toString(), "1");
    EXPECT_EQ(cell(2, 1).toString(), "1");
    EXPECT_EQ(cell(0, 1).toString(), "");
    EXPECT_EQ(cell(1, 2, Qt::ToolTipRole).toString(), "送信 ﾛ → 受信 （なし）: 1 回");
    // A lower lightness is a darker cell, so the counts 4, 1 and 0 must give rising values.
    const int most = cell(0, 0, Qt::BackgroundRole).value<QColor>().lightness();
    const int once = cell(1, 2, Qt::BackgroundRole).value<QColor>().lightness();
    const int none = cell(0, 1, Qt::BackgroundRole).value<QColor>().lightness();
    EXPECT_LT(most, once);
    EXPECT_LT(once, none);

    // Weakest: only the characters sent ten times or more, E (60 %) before A (100 %).
    auto* weak = find<QTableWidget>(window, "WeakTable");
    // The Wabun characters were sent once each and so stay out, leaving two rows. E has 6 of 10
    // right, shown with one decimal in column 3.
    ASSERT_EQ(weak->rowCount(), 2);
    EXPECT_EQ(weak->item(0, 0)->text(), "E");
    EXPECT_EQ(weak->item(0, 3)->text(), "60.0");
    EXPECT_EQ(weak->item(1, 0)->text(), "A");
    EXPECT_TRUE(find<QPushButton>(window, "ExportBtn")->isEnabled());
}

TEST_F(StatisticsWindowTest, withNoHistory_saysSo_andHasNothingToExport) {
    StatisticsWindow window(historyPath(), nullptr);
    // A history that does not exist yet counts as a successful load, unlike the unreadable one in
    // the next test.
    ASSERT_TRUE(window.reload());
    EXPECT_EQ(find<QLabel>(window, "StatusLabel")->text(), "練習の記録はまだありません。");
    EXPECT_FALSE(find<QPushButton>(window, "ExportBtn")->isEnabled());
    EXPECT_EQ(find<QTableView>(window, "ConfusionTable")->model()->rowCount(), 0);
}

TEST_F(StatisticsWindowTest, anUnreadableHistory_isExplained_andLeftAlone) {
    writeHistory();
    {
        // The block destroys this store before the window opens the file. The practices stay in
        // place; only the schema number changes, and that alone must make reload() fail.
        HistoryStore store(historyPath());
        QSqlQuery(store.database()).exec("PRAGMA user_version = 99");
    }
    StatisticsWindow window(historyPath(), nullptr);
    EXPECT_FALSE(window.reload());
    const QString status = find<QLabel>(window, "StatusLabel")->text();
    EXPECT_TRUE(status.startsWith("練習の記録を読めませんでした。")) << status.toStdString();
    // The message has to name the file, so that the user can find it.
    EXPECT_TRUE(status.contains(historyPath())) << status.toStdString();
    EXPECT_EQ(find<QTableWidget>(window, "WeakTable")->rowCount(), 0);
}

TEST_F(StatisticsWindowTest, exportButton_writesTheChosenFile_orSaysWhyNot) {
    writeHistory();
    StatisticsWindow window(historyPath(), nullptr);
    window.reload();
    // Must exist before the click: its timer answers the file dialog while click() is still
    // waiting for it.
    test::ModalAnswers answers;

    const QString chosen = QString::fromStdString((m_dir.path() / "progress.csv").string());
    answers.chooseFile(chosen);
    find<QPushButton>(window, "ExportBtn")->click();
    EXPECT_EQ(answers.shown, QStringList{"CsvSaveDialog"});
    QFile csv(chosen);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count("\r\n"), 4); // the heading and three practices

    // Cleared so that the size check below counts only what the second export shows.
    answers.shown.clear();
    const QString nowhere = QString::fromStdString((m_dir.path() / "none" / "x.csv").string());
    // The folder "none" was never created, so the file cannot be opened for writing. Calling
    // exportCsv() directly skips the file dialog, and with no answer queued the error box gets OK.
    EXPECT_FALSE(window.exportCsv(nowhere));
    ASSERT_EQ(answers.shown.size(), 1);
    EXPECT_TRUE(
        answers.shown[0].startsWith("TAVY-Pro: CSVファイルを書き出せませんでした。\n" + nowhere))
        << answers.shown[0].toStdString();
}

TEST_F(StatisticsWindowTest, everyControl_hasANameAndAnAccessibleName) {
    StatisticsWindow window(historyPath(), nullptr);
    // No reload() comes first, so the names must be set when the window is built.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const bool user_facing =
            qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
            qobject_cast<QChartView*>(control) || qobject_cast<QAbstractItemView*>(control) ||
            qobject_cast<QTabWidget*>(control) || control->objectName() == "StatusLabel";
        // Leaves out the helper widgets Qt makes itself inside scroll areas, tab bars and table
        // corners, which the window does not name.
        if (!user_facing || control->parent()->inherits("QAbstractScrollArea") ||
            control->parent()->inherits("QTabBar") ||
            control->parent()->inherits("QTableCornerButton"))
            continue;
        EXPECT_FALSE(control->objectName().isEmpty()) << control->metaObject()->className();
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
}

class StatisticsMenu : public test::UiFixture {};

TEST_F(StatisticsMenu, opensOneWindow_onTheUsersHistory) {
    // The main window was already built by the fixture, so this test relies on the history path
    // being looked up when the menu item is triggered, after the variable is set.
    test::TempDir data;
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    auto* item = Main->findChild<QAction*>("MNStatistics");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "練習の統計(&T)...");
    item->trigger();
    // The second trigger must reuse the first window; otherwise two children would be found below.
    item->trigger();
    const auto windows = Main->findChildren<StatisticsWindow*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_TRUE(
        QFile::exists(QString::fromStdString(data.folder()) + "TESSIL/TAVY-history.sqlite"));
    windows[0]->close();
    ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace tavy
