#!/usr/bin/env python3
"""End-to-end tests of tavy on a real X server (Xvfb, Japanese keyboard layout) with real input
events (xdotool). Each case starts its own server and program and reads what the program wrote:
its --events timeline and its exit status, never pixels.

    tavy_e2e.py --tavy build/bin/tavy --case NAME
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class Failure(Exception):
    pass


def wait_for(condition, timeout_s, what):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


class Session:
    """One X server with a Japanese layout, and the folders a tavy needs."""

    def __init__(self, tavy):
        self.tavy = tavy
        self.dir = tempfile.mkdtemp(prefix="tavy-e2e-")
        self.runtime = os.path.join(self.dir, "runtime")
        self.config = os.path.join(self.dir, "config")
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(os.path.join(self.config, "TESSIL"))
        read_fd, write_fd = os.pipe()
        # -noreset: an X server resets when its last client leaves (setxkbmap, just below), and
        # refuses connections while it does, so a tavy started then found no display.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": ":" + number,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": self.config,
            # The practice history goes to the session's folder, never the user's.
            "XDG_DATA_HOME": os.path.join(self.dir, "data"),
            "SDL_AUDIODRIVER": "dummy",
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "ja_JP.UTF-8",
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_IM_MODULE", None)
        self.run(["setxkbmap", "-layout", "jp", "-model", "jp106"])
        self.processes = []
        self.settings({})

    # This revision has been started before, so the document does not open over the window.
    SEEN_REVISION = "[SETUP]\nRevision=Rev2.56 2006/02/19\n"

    def run(self, args, check=True):
        return subprocess.run(args, env=self.env, check=check, capture_output=True, text=True)

    def settings(self, env):
        with open(os.path.join(self.config, "TESSIL", "TAVY.conf"), "w") as conf:
            conf.write(self.SEEN_REVISION)
            conf.write("[ENV]\n")
            for name, value in env.items():
                conf.write(f"{name}={value}\n")

    def start_tavy(self, name="tavy"):
        events = os.path.join(self.dir, name + ".jsonl")
        log = open(os.path.join(self.dir, name + ".log"), "w")
        process = subprocess.Popen([self.tavy, "--events", events], env=self.env,
                                   stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process, Timeline(events)

    def windows(self, pid=None):
        """The visible windows, with their titles. xdotool's own --name search cannot match a
        Japanese title where no Japanese locale is installed, so titles are compared here."""
        args = ["xdotool", "search", "--onlyvisible", "--name", "."]
        if pid is not None:
            args[2:2] = ["--pid", str(pid)]
        found = self.run(args, check=False).stdout.split()
        return [(w, self.run(["xdotool", "getwindowname", w], check=False).stdout.rstrip("\n"))
                for w in found]

    def window(self, title_regex, pid=None):
        title = re.compile(title_regex)
        def find():
            return next((w for w, name in self.windows(pid) if title.search(name)), None)
        return wait_for(find, 60, "a window named " + title_regex)

    def focused(self, window):
        """Waits until the program has given `window` the keyboard focus: a window just mapped
        may not take keys yet."""
        wait_for(lambda: self.run(["xdotool", "getwindowfocus"], check=False).stdout.strip()
                 == window, 15, "the focus on window " + window)
        return window

    def focus(self, window):
        self.run(["xdotool", "windowfocus", "--sync", window], check=False)
        time.sleep(0.3)

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "80"] + list(keys))

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "60", text])

    def gone(self, title_regex, pid=None):
        title = re.compile(title_regex)
        wait_for(lambda: not any(title.search(name) for _, name in self.windows(pid)), 15,
                 "no window named " + title_regex)

    def new_window(self, pid, known):
        """The first visible window of the program that is not among `known`: a dialog whose
        title the test does not fix (Qt's own file dialogs)."""
        def find():
            return next((w for w, _ in self.windows(pid) if w not in known), None)
        return wait_for(find, 30, "a new window of the program")

    def closed(self, window, pid):
        wait_for(lambda: window not in [w for w, _ in self.windows(pid)], 15, "the dialog closed")

    def click(self, window, x, y):
        self.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"])
        time.sleep(0.3)

    def geometry(self, window):
        out = self.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout
        return {k: int(v) for k, v in (line.split("=") for line in out.split()) if k != "SCREEN"}

    def stored(self):
        """The settings file as name=value pairs by section."""
        sections, section = {}, None
        with open(os.path.join(self.config, "TESSIL", "TAVY.conf"), encoding="utf-8") as conf:
            for line in conf.read().splitlines():
                if line.startswith("[") and line.endswith("]"):
                    section = sections.setdefault(line[1:-1], {})
                elif "=" in line and section is not None:
                    name, value = line.split("=", 1)
                    section[name] = value
        return sections

    def paddles(self, strokes):
        """Holds keys for given times in one xdotool run, so the times between the events are
        xdotool's own, not those of starting processes: (key, held_s, then_released_s)."""
        chain = ["xdotool"]
        for key, held_s, released_s in strokes:
            chain += ["keydown", key, "sleep", str(held_s), "keyup", key, "sleep", str(released_s)]
        self.run(chain)

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.xvfb.terminate()
        self.xvfb.wait()
        if os.environ.get("TAVY_E2E_KEEP"):
            print("kept", self.dir)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)


