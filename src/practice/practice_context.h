#pragma once
// What a practice generator sees of the practice thread that runs it: the one send path, the stop
// flag, waits on the practice clock, the settings and controls, the key queue, the practice text
// and the main window's synchronous calls. ToneThread implements it; tests may fake it.
//
// Every call is made on the practice thread.

#include "platform/cp932_codec.h"
#include "practice/lesson_draw.h"
#include "settings/setting_id.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavy {

class PracticeText;

class PracticeContext {
public:
    virtual ~PracticeContext() = default;

    // The send path. `SendChar` takes one code-page-932 byte and applies the escapes ('#' line
    // feed,
    // '_' space, '\' Wabun, '^' Latin) and the automatic switch on [ﾎﾚ] / [BT] / [ﾗﾀ]; it returns
    // the character's length in units, 0 for controls and bytes without a code, -1 when the
    // practice was stopped while waiting for room. `SendText` sends every byte through `SendChar`,
    // returning the sum, or -1 as soon as one byte gives -1.
    virtual int SendChar(std::uint8_t c) = 0;
    int SendText(std::string_view cp932);

    // Measuring marks of the speed test.
    virtual void MarkStart() = 0;
    virtual void MarkEnd() = 0;

    // The stop flag, set by the main thread (Stop, Esc, closing the window).
    virtual bool stopRequested() const = 0;
    // Sleeps on the practice clock (the only way a practice waits).
    virtual void sleepMs(int ms) = 0;

    // The loop flag of this practice; the speed test clears it.
    virtual void clearLoop() = 0;

    // The practice's alphabet: true while it sends in Wabun (also selects the keyboard columns).
    virtual bool wabun() const = 0;
    // Alphabet and speed as captured when the practice started.
    virtual bool wabunAtStart() const = 0;
    virtual int speedCpm() const = 0;
    // The random character set built at the start (code-page-932 bytes); mode 6 replaces it.
    virtual const std::string& charSet() const = 0;
    virtual void setCharSet(std::string cp932) = 0;

    // Settings and main-window controls, read at the moment they are needed.
    virtual int setting(SettingId id) const = 0;
    // String settings (DataDir, DataFile, KbdMem1..10) as code-page-932 bytes, ready to send.
    virtual std::string settingBytes(SettingId id) const = 0;
    // String settings as UTF-8: the paths DataDir and DataFile as the file system takes them, which
    // may hold characters code page 932 has no form for. The default decodes `settingBytes`, which
    // serves every path code page 932 can write.
    virtual std::string settingText(SettingId id) const { return decodeCp932(settingBytes(id)); }

    // Next KeyCode from KeyQueue (virtual key in bits 0-7, bit 8 = Shift), or -1 when empty.
    virtual int nextKey() = 0;

    // The practice text of the file modes and of repeat (the viewer's lines).
    virtual PracticeText& practiceText() = 0;
    // The lesson the random groups draw from in place of the character set; nullptr: none.
    virtual const LessonDraw* lessonDraw() const { return nullptr; }

    // The program-wide shuffle picker (GetRandom) and the shared random generator (RandomBelow).
    virtual int GetRandom(int n) = 0;
    virtual int RandomBelow(int n) = 0;

    // Main-window calls, applied synchronously after every character posted before them.
    virtual void setStatusText(int panel, std::string_view utf8) = 0;
    virtual void ShowComment(std::string_view cp932_line) = 0; // a ';' comment-message line
    virtual void showMessage(std::string_view utf8) = 0;       // waits until the user closes it
};

} // namespace tavy
