/*
 * Drives modal windows from a timer: every 5 ms answer() looks at the active modal window, takes
 * one queued answer, notes the window in shown and then clicks, accepts or rejects it. Because a
 * modal dialog runs its own event loop, the timer keeps firing while the command under test is
 * blocked. Answers must therefore be queued before the command starts.
 */
#include "modal_answers_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tavy::test {

ModalAnswers::ModalAnswers() {
    m_poll.setInterval(5);
    connect(&m_poll, &QTimer::timeout, this, &ModalAnswers::answer);
    m_poll.start();
}

void ModalAnswers::answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    Next next{Answer::Ok, {}};
    if (!m_answers.empty()) {
        next = m_answers.front();
        m_answers.pop_front();
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        shown << box->windowTitle() + QStringLiteral(": ") + box->text();
        QAbstractButton* button =
            box->button(next.answer == Answer::Cancel ? QMessageBox::Cancel : QMessageBox::Ok);
        // A box with no Cancel button falls back to OK, and one with no OK to its first button.
        if (!button) button = box->button(QMessageBox::Ok);
        if (!button && !box->buttons().isEmpty()) button = box->buttons().constFirst();
        if (button) button->click();
    } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        shown << files->objectName();
        if (next.answer != Answer::File) {
            files->reject();
            return;
        }
        files->selectFile(next.path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        shown << dialog->objectName();
        dialog->accept();
    }
}

} // namespace tavy::test
