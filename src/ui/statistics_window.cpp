/*
 * Turns one read of the practice history into two charts, a confusion table and a list of weak
 * characters. A reload fills a fresh statistics object through a short-lived store and hands it to
 * showStatistics, which keeps a copy and redraws the pages from it. Changing the alphabet
 * therefore redraws the character chart from the kept figures without another read. Export goes
 * back to the history itself. Both reads use the same helper, whose empty result means success.
 */
#include "ui/statistics_window.h"

#include "history/history_csv.h"
#include "history/history_store.h"
#include "ui/confusion_model.h"
#include "ui/program_identity.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace tavy {
namespace {

// Up to about a year of days the daily chart draws smooth lines.
constexpr std::size_t kSmoothDaysMax = 400;

// Returns the widget with its own type, so creating, naming and storing it fit in one expression.
template <typename T> T* named(T* widget, const char* name, const QString& accessible) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    return widget;
}

// The new QChart belongs to the view from here on; the show methods empty and refill it instead of
// putting another in its place.
QChartView* chartView(QWidget* parent, const char* name, const QString& accessible) {
    auto* view = named(new QChartView(new QChart, parent), name, accessible);
    view->setRenderHint(QPainter::Antialiasing);
    view->chart()->legend()->setAlignment(Qt::AlignBottom);
    return view;
}

// The chart's series and axes go; the chart stays.
void clearChart(QChart* chart) {
    chart->removeAllSeries();
    // axes() returns a list of its own, so removing axes inside the loop does not disturb the
    // iteration.
    for (QAbstractAxis* axis : chart->axes()) {
        // removeAllSeries deletes the series, but removeAxis hands the axis back to the caller,
        // which then has to delete it.
        chart->removeAxis(axis);
        delete axis;
    }
}

QTableWidgetItem* readOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Runs `read` on the history at `path`, through a connection of its own that closes at the end;
// the reason when the history could not be opened or read.
template <typename Read> std::optional<QString> readHistory(const QString& path, Read read) {
    try {
        // The store is destroyed on leaving this block, whether `read` returns or throws, so
        // `read` must not keep the database handle.
        HistoryStore store(path);
        return read(store.database());
    } catch (const HistoryError& error) {
        // Only a HistoryError becomes text; an exception of another type goes on to the caller.
        return error.message();
    }
}

} // namespace

