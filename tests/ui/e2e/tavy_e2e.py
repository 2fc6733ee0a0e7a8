#!/usr/bin/env python3
"""End-to-end tests of tavy on a real X server (Xvfb, Japanese keyboard layout) with real input
events (xdotool). Each case starts its own server and program and reads what the program wrote:
its --events timeline and its exit status, never pixels.

    tavy_e2e.py --tavy build/bin/tavy --case NAME
"""

import argparse
import json
import os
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
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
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

    def window(self, title_regex, pid=None):
        def find():
            args = ["xdotool", "search", "--onlyvisible", "--name", title_regex]
            if pid is not None:
                args[2:2] = ["--pid", str(pid)]
            found = self.run(args, check=False).stdout.split()
            return found[0] if found else None
        return wait_for(find, 60, "a window named " + title_regex)

    def focus(self, window):
        self.run(["xdotool", "windowfocus", "--sync", window], check=False)
        time.sleep(0.3)

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "80"] + list(keys))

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
    s.key("Return")
    timeline.wait_line(";***Start***")
    wait_for(lambda: timeline.shows(), 15, "a character played")
    s.key("Escape")
    timeline.wait_line(";***Abort***")
    if timeline.panel(0) != "":
        raise Failure("panel 0 not emptied at the end: %r" % timeline.panel(0))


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
        for process in session.processes:
            pass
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
