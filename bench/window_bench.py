#!/usr/bin/env python3
"""Benchmarks of the window on a real X server (Xvfb), read from what the program writes and from
/proc, never from pixels:

  start-up      from starting tavy to its main window mapped on the screen
  memory        resident set size once the window is up and idle
  idle CPU      CPU time of the idle window per second over 10 s (goal: no wake-ups of our own)
  practice CPU  CPU time per second of a 500 字/分 receive practice on WAVE (SDL's dummy device)
  MIDI memory   resident set size during a practice on the built-in MIDI synthesizer
  key latency   from a real X key press (XTEST, sent here) of the keyboard Morse key (Shift,
                straight key, send practice) to the side tone's ToneOn in the --events timeline,
                placed on CLOCK_MONOTONIC through the practice's origin line. `t` is whole ms,
                floored, so each figure is at most 1 ms below the true one.

    window_bench.py --tavy build/bin/tavy [--presses 60]
"""

import argparse
import ctypes
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "ui",
                                "e2e"))
import tavy_e2e as e2e  # noqa: E402  (the e2e script's X server session and timeline reader)


class XTest:
    """Key events through the XTEST extension, sent at a known CLOCK_MONOTONIC time."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise e2e.Failure("cannot open " + display)

    def key(self, name, down):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        sent_ns = time.monotonic_ns()
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)
        return sent_ns

    def close(self):
        self.x11.XCloseDisplay(self.display)


def cpu_ms(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    return ticks * 1000.0 / os.sysconf("SC_CLK_TCK")


def cpu_ms_per_s(pid, seconds):
    before = cpu_ms(pid)
    time.sleep(seconds)
    return (cpu_ms(pid) - before) / seconds


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavy", required=True)
    parser.add_argument("--presses", type=int, default=60)
    args = parser.parse_args()

    s = e2e.Session(os.path.abspath(args.tavy))
    try:
        s.settings(dict(e2e.QUIET, DKMode=0))  # the straight key: Shift
        started = time.monotonic()
        process, timeline = s.start_tavy()
        main_window = s.window(e2e.MAIN_TITLE, pid=process.pid)
        print("start-up to the mapped window: %.0f ms" % ((time.monotonic() - started) * 1000))
        time.sleep(2)
        print("resident memory, idle: %.1f MB" % rss_mb(process.pid))
        print("idle CPU: %.2f ms per s" % cpu_ms_per_s(process.pid, 10))

        s.focus(main_window)
        e2e.set_speed(s, 100)
        s.key("Tab", "Tab", "Right", "Return")  # memo, practice mode: 送信; Enter starts
        timeline.wait_line(";***Start***")
        time.sleep(1.0)
        xtest = XTest(s.env["DISPLAY"])
        sent = []
        for _ in range(args.presses):
            sent.append(xtest.key("Shift_L", True))
            time.sleep(0.12)
            xtest.key("Shift_L", False)
            time.sleep(0.38)
        xtest.close()
        time.sleep(1.0)
        s.key("Escape")
        timeline.wait_line(";***Abort***")

        events = timeline.events()
        origin_at = max(i for i, ev in enumerate(events) if ev["ev"] == "origin")
        origin_ns = events[origin_at]["monotonic_ns"]
        tone_on_ns = [origin_ns + ev["t"] * 1_000_000 for ev in events[origin_at:]
                      if ev["ev"] == "tone" and ev["on"]]
        # The first ToneOn of each press (the keying may repeat a ToneOn while the key is held);
        # `t` is floored to the ms, so a ToneOn up to 1 ms before the press counts as its own.
        latencies = []
        for press, next_press in zip(sent, sent[1:] + [sent[-1] + 10**9]):
            ons = [on for on in tone_on_ns if press - 1_000_000 <= on < next_press]
            if not ons:
                raise e2e.Failure("no ToneOn after the press at %d ns" % press)
            latencies.append((ons[0] - press) / 1e6)
        print("X key press -> ToneOn over %d presses: median %.1f ms, p99 %.1f ms, max %.1f ms"
              " (at most 1 ms low)" % (len(latencies), statistics.median(latencies),
                                          percentile(latencies, 99), max(latencies)))
        e2e_quit(s, main_window, process)
    except e2e.Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        s.close()
    try:
        print("500 字/分 WAVE practice CPU: %.2f ms per s" % during_practice(
            args.tavy, dict(e2e.QUIET, ToneSpd=500), lambda pid: cpu_ms_per_s(pid, 10)))
        print("resident memory, MIDI practice: %.1f MB" % during_practice(
            args.tavy, {"SndSel": 2, "MidiDev": 0}, rss_mb))
    except e2e.Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        s.close()
    return 0


def during_practice(tavy, env, measure):
    """Starts a receive practice (Enter) in a fresh session and returns what `measure(pid)`
    gives once the practice has played 2 s."""
    s = e2e.Session(os.path.abspath(tavy))
    try:
        s.settings(env)
        process, timeline = s.start_tavy()
        main_window = s.window(e2e.MAIN_TITLE, pid=process.pid)
        s.focus(main_window)
        s.key("Return")
        timeline.wait_line(";***Start***")
        time.sleep(2)
        measured = measure(process.pid)
        s.key("Escape")
        timeline.wait_line(";***Abort***")
        e2e_quit(s, main_window, process)
        return measured
    finally:
        s.close()


def e2e_quit(s, main_window, process):
    e2e.quit_by_menu(s, main_window, process)


if __name__ == "__main__":
    sys.exit(main())