class Timeline:
    def __init__(self, path):
        self.path = path

    def events(self):
        try:
            with open(self.path) as f:
                return [json.loads(line) for line in f if line.endswith("\n")]
        except FileNotFoundError:
            return []

    def lines(self):
        return [e["text"] for e in self.events() if e["ev"] == "line"]

    def shows(self):
        return [e["w"] for e in self.events() if e["ev"] == "show"]

    def shown_text(self):
        return "".join(chr(w & 0xFF) if (w & 0xFF) < 128 else "?" for w in self.shows())

    def panel(self, n):
        texts = [e["text"] for e in self.events() if e["ev"] == "status" and e["panel"] == n]
        return texts[-1] if texts else None

    def shown_since_start(self, practice):
        """A character was shown in the given practice (1 the first) of the session."""
        events = self.events()
        starts = [i for i, e in enumerate(events) if e.get("text") == ";***Start***"]
        return len(starts) >= practice and any(e["ev"] == "show"
                                               for e in events[starts[practice - 1]:])

    def wait_line(self, text, count=1, timeout_s=20):
        wait_for(lambda: self.lines().count(text) >= count, timeout_s, "memo line " + text)


MAIN_TITLE = "TAVY-Pro Rev2.56"
QUIET = {"SndSel": 3}  # WAVE on SDL's dummy device: a real output, no sound card needed


def set_speed(s, cpm):
    # The speed box has the focus at start; Tab then moves on to the data file.
    s.key("ctrl+a")
    s.key(*list(str(cpm)))
    s.key("Tab")


def case_enter_starts_esc_stops(s):
    s.settings(QUIET)
    _, timeline = s.start_tavy()
    s.focus(s.window(MAIN_TITLE))
    for practice in (1, 2):
        before_ns = time.monotonic_ns()
        s.key("Return")
        timeline.wait_line(";***Start***", count=practice)
        after_ns = time.monotonic_ns()
        wait_for(lambda: timeline.shown_since_start(practice), 15, "a character played")
        s.key("Escape")
        timeline.wait_line(";***Abort***", count=practice)
        wait_for(lambda: timeline.panel(0) == "", 10,
                 "panel 0 emptied at the end, has %r" % timeline.panel(0))
        # Each practice opens with its origin on the system's monotonic clock, and its `t`
        # counts from there.
        events = timeline.events()
        origins = [i for i, e in enumerate(events) if e["ev"] == "origin"]
        if len(origins) != practice:
            raise Failure("%d origin lines for %d practices" % (len(origins), practice))
        origin = events[origins[-1]]
        if not before_ns <= origin["monotonic_ns"] <= after_ns:
            raise Failure("practice %d's origin %d is not between Enter (%d) and its start (%d)"
                          % (practice, origin["monotonic_ns"], before_ns, after_ns))
        first_tone = next(e for e in events[origins[-1]:] if e["ev"] == "tone")
        if not 0 <= first_tone["t"] <= 5000:
            raise Failure("practice %d's first tone at t=%d" % (practice, first_tone["t"]))