// Builds widgets and connections only. The pages hold no figures until reload or showStatistics
// runs.
StatisticsWindow::StatisticsWindow(QString history_path, QWidget* parent)
    : QWidget(parent, Qt::Window), m_history_path(std::move(history_path)) {
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral("練習の統計"));
    setAccessibleName(windowTitle());

    auto* layout = new QVBoxLayout(this);
    m_Pages = named(new QTabWidget(this), "Pages", QStringLiteral("統計の表示"));

    m_DailyChart = chartView(m_Pages, "DailyChart", QStringLiteral("日ごとの正確さと速度"));
    m_Pages->addTab(m_DailyChart, QStringLiteral("日ごとの成績"));

    auto* characters = new QWidget(m_Pages);
    auto* characters_layout = new QVBoxLayout(characters);
    auto* alphabet_row = new QHBoxLayout;
    auto* alphabet_label = new QLabel(QStringLiteral("文字の種類(&K):"), characters);
    m_AlphabetSel = named(new QComboBox(characters), "AlphabetSel", QStringLiteral("文字の種類"));
    m_AlphabetSel->addItems({QStringLiteral("欧文"), QStringLiteral("和文")});
    alphabet_label->setBuddy(m_AlphabetSel);
    alphabet_row->addWidget(alphabet_label);
    alphabet_row->addWidget(m_AlphabetSel);
    alphabet_row->addStretch(1);
    characters_layout->addLayout(alphabet_row);
    m_CharChart = chartView(characters, "CharChart", QStringLiteral("文字ごとの正確さ"));
    characters_layout->addWidget(m_CharChart, 1);
    m_Pages->addTab(characters, QStringLiteral("文字ごとの正確さ"));

    m_ConfusionTable = named(new QTableView(m_Pages), "ConfusionTable",
                             QStringLiteral("取り違え（縦が送信、横が受信）"));
    m_confusions = new ConfusionModel(m_ConfusionTable);
    m_ConfusionTable->setModel(m_confusions);
    m_ConfusionTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ConfusionTable->horizontalHeader()->setDefaultSectionSize(36);
    m_Pages->addTab(m_ConfusionTable, QStringLiteral("取り違え"));

    m_WeakTable = named(new QTableWidget(0, 4, m_Pages), "WeakTable", QStringLiteral("苦手な文字"));
    m_WeakTable->setHorizontalHeaderLabels({QStringLiteral("文字"), QStringLiteral("送信回数"),
                                            QStringLiteral("正解"), QStringLiteral("正確さ(%)")});
    m_WeakTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_WeakTable->verticalHeader()->setVisible(false);
    m_Pages->addTab(m_WeakTable, QStringLiteral("苦手な文字"));
    layout->addWidget(m_Pages, 1);

    m_StatusLabel = named(new QLabel(this), "StatusLabel", QStringLiteral("記録の状態"));
    m_StatusLabel->setWordWrap(true);
    layout->addWidget(m_StatusLabel);

    auto* buttons = new QHBoxLayout;
    m_ReloadBtn = named(new QPushButton(QStringLiteral("更新(&R)"), this), "ReloadBtn",
                        QStringLiteral("更新"));
    m_ExportBtn = named(new QPushButton(QStringLiteral("CSVに書き出す(&C)..."), this), "ExportBtn",
                        QStringLiteral("CSVに書き出す"));
    m_CloseBtn = named(new QPushButton(QStringLiteral("閉じる"), this), "CloseBtn",
                       QStringLiteral("閉じる"));
    buttons->addWidget(m_ReloadBtn);
    buttons->addWidget(m_ExportBtn);
    buttons->addStretch(1);
    buttons->addWidget(m_CloseBtn);
    layout->addLayout(buttons);

    connect(m_ReloadBtn, &QPushButton::clicked, this, &StatisticsWindow::reload);
    connect(m_ExportBtn, &QPushButton::clicked, this, &StatisticsWindow::ExportBtnClick);
    connect(m_CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // Connected after the combo box got its items: filling it moves the index from -1 to 0, which
    // would otherwise already ask for a redraw.
    connect(m_AlphabetSel, &QComboBox::currentIndexChanged, this,
            &StatisticsWindow::AlphabetSelChange);
    resize(720, 520);
}

// Looks for an existing window among the direct children of `parent` before making one. Closing
// only hides the window, as no delete-on-close attribute is set, so the next call finds it again
// with its size and chosen page. `parent` must not be null.
StatisticsWindow* StatisticsWindow::showFor(QWidget* parent) {
    auto* window = parent->findChild<StatisticsWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) window = new StatisticsWindow(HistoryStore::defaultPath(), parent);
    window->reload();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool StatisticsWindow::reload() {
    HistoryStatistics statistics;
    // The lambda fills `statistics` and returns the error text. The object is shown only on
    // success, so a read that fails halfway never puts partial figures on the pages.
    const auto problem = readHistory(
        m_history_path, [&statistics](QSqlDatabase& db) { return loadStatistics(db, statistics); });
    if (problem) {
        // Has to come before the status text: showStatistics writes a line of its own, which the
        // reason then replaces. The empty figures also disable the export button.
        showStatistics({});
        m_StatusLabel->setText(QStringLiteral("練習の記録を読めませんでした。\n%1").arg(*problem));
        return false;
    }
    showStatistics(statistics);
    return true;
}

