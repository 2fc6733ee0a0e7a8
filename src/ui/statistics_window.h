#pragma once
// The statistics window: the user's progress read from the practice history. Four pages: accuracy
// and speed per day (a chart), accuracy per character for Latin or Wabun (a chart), the
// confusions as a heat map (sent down, copied across), and the weakest characters; a button
// exports every practice as CSV. The figures come from the history layer; this window only shows
// them. One window for the program, a child of the main window, opened from its menu.
//
// Main thread only. It reads the history through a connection of its own when it opens and on
// "更新"; the writer thread's connection is not touched.

#include "history/history_statistics.h"

#include <QString>
#include <QWidget>

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;

namespace tavy {

class ConfusionModel;

class StatisticsWindow final : public QWidget {
    Q_OBJECT

public:
    // A character must have been sent this often before it can count as weak.
    static constexpr int kWeakMinSent = 10;
    static constexpr std::size_t kWeakCount = 10;

    StatisticsWindow(QString history_path, QWidget* parent);

    // The main window's menu item: the window of `parent` on the user's history, made at first
    // use, read afresh, shown and raised.
    static StatisticsWindow* showFor(QWidget* parent);

    // Reads the history and shows it; when it cannot be read the reason stands in the status
    // line and the pages are empty. True when it was read.
    bool reload();
    // Shows figures already read.
    void showStatistics(const HistoryStatistics& statistics);
    // Writes the CSV file; a failure is shown in a message box.
    bool exportCsv(const QString& path);

private:
    void ExportBtnClick();
    void AlphabetSelChange();
    void showDays();
    void showCharacters();
    void showWeakest();

    const QString m_history_path;
    HistoryStatistics m_statistics;

    QTabWidget* m_Pages = nullptr;
    QChartView* m_DailyChart = nullptr;
    QComboBox* m_AlphabetSel = nullptr;
    QChartView* m_CharChart = nullptr;
    QTableView* m_ConfusionTable = nullptr;
    ConfusionModel* m_confusions = nullptr;
    QTableWidget* m_WeakTable = nullptr;
    QLabel* m_StatusLabel = nullptr;
    QPushButton* m_ReloadBtn = nullptr;
    QPushButton* m_ExportBtn = nullptr;
    QPushButton* m_CloseBtn = nullptr;
};

} // namespace tavy
