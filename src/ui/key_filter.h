#pragma once
// The main window's key preview, as an application-wide event filter: every key-down aimed at the
// main window or one of its controls reaches `FormKeyDown` first, Alt, F10 and the Japanese keys
// included, with the key's position mapped to its JIS virtual-key code. The same events feed the
// keyboard Morse key (Shift/Alt/Ctrl), auto-repeat ignored; losing the focus releases every key.
//
// While a practice runs no control, shortcut or mnemonic sees a key (the shortcut overrides are
// accepted and the keys consumed), Alt alone does not reach the menu bar, and every control of
// the window tells the input method it takes no input (Qt::ImEnabled false), so a Japanese input
// method cannot swallow the keys that the practice needs.
//
// The one exception is the typing area (the copy box): the keys typed there stay there, with the
// input method on, whether a practice runs or not; only Esc also reaches `FormKeyDown`, so it
// still stops the practice.
//
// When a modal dialog closes, the keyboard focus goes back to the dialog under it, or to the
// window it belongs to: a window manager does that on its own, but without one (a bare X server,
// a kiosk session) the focus would stay nowhere and the window's keys and accelerators would be
// dead until a click.
//
// Main thread only.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace tavy {

class KeyboardKeyState;
class TMain;

class KeyFilter final : public QObject {
    Q_OBJECT

public:
    KeyFilter(TMain& main, KeyboardKeyState& keyboard);

    // The practice started or ended: the input method asks again whether it may take keys.
    void practiceStateChanged();
    // The control whose keys stay its own (nullptr: none).
    void setTypingArea(QWidget* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inMainWindow(QObject* watched) const;
    void returnFocusAfter(const QWidget& closed_dialog);
    bool isPropagation(const QKeyEvent& key, QObject* watched) const;
    bool inTypingArea(QObject* watched) const;

    TMain& m_main;
    KeyboardKeyState& m_keyboard;
    QPointer<QWidget> m_typingArea;
    // The last key event handled, to tell its travel to the parents from a new key. Compared,
    // never dereferenced.
    struct {
        const QKeyEvent* event = nullptr;
        quint64 timestamp = 0;
        QEvent::Type type = QEvent::None;
        QPointer<QWidget> receiver;
    } m_last;
};

} // namespace tavy