void StatisticsWindow::showStatistics(const HistoryStatistics& statistics) {
    // The copy comes first, because the show methods below read m_statistics and not the argument.
    m_statistics = statistics;
    showDays();
    showCharacters();
    m_confusions->setConfusions(m_statistics.confusions);
    showWeakest();
    const auto& days = m_statistics.days;
    if (days.empty()) {
        m_StatusLabel->setText(QStringLiteral("練習の記録はまだありません。"));
    } else {
        int practices = 0;
        for (const DayFigures& day : days)
            practices += day.practices;
        // The first and last entries give the printed range, so the days must be in date order.
        // Entries with 2, 1 and 4 practices read as 7 practices on 3 days; calendar days without
        // an entry are not counted.
        m_StatusLabel->setText(QStringLiteral("練習 %1 回（%2 〜 %3、%4 日）")
                                   .arg(practices)
                                   .arg(days.front().day.toString(QStringLiteral("yyyy/MM/dd")),
                                        days.back().day.toString(QStringLiteral("yyyy/MM/dd")))
                                   .arg(days.size()));
    }
    m_ExportBtn->setEnabled(!days.empty());
}

// Collects the points into lists, makes the axes, and at the end adds the series and ties them to
// the axes. Accuracy reads against the left percent axis; the two speeds share the right one.
void StatisticsWindow::showDays() {
    QChart* chart = m_DailyChart->chart();
    clearChart(chart);
    auto* accuracy = new QLineSeries;
    accuracy->setName(QStringLiteral("正確さ(%)"));
    auto* speed = new QLineSeries;
    speed->setName(QStringLiteral("文字速度(cpm)"));
    auto* achieved = new QLineSeries;
    achieved->setName(QStringLiteral("達成速度(cpm)"));
    QList<QPointF> accuracy_points, speed_points, achieved_points;
    double top_speed = 0;
    for (const DayFigures& day : m_statistics.days) {
        // The date axis works in milliseconds since the epoch, so a day stands at its local start.
        const double x = static_cast<double>(day.day.startOfDay().toMSecsSinceEpoch());
        accuracy_points.append({x, day.accuracyPercent()});
        speed_points.append({x, day.char_speed_cpm});
        top_speed = std::max(top_speed, day.char_speed_cpm);
        // A day without an achieved speed adds no point, so the line runs straight between its
        // neighbours that have one.
        if (day.achieved_cpm) {
            achieved_points.append({x, *day.achieved_cpm});
            top_speed = std::max(top_speed, *day.achieved_cpm);
        }
    }
    // Smooth lines cost a third of the window's opening on years of days, where they are too dense
    // to show their smoothness anyway.
    m_DailyChart->setRenderHint(QPainter::Antialiasing, m_statistics.days.size() <= kSmoothDaysMax);
    // One call each: a long history is drawn once, not once a point.
    accuracy->replace(accuracy_points);
    speed->replace(speed_points);
    achieved->replace(achieved_points);

    auto* dates = new QDateTimeAxis;
    dates->setFormat(QStringLiteral("yyyy/MM/dd"));
    dates->setTitleText(QStringLiteral("日付"));
    chart->addAxis(dates, Qt::AlignBottom);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setTitleText(QStringLiteral("正確さ(%)"));
    chart->addAxis(percent, Qt::AlignLeft);
    auto* cpm = new QValueAxis;
    // A tenth of headroom, and never less than 50: a top speed of 40 gives 0 to 50, one of 100
    // gives 0 to 110.
    cpm->setRange(0, std::max(50.0, top_speed * 1.1));
    cpm->setTitleText(QStringLiteral("速度(cpm)"));
    chart->addAxis(cpm, Qt::AlignRight);
    if (!m_statistics.days.empty()) {
        // A single day still gets a span to stand in.
        const QDateTime first = m_statistics.days.front().day.startOfDay();
        const QDateTime last = m_statistics.days.back().day.startOfDay();
        // A lone 10 May gives 9 to 11 May; with more days both offsets are 0.
        dates->setRange(first.addDays(first == last ? -1 : 0), last.addDays(first == last ? 1 : 0));
    } else {
        // No practice yet: the week up to today, not the clock's zero.
        const QDateTime today = QDate::currentDate().startOfDay();
        dates->setRange(today.addDays(-7), today);
    }
    for (QLineSeries* series : {accuracy, speed, achieved}) {
        chart->addSeries(series);
        // attachAxis works only when series and axis are already in the same chart, hence addAxis
        // and addSeries before it.
        series->attachAxis(dates);
        series->attachAxis(series == accuracy ? percent : cpm);
    }
}

