#pragma once
// `TEditFile`, the data-file viewer: a modal window that shows the practice text read-only in a
// fixed-pitch font, with the loaded file's path in its status bar. It is the window over
// `PracticeText`, which also holds the lines the file modes and repeat play; the loads resolve a
// bare name against the data folder `DataDir`.
//
// Main thread only (the practice thread reads `text()` through its own thread-safe calls).

#include "practice/practice_text.h"
#include "ui/message_box_sink.h"

#include <QDialog>

#include <string_view>

class QPlainTextEdit;
class QStatusBar;

namespace tavy {

class SettingsModel;

class TEditFile : public QDialog {
    Q_OBJECT

public:
    // `settings` must outlive the window. Its messages are boxes over `parent`.
    TEditFile(const SettingsModel& settings, QWidget* parent = nullptr);

    PracticeText& text() { return m_text; }

    // 0 when loaded, -1 when not (the text and the path stay).
    int LoadForView(std::string_view name);
    // The practice mode (0, or 3 to 7) when loaded; -1 after
    // "データファイルがオープン出来ません！".
    int LoadPractice(std::string_view name);
    int FileMode() const { return m_text.FileMode(); }

    // Shows the text as it is now, modally; returns when the user has pressed OK.
    int ShowModal();

private:
    void showText();

    const SettingsModel& m_settings;
    MessageBoxSink m_messages;
    PracticeText m_text;
    QPlainTextEdit* m_memo;
    QStatusBar* m_status;
};

} // namespace tavy
