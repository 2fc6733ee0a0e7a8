/*
 * Asks its questions through Qt's modal dialogs, so those calls return only once the user has
 * closed them; messages are passed to MessageBoxSink.
 */
#include "ui/env_prompts.h"

#include "ui/message_box_sink.h"

#include <QFileDialog>
#include <QFontDialog>

namespace tavy {

void WidgetEnvPrompts::showMessage(QWidget* parent, std::string_view text,
                                   std::string_view caption) {
    MessageBoxSink(parent).showMessage(text, caption);
}

QMessageBox::StandardButton WidgetEnvPrompts::confirm(QWidget* parent, const QString& text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::Icon icon) {
    QMessageBox box(icon, QStringLiteral("確認"), text, buttons, parent);
    // exec() returns the value of the standard button pressed as an int, so the cast gives back
    // the enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QFont> WidgetEnvPrompts::chooseFont(QWidget* parent, const QFont& current) {
    bool ok = false;
    const QFont font =
        QFontDialog::getFont(&ok, current, parent, QString(), QFontDialog::DontUseNativeDialog);
    // On cancel getFont() still returns a font, the initial one, so only ok tells a cancel from
    // choosing the same font again.
    if (!ok) return std::nullopt;
    return font;
}

std::optional<QString> WidgetEnvPrompts::chooseFolder(QWidget* parent, const QString& current) {
    const QString folder = QFileDialog::getExistingDirectory(parent, QString(), current);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

} // namespace tavy
