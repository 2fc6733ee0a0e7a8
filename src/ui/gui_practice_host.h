#pragma once
// The practice thread's host in the program: settings and controls from the live SettingsModel,
// what the practice shows through the practice channel to the main window (its PracticeView),
// tone outputs on the real sound device and PC speaker, the keyboard as the Morse key, the pause
// flag, and the one program-wide picker.
//
// Starting a practice: `startPractice(mode, done)` builds the practice thread at once and returns;
// `done` runs on the main thread when the practice has ended and its thread has been joined (the
// `ThreadDone` of whoever started it: the main window for modes -1..8, the environment dialog for
// the speed test, -2, which then reads `MeasuredMs`). At most one practice runs at a time.
//
// The channel's posts (characters, tone events, the practice thread's synchronous calls, the end)
// are applied on the main thread whenever its eventfd wakes the event loop; nothing polls. A
// synchronous call that opens a modal box keeps the memo filling: the box's event loop applies the
// posts that follow. Destroying the host (the program ending) stops a running practice, lets every
// pending synchronous call return at once and waits for the thread's end.
//
// Thread contract: built, used and destroyed on the main thread, except the PracticeHost calls,
// which come from the practice thread, and `paused`, read on the timer thread.

#include "host/channel_practice_host.h"
#include "host/event_writer.h"
#include "host/practice_channel.h"
#include "host/practice_outputs.h"
#include "platform/keyboard_key_state.h"
#include "platform/real_clock.h"
#include "platform/sdl_joystick_keys.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <functional>
#include <memory>

namespace tavy {

class PracticeText;
class SettingsModel;
class ToneThread;

// The refusal when a practice is asked for while another one runs (a main-window practice and the
// environment dialog's speed test share the one tone stream).
inline constexpr const char* kOnePracticeAtATime =
    "練習中です。練習を終了してから実行してください。";

// The clock, the channel and the outputs, built before the shared host part that refers to them.
struct GuiPracticeDevices {
    GuiPracticeDevices(PracticeView& view, EventWriter& events);
    RealClock clock;
    PracticeChannel channel;
    std::unique_ptr<PracticeOutputs> outputs;
};

class GuiPracticeHost final : public QObject,
                              private GuiPracticeDevices,
                              public ChannelPracticeHost,
                              public PauseSource {
    Q_OBJECT

public:
    // `settings`, `text`, `view` and `events` must outlive the host.
    GuiPracticeHost(SettingsModel& settings, PracticeText& text, PracticeView& view,
                    EventWriter& events, QObject* parent = nullptr);
    ~GuiPracticeHost() override;

    // Starts a practice in `mode` (-2 speed test, -1 repeat, 0..7 receive, 8 send). `done` runs on
    // the main thread once the practice has ended. False, and nothing started, when one runs.
    bool startPractice(int mode, std::function<void()> done);
    // A practice thread exists (from startPractice until just before its `done` runs).
    bool running() const { return m_thread != nullptr; }
    // The stop request; the practice ends on its own and then `done` runs.
    void Terminate();
    // Hands a KeyCode to the running practice: 0 when its queue is full or no practice runs.
    int PutKey(std::uint16_t key_code);
    // The speed test's measured ms, of the last practice that ended.
    int MeasuredMs() const { return m_measured_ms; }

    // The main window's `Paused` flag (written on the main thread, read by the keying timer).
    void setPaused(bool paused) { m_paused.store(paused, std::memory_order_relaxed); }
    bool paused() const noexcept override { return m_paused.load(std::memory_order_relaxed); }

    // The keyboard's Shift/Alt/Ctrl contacts, fed by the window's key filter.
    KeyboardKeyState& keyboard() { return m_keyboard; }
    // For the window's own status texts in the timeline.
    PracticeChannel& practiceChannel() { return channel; }

    // PracticeHost, on the practice thread: the key-input devices the environment dialog's RSDev
    // and JoyDev choose, and the pause flag.
    std::unique_ptr<SerialLines> OpenRsDev() override;
    int GetJoyId() override;
    int JoyCount() const override;
    KeySource* keyboardKeys() override { return &m_keyboard; }
    KeySource* joystickKeys(int joy_id) override;
    const PauseSource* pauseSource() override { return this; }

signals:
    // A practice has ended and its `done` has run: whoever waits for the practice to close the
    // program (the main window) closes now, whichever form started it.
    void practiceEnded();

private:
    void applyPosts();
    void threadDone();

    const SettingsModel& m_settings;
    KeyboardKeyState m_keyboard;
    std::atomic<bool> m_paused{false};
    QSocketNotifier m_wake;

    // The joystick of the last practice that keyed with one; replaced by the next.
    std::unique_ptr<SdlJoystickKeys> m_joystick;
    std::unique_ptr<ToneThread> m_thread;
    std::function<void()> m_done;
    int m_measured_ms = 0;
};

} // namespace tavy
