#pragma once
// The window's one writer into the practice history (HistoryStore::defaultPath()): every practice
// the window checks or measures is handed over here and written off the main thread. The writer
// is opened with the first record, so a user who never practises gets no file. A record that
// cannot be written is reported once in a message box of the program's voice.
//
// Main thread only.

#include "history/practice_record.h"
#include "training/sending_timing_summary.h"

#include <QObject>
#include <QString>

#include <memory>

namespace tavy {

class HistoryWriter;

class PracticeHistory final : public QObject {
    Q_OBJECT

public:
    // `path` empty: the user's history file.
    explicit PracticeHistory(QWidget* window, QString path = {});
    ~PracticeHistory() override;

    void append(PracticeRecord record);
    // Waits until every record handed over is written; true when none is left waiting.
    bool flush();

private:
    QWidget* m_window;
    QString m_path;
    std::unique_ptr<HistoryWriter> m_writer;
};

// The record of a send practice measured by the adaptive decoder. The dot is the hand's own: the
// summary's unit times its mean dot in units.
PracticeRecord sendingPracticeRecord(const SendingTimingSummary& summary, int speed_cpm,
                                     const QDateTime& started, std::int64_t duration_ms);

} // namespace tavy
