#include "ui/key_filter.h"

#include "platform/keyboard_key_state.h"
#include "ui/jis_virtual_key.h"
#include "ui/t_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace tavy {

namespace {

// The modifier key of an event: by its X keysym where there is one, else by Qt's key (left).
std::optional<ModifierKey> modifierKeyOf(const QKeyEvent& key) {
    if (auto by_keysym = modifierKeyOfKeysym(key.nativeVirtualKey())) return by_keysym;
    switch (key.key()) {
    case Qt::Key_Shift: return ModifierKey::ShiftLeft;
    case Qt::Key_Control: return ModifierKey::CtrlLeft;
    case Qt::Key_Alt: return ModifierKey::AltLeft;
    default: return std::nullopt;
    }
}

int virtualKeyOf(const QKeyEvent& key) {
    if (const int vk = virtualKeyOfScanCode(key.nativeScanCode())) return vk;
    return virtualKeyOfQtKey(key.key());
}

} // namespace

KeyFilter::KeyFilter(TMain& main, KeyboardKeyState& keyboard)
    : m_main(main), m_keyboard(keyboard) {}

bool KeyFilter::isPropagation(const QKeyEvent& key, QObject* watched) const {
    // The same event object, with the same time stamp, now at a parent of its last receiver.
    if (&key != m_last.event || key.timestamp() != m_last.timestamp || key.type() != m_last.type)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && m_last.receiver && widget != m_last.receiver &&
           widget->isAncestorOf(m_last.receiver);
}

void KeyFilter::setTypingArea(QWidget* area) {
    m_typingArea = area;
}

bool KeyFilter::inMainWindow(QObject* watched) const {
    if (watched == &m_main) return true;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == &m_main;
}

bool KeyFilter::inTypingArea(QObject* watched) const {
    // The area or its viewport, which receives the mouse but not the keys, and the input method's
    // queries through it.
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && m_typingArea && (widget == m_typingArea || m_typingArea->isAncestorOf(widget));
}

void KeyFilter::returnFocusAfter(const QWidget& closed_dialog) {
    // Once the dialog's own closing has run: the next modal window up, else the window the
    // dialog belongs to, else the main window.
    QWidget* owner =
        closed_dialog.parentWidget() ? closed_dialog.parentWidget()->window() : nullptr;
    QTimer::singleShot(
        0, this,
        [this, dialog = QPointer<const QWidget>(&closed_dialog), owner = QPointer<QWidget>(owner)] {
            if (dialog && dialog->isVisible()) return; // shown again meanwhile
            QWidget* next = QApplication::activeModalWidget();
            if (next == nullptr && owner && owner->isVisible()) next = owner;
            if (next == nullptr) next = &m_main;
            if (next->isVisible() && !next->isMinimized()) next->activateWindow();
        });
}

void KeyFilter::practiceStateChanged() {
    QGuiApplication::inputMethod()->reset();
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ApplicationStateChange:
    case QEvent::WindowDeactivate:
        if (watched == &m_main || watched == qApp) m_keyboard.focusLost();
        return false;
    case QEvent::Hide: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget != &m_main && widget->isWindow() && widget->isModal() &&
            !event->spontaneous())
            returnFocusAfter(*widget);
        return false;
    }
    case QEvent::InputMethodQuery: {
        if (!m_main.practiceRunning() || !inMainWindow(watched) || inTypingArea(watched))
            return false;
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (!(query->queries() & Qt::ImEnabled)) return false;
        query->setValue(Qt::ImEnabled, false);
        query->accept();
        return true;
    }
    case QEvent::ShortcutOverride:
        if (!m_main.practiceRunning() || !inMainWindow(watched)) return false;
        // Taken as a key by the window: no shortcut or mnemonic fires.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!inMainWindow(watched)) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // A key the focused control ignores travels on to its parents, each delivery passing
        // this filter again: the key is the window's only at its first receiver.
        if (isPropagation(*key, watched)) return false;
        m_last = {key, key->timestamp(), key->type(), qobject_cast<QWidget*>(watched)};
        const bool down = event->type() == QEvent::KeyPress;
        if (auto modifier = modifierKeyOf(*key))
            m_keyboard.keyEvent(*modifier, down, key->isAutoRepeat());
        if (inTypingArea(watched)) {
            constexpr int kEsc = 27;
            if (down && virtualKeyOf(*key) == kEsc) m_main.FormKeyDown(kEsc, false);
            return false;
        }
        if (!down) return m_main.practiceRunning(); // a release reaches no control meanwhile
        const int vk = virtualKeyOf(*key);
        const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
        if (vk == 0) return m_main.practiceRunning();
        return m_main.FormKeyDown(vk, shift);
    }
    default: return false;
    }
}

} // namespace tavy
