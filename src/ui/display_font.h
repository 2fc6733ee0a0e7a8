#pragma once
// The display font of the practice memo: the environment's sample font (`FonSmpl`), built from the
// settings `FonName`, `FonSize` (points), `FonBold` and `FonItalic`.

#include <QFont>

namespace tavy {

class SettingsModel;

QFont displayFont(const SettingsModel& settings);

} // namespace tavy