def case_keyboard_input_jis(s):
    s.settings(dict(QUIET, KbdMem10="5NN"))
    _, timeline = s.start_tavy()
    s.focus(s.window(MAIN_TITLE))
    set_speed(s, 300)
    # Tab: memo, practice mode, receive practice (its first item); Down twice and Space: the
    # third item, キーボード入力.
    s.key("Tab", "Tab", "Tab", "Down", "Down", "space", "Return")
    timeline.wait_line(";***Start***")
    wait_for(lambda: timeline.panel(0) == "キーボード入力受信練習", 10, "keyboard-input practice")
    # Letters, Shift on the '2' key (" on a Japanese keyboard), F10 (keyboard memory 10).
    s.key("a", "b", "shift+2", "F10")
    wait_for(lambda: "AB\"5NN" in timeline.shown_text(), 30,
             "the typed text, got " + repr(timeline.shown_text()))
    # The JIS kana key switches to kana (the letter A is then ﾁ), 英数 back to Latin.
    s.key("Hiragana_Katakana", "a")
    wait_for(lambda: 0xC1 in [w & 0xFF for w in timeline.shows()], 15, "ﾁ after the kana key")
    s.key("Eisu_toggle", "a")
    wait_for(lambda: timeline.shown_text().endswith("A"), 15, "A after the 英数 key")
    s.key("Escape")
    timeline.wait_line(";***Abort***")


def case_send_practice_shift_ctrl(s):
    s.settings(dict(QUIET, DKMode=1))  # the electronic keyer: Shift the dot, Ctrl the dash paddle
    _, timeline = s.start_tavy()
    s.focus(s.window(MAIN_TITLE))
    set_speed(s, 40)  # unit 150 ms: a dot and its gap 300 ms, a dash and its gap 600 ms
    s.key("Tab", "Tab", "Right", "Return")  # memo, practice mode; 送信
    timeline.wait_line(";***Start***")
    time.sleep(1.0)
    # "TEST": each paddle let go within its last element, then a letter gap.
    s.paddles([("Control_L", 0.3, 0.7), ("Shift_L", 0.1, 0.7), ("Shift_L", 0.7, 0.7),
               ("Control_L", 0.3, 0.7)])
    wait_for(lambda: "TEST" in timeline.shown_text().replace(" ", "").replace("\n", ""), 10,
             "decoded TEST, got " + repr(timeline.shown_text()))
    tones = [e for e in timeline.events() if e["ev"] == "tone" and e["on"]]
    if len(tones) != 6:
        raise Failure("expected a side tone for each of the 6 elements, got %d" % len(tones))
    s.key("Escape")
    timeline.wait_line(";***Abort***")


def case_second_copy_refused(s):
    s.settings(QUIET)
    first, _ = s.start_tavy()
    s.window(MAIN_TITLE)
    second, second_events = s.start_tavy("second")
    box = s.window("^TAVY-Pro$", pid=second.pid)
    s.focus(box)
    s.key("Return")
    status = second.wait(15)
    if status != 0:
        raise Failure("the second copy ended with %d" % status)
    if first.poll() is not None:
        raise Failure("the first copy has ended")
    if second_events.events():
        raise Failure("the second copy wrote a timeline")


def case_sigterm_during_practice(s):
    s.settings(QUIET)
    process, timeline = s.start_tavy()
    s.focus(s.window(MAIN_TITLE))
    s.key("Return")
    timeline.wait_line(";***Start***")
    wait_for(lambda: timeline.shows(), 15, "a character played")
    process.send_signal(signal.SIGTERM)
    status = process.wait(15)
    if status != 0:
        raise Failure("ended with %d after SIGTERM" % status)
    lines = timeline.lines()
    if lines[-2:] != [";***Abort***", ""]:
        raise Failure("the practice did not end cleanly: %r" % lines[-3:])


ENV_TITLE = "^環境設定$"
ABOUT_TITLE = "^ﾊﾞｰｼﾞｮﾝ情報$"


# The environment dialog's keyboard way on its first page with WAVE chosen (the MIDI and BEEP
# groups disabled): the tab bar, なし, the WAVE device, the waveform, the initial speed.
ENV_TO_TONE_SPD = ["Tab"] * 4
# Ctrl+Tab to the page 表示他 puts the focus on its display mode 大文字; the dialog shows that
# page again the next time, and Ctrl+Shift+Tab goes back to the first.
ENV_TO_DISP_MOD = ["ctrl+Tab"] * 5
ENV_BACK_TO_FIRST_PAGE = ["ctrl+shift+Tab"] * 5


