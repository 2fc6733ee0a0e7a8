#pragma once
// The boxes and choosers the environment dialog opens: its messages, its "確認" questions, the font
// chooser and the folder chooser. The dialog opens them through this interface, so tests can
// answer them.
//
// Thread contract: main thread only.

#include <QFont>
#include <QMessageBox>
#include <QString>

#include <optional>
#include <string_view>

class QWidget;

namespace tavy {

class EnvPrompts {
public:
    virtual ~EnvPrompts() = default;
    // A message box (UTF-8), as MessageSink shows it.
    virtual void showMessage(QWidget* parent, std::string_view text, std::string_view caption) = 0;
    // A box titled "確認" with the given buttons; returns the button pressed.
    virtual QMessageBox::StandardButton confirm(QWidget* parent, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::Icon icon) = 0;
    // The font chosen, or nothing when the chooser was cancelled.
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& current) = 0;
    // The folder chosen, or nothing when the chooser was cancelled.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& current) = 0;
};

// Qt's message box, font dialog and folder dialog.
class WidgetEnvPrompts final : public EnvPrompts {
public:
    void showMessage(QWidget* parent, std::string_view text, std::string_view caption) override;
    QMessageBox::StandardButton confirm(QWidget* parent, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& current) override;
    std::optional<QString> chooseFolder(QWidget* parent, const QString& current) override;
};

} // namespace tavy