void StatisticsWindow::AlphabetSelChange() {
    showCharacters();
}

void StatisticsWindow::showCharacters() {
    QChart* chart = m_CharChart->chart();
    clearChart(chart);
    // Index 1 is the second combo entry; any other index, -1 included, counts as Latin.
    const Alphabet alphabet =
        m_AlphabetSel->currentIndex() == 1 ? Alphabet::Wabun : Alphabet::Latin;
    auto* set = new QBarSet(QStringLiteral("正確さ(%)"));
    QStringList characters;
    // Name and value are appended in step, since the chart pairs the n-th bar with the n-th
    // category. A character left out of one list must be left out of both.
    for (const CharFigures& figures : m_statistics.characters) {
        if (figures.alphabet != alphabet) continue;
        characters << figures.character;
        *set << figures.accuracyPercent();
    }
    auto* series = new QBarSeries;
    // The series takes over the set, and the chart takes over the series, so clearChart disposes
    // of both at the next redraw.
    series->append(set);
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(characters);
    chart->addAxis(names, Qt::AlignBottom);
    series->attachAxis(names);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setTitleText(QStringLiteral("正確さ(%)"));
    chart->addAxis(percent, Qt::AlignLeft);
    series->attachAxis(percent);
    chart->legend()->setVisible(false);
}

void StatisticsWindow::showWeakest() {
    const auto weakest = weakestCharacters(m_statistics.characters, kWeakCount, kWeakMinSent);
    // Shrinking the count drops rows left from a longer earlier list. In the rows that stay,
    // setItem deletes the old item and puts the new one in its place.
    m_WeakTable->setRowCount(static_cast<int>(weakest.size()));
    for (int r = 0; r < static_cast<int>(weakest.size()); ++r) {
        const CharFigures& figures = weakest[static_cast<std::size_t>(r)];
        m_WeakTable->setItem(r, 0, readOnlyItem(figures.character));
        m_WeakTable->setItem(r, 1, readOnlyItem(QString::number(figures.sent)));
        m_WeakTable->setItem(r, 2, readOnlyItem(QString::number(figures.correct)));
        m_WeakTable->setItem(r, 3,
                             readOnlyItem(QString::number(figures.accuracyPercent(), 'f', 1)));
    }
}

void StatisticsWindow::ExportBtnClick() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("CsvSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setWindowTitle(QStringLiteral("CSVに書き出す"));
    dialog.setNameFilter(QStringLiteral("CSVファイル (*.csv)"));
    // A name typed without a suffix gets one: `log` becomes `log.csv`.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    exportCsv(dialog.selectedFiles().constFirst());
}

// Reads the history anew, so practices recorded since the last reload are exported even though the
// charts do not show them yet. The warning covers a history that cannot be read as well as a file
// that cannot be written.
bool StatisticsWindow::exportCsv(const QString& path) {
    const auto problem = readHistory(
        m_history_path, [&path](QSqlDatabase& db) { return writePracticesCsv(db, path); });
    if (!problem) return true;
    QMessageBox box(
        QMessageBox::Warning, QString::fromUtf8(kProgramTitle),
        QStringLiteral("CSVファイルを書き出せませんでした。\n%1: %2").arg(path, *problem),
        QMessageBox::Ok, this);
    box.exec();
    return false;
}

} // namespace tavy