def open_env(s, main, focus=True):
    """The environment command by its accelerator. Without `focus` the keys go wherever the
    program left the keyboard focus, as a user's keys do after a dialog closes."""
    if focus:
        s.focus(main)
    s.key("alt+e")
    return s.focused(s.window(ENV_TITLE))


def logo_position(s, main):
    # The Logo stands at the top of the right-hand panel, 129 x 33 at 96 dpi.
    return s.geometry(main)["WIDTH"] - 94, 88


def quit_by_menu(s, main, process):
    s.focus(main)
    s.key("alt+f", "x")  # ﾌｧｲﾙ(&F), 終了(&X)
    status = process.wait(30)
    if status != 0:
        raise Failure("ended with %d after 終了" % status)


def case_env_dialog_saved_and_speed_test(s):
    s.settings(QUIET)
    process, timeline = s.start_tavy()
    main = s.window(MAIN_TITLE)
    open_env(s, main)
    # 発信設定 opens first: the initial speed typed as 120.
    s.key(*ENV_TO_TONE_SPD)
    s.key("ctrl+a", "1", "2", "0", "Tab")
    # 表示他, the last page but one: display mode 小文字.
    s.key(*ENV_TO_DISP_MOD)
    s.key("Down")  # 小文字
    # 設定保存(&S), answered Yes; then OK (the default button) closes without asking again.
    s.key("alt+s")
    s.focused(s.window("^確認$", pid=process.pid))
    s.key("Return")
    s.gone("^確認$", pid=process.pid)
    s.key("Return")
    s.gone(ENV_TITLE)
    env = s.stored().get("ENV", {})
    if (env.get("ToneSpd"), env.get("DispMod")) != ("120", "1"):
        raise Failure("saved ToneSpd=%r DispMod=%r" % (env.get("ToneSpd"), env.get("DispMod")))

    # The speed test plays "PARIS " (50 units) at the initial speed: 50 ms a unit at 120 字/分.
    # The keys reach the main window again now that the dialog has closed.
    open_env(s, main, focus=False)
    s.key(*ENV_BACK_TO_FIRST_PAGE)
    s.key("alt+t")  # テスト(&T)
    timeline.wait_line(";***Complete***", timeout_s=30)
    events = timeline.events()
    start = max(i for i, e in enumerate(events) if e.get("text") == ";***Start***")
    tones = [e for e in events[start:] if e["ev"] == "tone"]
    ons = [e["t"] for e in tones if e["on"]]
    offs = [e["t"] for e in tones if not e["on"]]
    if len(ons) != 14:  # P .--. A .- R .-. I .. S ...
        raise Failure("the speed test keyed %d elements, not the 14 of PARIS" % len(ons))
    # From the first element to the end of the last: 50 units less the final word gap (7).
    span = offs[-1] - ons[0]
    if not 43 * 50 - 60 <= span <= 43 * 50 + 60:
        raise Failure("PARIS took %d ms, not 2150 at 120 字/分" % span)
    s.key("Return")
    s.gone(ENV_TITLE)
    quit_by_menu(s, main, process)

    # Started again, the program keeps both, and closing writes nothing else over them.
    process, _ = s.start_tavy("restart")
    main = s.window(MAIN_TITLE, pid=process.pid)
    quit_by_menu(s, main, process)
    env = s.stored().get("ENV", {})
    if (env.get("ToneSpd"), env.get("DispMod")) != ("120", "1"):
        raise Failure("after a restart ToneSpd=%r DispMod=%r" % (env.get("ToneSpd"),
                                                                  env.get("DispMod")))
    cli = os.path.join(os.path.dirname(s.tavy), "tavy-cli")
    if os.path.exists(cli):
        loaded = s.run([cli, "settings", "--config", s.config]).stdout.splitlines()
        if "ToneSpd=120" not in loaded or "DispMod=1" not in loaded:
            raise Failure("the stored settings do not load back")


def case_version_dialog_menu_and_logo(s):
    s.settings(QUIET)
    process, _ = s.start_tavy()
    main = s.window(MAIN_TITLE)
    s.focus(main)
    # Each time closed with OK; the keys then reach the main window again without a click.
    for way in ("menu", "logo", "menu"):
        if way == "menu":
            s.key("alt+h", "Down", "Return")  # ﾍﾙﾌﾟ(&H): its second item, ﾊﾞｰｼﾞｮﾝ情報...
        else:
            x, y = logo_position(s, main)
            s.click(main, x, y)
        s.focused(s.window(ABOUT_TITLE, pid=process.pid))
        s.key("Return")  # OK, the default button
        s.gone(ABOUT_TITLE, pid=process.pid)
    if process.poll() is not None:
        raise Failure("the program ended")
    quit_by_menu(s, main, process)


