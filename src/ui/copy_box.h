#pragma once
// `CopyBox`: the box beside the memo where the user types what they copied of a receive practice,
// the "採点" button and the score. The window hands it the practice's characters as they are shown
// and its end; the copy is then aligned with what was sent, both texts shown with the errors
// marked (colour and underline), with the accuracy and the characters per minute, and the
// practice goes out as one record for the history.
//
// A practice is scored once: at its end when the user has copied something, else when they press
// "採点" after it (they may go on typing once it has ended). The next practice starts a new copy.
//
// Main thread only.

#include "history/practice_record.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace tavy {

struct CopyCheck;

class CopyBox final : public QWidget {
    Q_OBJECT

public:
    explicit CopyBox(QWidget* parent = nullptr);

    // Where the user types: the one control of the window that keeps its keys and its input method
    // while a practice runs.
    QPlainTextEdit* editor() const { return m_copy; }

    // A receive practice starts. `draft` holds what the record knows from the start (date, mode,
    // speeds, settings). `sent_known` is false when the practice's characters do not reach the
    // window as characters (dots and dashes shown): such a practice cannot be scored.
    void practiceStarted(PracticeRecord draft, bool sent_known);
    // A character the practice showed (a WM_SHOWCHAR value); ignored outside a practice.
    void addSent(std::uint32_t w);
    // The practice ended after `duration_ms`.
    void practiceEnded(std::int64_t duration_ms);
    // "採点": scores the practice that ended, once.
    void score();

    // The sent text of the practice, as characters in capitals (UTF-8).
    const std::string& sentText() const { return m_sent; }

signals:
    // A practice was scored: its record, ready for the history.
    void scored(const tavy::PracticeRecord& record, double accuracy_percent);

private:
    void showScore(const CopyCheck& check, const std::string& copy);

    QPlainTextEdit* m_copy;
    QPushButton* m_checkButton;
    QTextBrowser* m_result;

    std::optional<PracticeRecord> m_record; // of the practice not scored yet
    std::string m_sent;
    bool m_sentKnown = false;
    bool m_collecting = false; // the practice runs
};

} // namespace tavy
