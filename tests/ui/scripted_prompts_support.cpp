/*
 * Replaces the environment dialog's prompts with entries from the caller's PromptScript, so no
 * window opens: questions are logged and take the front answer, and the choosers return the
 * scripted font or folder. closeNextMessageBox() works apart from the script, polling for a real
 * message box.
 */
#include "scripted_prompts_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace tavy::test {

void ScriptedPrompts::showMessage(QWidget*, std::string_view text, std::string_view) {
    m_script.messages.emplace_back(text);
}

QMessageBox::StandardButton ScriptedPrompts::confirm(QWidget*, const QString& text,
                                                     QMessageBox::StandardButtons,
                                                     QMessageBox::Icon) {
    m_script.asked.push_back(text.toStdString());
    // A question beyond the script fails the test, yet Cancel is still returned so that the caller
    // can go on.
    if (m_script.answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return QMessageBox::Cancel;
    }
    const QMessageBox::StandardButton answer = m_script.answers.front();
    m_script.answers.pop_front();
    return answer;
}

std::optional<QFont> ScriptedPrompts::chooseFont(QWidget*, const QFont&) {
    return m_script.font;
}

std::optional<QString> ScriptedPrompts::chooseFolder(QWidget*, const QString&) {
    return m_script.folder;
}

void closeNextMessageBox(std::vector<std::string>& texts) {
    // The timer ticks until a box appears, so texts must outlive that moment.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        texts.push_back(box->text().toStdString());
        box->accept();
        timer->deleteLater();
    });
    timer->start(10);
}

} // namespace tavy::test