def shown_memo_text(shows):
    """What the memo shows for the practice's characters, upper case (display mode 0)."""
    text = ""
    for w in shows:
        ch = w & 0xFF
        if ch in (0x5C, 0x5E):  # the alphabet marks: panel 4, not the memo
            continue
        if ch == 0x60:
            text += "ヰ"
        elif ch == 0x7E:
            text += "ヱ"
        elif ch < 0x80:
            text += chr(ch).upper()
        elif 0xA1 <= ch <= 0xDF:
            text += chr(0xFF61 + ch - 0xA1)
        else:
            text += "\ufffd"
    return text


def case_files_open_start_save(s):
    data = os.path.join(s.dir, "lesson.tvy")
    with open(data, "wb") as f:
        # Wabun between \ and ^: half-width kana, one byte each in code page 932.
        f.write("\\ｲﾛﾊﾆﾎ^ CQ DE JA1ZLO K\r\n5NN TU\r\n".encode("cp932") * 4)
    memo = os.path.join(s.dir, "memo.txt")
    s.settings(QUIET)
    process, timeline = s.start_tavy()
    main = s.window(MAIN_TITLE)
    s.focus(main)
    set_speed(s, 300)
    s.key("alt+f", "o")  # ﾌｧｲﾙ(&F), データファイル選択(&O)
    dialog = s.focused(s.new_window(process.pid, [main]))
    s.type(data)
    s.key("Return")
    s.closed(dialog, process.pid)
    s.focus(main)
    s.key("Return")
    timeline.wait_line(";***Start***")
    if not (timeline.panel(0) or "").endswith("lesson.tvy"):
        raise Failure("the practice did not play the chosen file: %r" % timeline.panel(0))
    wait_for(lambda: len([w for w in timeline.shows() if (w & 0xFF) < 0x80]) >= 4, 30,
             "the kana and the first Latin characters played")
    s.key("Escape")
    timeline.wait_line(";***Abort***")
    s.key("alt+f", "s")  # 練習画面ファイル保存(&S)
    dialog = s.focused(s.new_window(process.pid, [main]))
    s.type(memo)
    s.key("Return")
    s.closed(dialog, process.pid)
    s.focused(s.window("^テキストファイルに保存$", pid=process.pid))
    s.key("Return")  # OK
    wait_for(lambda: os.path.exists(memo), 15, "the saved memo")
    saved = open(memo, "rb").read()
    if saved.count(b"\n") != saved.count(b"\r\n") or saved.count(b"\r") != saved.count(b"\r\n"):
        raise Failure("a line of the saved memo does not end in CR LF")
    played = shown_memo_text(timeline.shows()).rstrip("\n").split("\n")
    expected = "\r\n".join([";***Start***"] + played + [";***Abort***", ""]).encode("cp932")
    if expected not in saved:
        raise Failure("the saved memo %r does not hold the played %r" % (saved, expected))
    quit_by_menu(s, main, process)


def case_close_during_speed_test(s):
    s.settings(QUIET)
    process, timeline = s.start_tavy()
    main = s.window(MAIN_TITLE)
    open_env(s, main)
    s.key("alt+t")  # テスト(&T): "PARIS " at 50 字/分 plays 6 s
    timeline.wait_line(";***Start***")
    wait_for(lambda: any(e["ev"] == "tone" for e in timeline.events()), 15, "the test's tone")
    s.key("Return")  # OK: the dialog closes, the test plays on
    s.gone(ENV_TITLE)
    quit_by_menu(s, main, process)
    lines = timeline.lines()
    if lines[-2:] != [";***Abort***", ""]:
        raise Failure("the speed test was not stopped before the end: %r" % lines[-3:])


