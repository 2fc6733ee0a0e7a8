#pragma once
// What the practice thread needs of the program around it: the main window in the program, tavy-cli
// on the command line, a fake in tests.
//
// Thread contract. Every call comes from the practice thread unless noted. The calls marked
// "synchronous" change what the user sees; the host applies them on its own (main) thread and
// returns only once they are applied, and before applying one it applies every show-character post
// and trace event made before the call, so ";***Complete***" always follows the last character.
// Under VirtualClock the host also keeps the clock from advancing while posts wait to be consumed.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/key_edge.h"
#include "engine/key_source.h"
#include "engine/pause_source.h"
#include "engine/serial_lines.h"
#include "engine/show_char_sink.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"
#include "practice/lesson_draw.h"
#include "settings/setting_id.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tavy {

class PracticeText;

class PracticeHost {
public:
    virtual ~PracticeHost() = default;

    // --- Settings and main-window controls, read at the moment the practice needs them.
    virtual int setting(SettingId id) const = 0;
    // Text settings (DataDir, DataFile, KbdMem1..10) as UTF-8.
    virtual std::string settingText(SettingId id) const = 0;

    // --- Key-input devices, asked for once at the start of a practice.
    // The serial port chosen by RSDev, opened exclusively with RTS off; nullptr when it cannot be
    // opened. The practice closes it (destroys it) at its end.
    virtual std::unique_ptr<SerialLines> OpenRsDev() = 0;
    // The chosen joystick's id, -1 when none was found.
    virtual int GetJoyId() = 0;
    // Joysticks found by the start-up survey.
    virtual int JoyCount() const = 0;
    // Contacts of the keyboard's Shift/Alt/Ctrl keys, and of the joystick of a given id; nullptr
    // when there is no such source.
    virtual KeySource* keyboardKeys() = 0;
    virtual KeySource* joystickKeys(int joy_id) = 0;

    // --- What the tone stream talks to.
    // The tone output for params.SndSel (nullptr for "none" or when it cannot be built; its own
    // failures are reported by the output).
    virtual std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams& params) = 0;
    virtual ShowCharSink& showCharSink() = 0;
    virtual const PauseSource* pauseSource() = 0;
    virtual EngineTrace* engineTrace() = 0;
    // Hears every change of the key's contacts in send practice, with its time; nullptr: nobody.
    virtual KeyEdgeSink* keyEdgeSink() { return nullptr; }
    // The tone stream is built and set up; its timer starts as soon as this returns, and t (taken
    // just before the call) is the origin of the practice's timeline.
    virtual void streamBuilt(TimeNs t) = 0;
    // The tone stream has stopped at t: its timers have taken their last tick, and the practice's
    // closing lines come next.
    virtual void streamFinished(TimeNs /*t*/) {}

    // --- Randomness and the practice text.
    // The next draw of the program-wide shuffle picker for the range n.
    virtual int GetRandom(int n) = 0;
    // The lines of the file modes and of repeat (the viewer's text).
    virtual PracticeText& practiceText() = 0;
    // The lesson the random groups draw from, set before the practice started; nullptr: none,
    // the groups draw from the character set.
    virtual const LessonDraw* lessonDraw() const { return nullptr; }

    // --- Synchronous main-window calls (see the thread contract above). Texts are UTF-8.
    // Adds one line to the practice memo, on a line of its own.
    virtual void addMemoLine(std::string_view text) = 0;
    // Sets a status-bar panel (0 title, 4 alphabet).
    virtual void setStatusPanel(int panel, std::string_view text) = 0;
    // Shows a message box and returns when the user has closed it.
    virtual void showMessage(std::string_view text) = 0;

    // --- The end of the practice (the termination event). Called on the practice thread as its
    // very last act; the host hands it to its main thread, which may then join the thread.
    virtual void practiceDone() = 0;
};

} // namespace tavy
