/*
 * Hands practice records to a HistoryWriter and brings the errors it reports back to the main
 * thread as warning boxes. A separate function turns the timing summary of a send practice into
 * the same kind of record.
 */
#include "ui/practice_history.h"

#include "history/history_store.h"
#include "history/history_writer.h"
#include "practice/tone_thread.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace tavy {

PracticeHistory::PracticeHistory(QWidget* window, QString path)
    : QObject(window), m_window(window), m_path(std::move(path)) {}

PracticeHistory::~PracticeHistory() = default;

void PracticeHistory::append(PracticeRecord record) {
    // The writer is created by the first record, so the path is settled then and a session without
    // records has none.
    if (!m_writer) {
        const QString path = m_path.isEmpty() ? HistoryStore::defaultPath() : m_path;
        // The writer's thread reports; the box opens on the main thread.
        m_writer = std::make_unique<HistoryWriter>(path, [this](const QString& message) {
            // With this object as context, Qt drops a queued call whose object is destroyed first.
            // The QPointer becomes null if the window goes, leaving the box without a parent.
            QMetaObject::invokeMethod(
                this,
                [window = QPointer<QWidget>(m_window), message] {
                    QMessageBox::warning(window, QStringLiteral("練習の記録"), message);
                },
                Qt::QueuedConnection);
        });
    }
    m_writer->append(std::move(record));
}

PracticeRecord sendingPracticeRecord(const SendingTimingSummary& summary, int speed_cpm,
                                     const QDateTime& started, std::int64_t duration_ms) {
    PracticeRecord record;
    record.started = started;
    record.mode = kModeSendPractice;
    record.char_speed_cpm = speed_cpm;
    record.duration_ms = duration_ms;
    // Nothing was sent to copy: empty texts, which the history keeps as texts, not as nothing.
    record.sent = QStringLiteral("");
    record.copy = QStringLiteral("");
    SendingTiming timing;
    // The mean is in units, so the unit length turns it into milliseconds: 1.2 units of 60 ms make
    // 72 ms. The gaps below stay in units.
    timing.dot_ms = summary.unit_ms * summary.of(KeyedElement::Dot).mean_units;
    timing.dash_dot_ratio = summary.dash_dot_ratio;
    timing.weight_percent = summary.weight_percent;
    timing.letter_gap_units = summary.of(KeyedElement::LetterGap).mean_units;
    timing.word_gap_units = summary.of(KeyedElement::WordGap).mean_units;
    timing.spacing_spread_units = summary.spacing_spread_units;
    record.timing = timing;
    return record;
}

bool PracticeHistory::flush() {
    // Without a writer nothing was appended, which counts as success.
    return !m_writer || m_writer->flush();
}

} // namespace tavy