def case_copy_box_scored_into_history(s):
    """The copy box on: typed keys stay in it while random groups play, Esc stops, the copy is
    scored and its record is in the history file when the program has closed."""
    import sqlite3
    s.settings(QUIET)
    with open(os.path.join(s.config, "TESSIL", "TAVY.conf"), "a") as conf:
        conf.write("[EXT]\nCopyBox=1\n")
    data = os.path.join(s.dir, "data")
    s.env["XDG_DATA_HOME"] = data
    process, timeline = s.start_tavy()
    main = s.window(MAIN_TITLE)
    s.focus(main)
    set_speed(s, 300)
    s.key("Tab", "Return")  # from the memo: random groups; the keyboard focus goes to the copy box
    timeline.wait_line(";***Start***")
    wait_for(lambda: len(timeline.shown_text()) >= 6, 20, "the preamble played")
    s.key("h", "r", "space", "h", "r", "Return", "k", "m")
    if timeline.lines()[-1:] == [";***Abort***"]:
        raise Failure("the keys typed in the copy box stopped the practice")
    s.key("Escape")
    timeline.wait_line(";***Abort***")
    quit_by_menu(s, main, process)

    path = os.path.join(data, "TESSIL", "TAVY-history.sqlite")
    if not os.path.exists(path):
        raise Failure("no history at " + path)
    db = sqlite3.connect(path)
    try:
        rows = db.execute("SELECT mode, char_speed_cpm, sent, copy, id FROM practice").fetchall()
        if len(rows) != 1:
            raise Failure("%d practices in the history, expected 1" % len(rows))
        mode, speed, sent, copy, practice_id = rows[0]
        if (mode, speed) != (1, 300):
            raise Failure("mode %d at %d 字/分 stored" % (mode, speed))
        if copy != "hr hr\nkm":
            raise Failure("the copy stored is %r" % copy)
        # What was played, less the alphabet marks, which are no characters.
        played = re.sub(r"[\\^\r]", "", timeline.shown_text())
        if not sent.startswith("HR HR [BT] ") or sent != played:
            raise Failure("the sent text stored is %r, played %r" % (sent, played))
        matches = db.execute("SELECT count(*) FROM char_result WHERE practice_id = ? AND kind = 0"
                             " AND sent IN ('H', 'R')", (practice_id,)).fetchone()[0]
        if matches != 4:
            raise Failure("%d of the copied H R H R matched" % matches)
    finally:
        db.close()


def case_send_practice_adaptive_decoder(s):
    # A straight key (Shift) read by the decoder that learns the hand, with its timing strip.
    s.settings(QUIET)
    with open(os.path.join(s.config, "TESSIL", "TAVY.conf"), "a") as conf:
        conf.write("[EXT]\nSendDecoder=1\n")
    _, timeline = s.start_tavy()
    s.focus(s.window(MAIN_TITLE))
    set_speed(s, 40)  # the decoder's first guess: 150 ms a unit
    s.key("Tab", "Tab", "Right", "Return")  # memo, practice mode; 送信
    timeline.wait_line(";***Start***")
    time.sleep(1.0)
    # "TEST" keyed at 150 ms a unit: a dash of 3 units, dots of 1, gaps of 1 and 3.
    s.paddles([("Shift_L", 0.45, 0.45), ("Shift_L", 0.15, 0.45), ("Shift_L", 0.15, 0.15),
               ("Shift_L", 0.15, 0.15), ("Shift_L", 0.15, 0.45), ("Shift_L", 0.45, 1.5)])
    wait_for(lambda: "TEST" in timeline.shown_text().replace(" ", "").replace("\n", ""), 10,
             "decoded TEST, got " + repr(timeline.shown_text()))
    elements = [e for e in timeline.events() if e["ev"] == "element"]
    marks = [e for e in elements if e["el"] in ("dot", "dash")]
    if [e["el"] for e in marks] != ["dash", "dot", "dot", "dot", "dot", "dash"]:
        raise Failure("the marks measured: %r" % [e["el"] for e in marks])
    s.key("Escape")
    timeline.wait_line(";***Abort***")
    summary = [e for e in timeline.events() if e["ev"] == "timing"]
    if len(summary) != 1 or not 2.0 < summary[0]["dash_dot_ratio"] < 4.0:
        raise Failure("the practice's timing summary: %r" % summary)


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavy", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    args = parser.parse_args()
    session = Session(os.path.abspath(args.tavy))
    try:
        CASES[args.case](session)
    except Failure as failure:
        print("FAILED:", failure)
        logs = [f for f in os.listdir(session.dir) if f.endswith(".log")]
        for log in logs:
            print("---", log)
            print(open(os.path.join(session.dir, log)).read())
        return 1
    finally:
        session.close()
    print("passed:", args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
