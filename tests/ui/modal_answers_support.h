#pragma once
// Answers the modal windows a command opens, one after another, as a user would: a message box is
// read and answered (OK unless told otherwise), a file dialog is given a file or cancelled, any
// other dialog (the data-file viewer) is closed with OK. What was shown is recorded in order.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>

namespace tavy::test {

class ModalAnswers final : public QObject {
public:
    ModalAnswers();

    // The next answers, in order. Without one left, a box is answered OK and a file dialog
    // cancelled.
    void ok() { m_answers.push_back({Answer::Ok, {}}); }
    void cancel() { m_answers.push_back({Answer::Cancel, {}}); }
    void chooseFile(const QString& path) { m_answers.push_back({Answer::File, path}); }

    // Each modal window seen: a message box as "caption: text", another window by its name.
    QStringList shown;

private:
    enum class Answer { Ok, Cancel, File };
    struct Next {
        Answer answer;
        QString path;
    };
    void answer();

    QTimer m_poll;
    std::deque<Next> m_answers;
};

} // namespace tavy::test
