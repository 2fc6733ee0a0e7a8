/*
 * Builds the font from the settings as they are at the call; a later change shows only after
 * another call.
 */
#include "ui/display_font.h"

#include "settings/settings_model.h"

#include <QString>

namespace tavy {

QFont displayFont(const SettingsModel& settings) {
    QFont font(QString::fromStdString(settings.text(SettingId::FonName)));
    font.setPointSize(settings.value(SettingId::FonSize));
    font.setBold(settings.value(SettingId::FonBold) != 0);
    font.setItalic(settings.value(SettingId::FonItalic) != 0);
    return font;
}

} // namespace tavy
