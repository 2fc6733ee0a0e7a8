#pragma once
// The environment dialog's boxes and choosers answered from a script: each question takes the
// next answer, and what was asked or shown is recorded.

#include "ui/env_prompts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tavy::test {

struct PromptScript {
    std::vector<std::string> messages;
    std::deque<QMessageBox::StandardButton> answers;
    std::vector<std::string> asked;
    std::optional<QFont> font;
    std::optional<QString> folder;
};

class ScriptedPrompts final : public EnvPrompts {
public:
    explicit ScriptedPrompts(PromptScript& script) : m_script(script) {}
    void showMessage(QWidget* parent, std::string_view text, std::string_view caption) override;
    QMessageBox::StandardButton confirm(QWidget* parent, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& current) override;
    std::optional<QString> chooseFolder(QWidget* parent, const QString& current) override;

private:
    PromptScript& m_script;
};

// Answers OK to the next application-modal message box, once it is shown, and records its text.
void closeNextMessageBox(std::vector<std::string>& texts);

} // namespace tavy::test
