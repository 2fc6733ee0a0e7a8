#pragma once
// Japanese throughout: Qt's own buttons and dialogs in Japanese (Qt's `ja` translations), the
// Windows font names of the forms mapped to the IPA fonts (proportional and fixed), and the
// application font set to the IPA face with a fallback chain, so kanji never come from a Chinese
// font when the locale is not Japanese.

class QApplication;

namespace tavy {

// Call once, after the application object exists and before any window is built.
void setUpJapanese(QApplication& app);

} // namespace tavy
