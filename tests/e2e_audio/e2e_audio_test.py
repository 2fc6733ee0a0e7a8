#!/usr/bin/env python3
"""End to end through a real sound server: tavy-cli --audio plays receive practices on a private
PulseAudio or PipeWire with a null sink, the sink's monitor is recorded, and every tone of the
recording must be an element of the timeline, every length the exact render's and every gap the
timeline's within 1 ms (beyond the timeline's whole-ms resolution), from the first element on."""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import practice_recording  # noqa: E402
from sound_servers import ServerError, make_server  # noqa: E402

TOLERANCE_S = 0.001

# The start of a practice is where a server's start-up burst used to swallow or merge elements;
# dots and dashes in a row, a letter of both, and the extremes of speed.
PRACTICES = [
    ("EEEEE TTTTT ", 100),
    ("CQ CQ DE JA1ZLO K ", 500),
    ("C5 PARIS ", 50),
    ("EISH5 TMO0 ", 200),
]


# A practice stopped by the machine (a whole process stopped, as a loaded machine or a suspended
# session does) for longer than the stream keeps queued: the server plays it dry.
STALL_TEXT = ("PARIS PARIS PARIS ", 100)
# Well inside the practice's nine seconds, once the device has started and the first element
# played.
STALL_AFTER_S = 3.0
STALL_S = 0.3
# A stopped process resumes a scheduler's tick or two late, and its threads catch up in turn.
STALL_SLACK_S = 0.1


def stalled_practice(server, cli):
    """Plays a practice stopped for STALL_S partway, and returns what its trace says about the
    audio path: a problem, or None."""
    with tempfile.TemporaryDirectory(prefix="tavy-stall-") as work:
        events = os.path.join(work, "events.jsonl")
        env = dict(server.env, XDG_CONFIG_HOME=os.path.join(work, "config"))
        text, speed = STALL_TEXT
        played = subprocess.Popen([cli, *practice_recording.practice_args(text, speed, {}),
                                   "--audio", "--trace-output", "--events", events], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        time.sleep(STALL_AFTER_S)
        played.send_signal(signal.SIGSTOP)
        time.sleep(STALL_S)
        played.send_signal(signal.SIGCONT)
        _, stderr = played.communicate(timeout=60)
        if played.returncode != 0:
            return f"tavy-cli ended with {played.returncode}: {stderr.strip()}"
        reported = practice_recording.audio_reports(events)
    ran_dry = [e["args"] for e in reported if e["op"] == "underflow"]
    if not ran_dry:
        return "a stream played dry is not traced as underflow"
    times, opened_us, closed_us = ran_dry[0]
    # The stream asks for a period more each time it runs dry (of which PipeWire grants a share).
    if times < 1 or closed_us <= opened_us:
        return f"traced underflow {ran_dry[0]}: the queue was not deepened"
    # The rest of the practice moves later by what the stall held it up, never by more: the
    # commands issued after it are at most the stall late, and what the stream keeps queued
    # covers part of that.
    moved = [e["args"] for e in reported if e["op"] == "latency"]
    added_us = moved[0][1] if moved else 0
    if added_us > (STALL_S + STALL_SLACK_S) * 1e6:
        return f"the rest of the practice moved {added_us / 1000:.0f} ms later (latency {moved[0]})"
    print(f"{server.name}: stalled {STALL_S * 1000:.0f} ms: ran dry {times} times, "
          f"queued {opened_us / 1000:.1f} ms, then {closed_us / 1000:.1f} ms; the rest moved "
          f"{added_us / 1000:.0f} ms later")
    return None


# Send practice with a straight key: the side tone follows the key, every tone as long as the
# timeline's (to its whole ms). Presses of a dot and a dash at 20 wpm and longer, each on its own.
# The side tone keeps only a few ms queued, so a machine that stalls the output now and then
# plays a hole or moves an edge; the device then says so in the trace, and a tone it did not
# report is a fault of the audio path.
SIDE_TONE_PRESSES = [(1000 + k * 403, 1000 + k * 403 + length)
                     for k, length in enumerate([60, 180, 60, 300, 60, 180, 60, 180])]
SIDE_TONE_TOLERANCE_S = 0.0015


def side_tone(server, cli):
    """Problems of the side tone keyed through `server`, or an empty list."""
    with tempfile.TemporaryDirectory(prefix="tavy-side-tone-") as work:
        heard, switched, stderr = practice_recording.key_and_record(
            server, cli, work, SIDE_TONE_PRESSES, {"InstantSideTone": 1}, trace=True)
        reported = practice_recording.audio_reports(os.path.join(work, "events.jsonl"))
    said = f" (tavy-cli said: {stderr.strip()})" if stderr.strip() else ""
    problems = []
    if len(heard) != len(SIDE_TONE_PRESSES) or len(switched) != len(SIDE_TONE_PRESSES):
        problems.append(f"{len(SIDE_TONE_PRESSES)} presses, {len(switched)} tones switched, "
                        f"{len(heard)} heard{said}")
    else:
        for tone, (on, off) in zip(heard, switched):
            if abs(tone.length_s - (off - on)) > SIDE_TONE_TOLERANCE_S:
                problems.append(f"the tone switched at {on * 1000:.0f} ms for "
                                f"{(off - on) * 1000:.0f} ms sounded "
                                f"{tone.length_s * 1000:.2f} ms{said}")
    if problems and reported:
        print(f"{server.name}: side tone: the output reported "
              f"{practice_recording.describe_reports(reported)}: " + "; ".join(problems))
        return []
    if not problems:
        worst = max(abs(t.length_s - (off - on)) for t, (on, off) in zip(heard, switched))
        print(f"{server.name}: side tone, {len(heard)} tones, worst length {worst * 1000:.2f} ms")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--server", required=True, choices=["pulseaudio", "pipewire"])
    parser.add_argument("--work", required=True, help="folder in the build tree for the server")
    args = parser.parse_args()

    failures = []
    try:
        with make_server(args.server, args.work) as server:
            for text, speed in PRACTICES:
                result, _, stderr, reported = practice_recording.measure(
                    server, args.cli, text, speed, TOLERANCE_S)
                label = f"{args.server}: {text.strip()!r} at {speed} cpm"
                if result.problems:
                    said = f"\n  tavy-cli said: {stderr.strip()}" if stderr.strip() else ""
                    traced = (f"\n  the output reported "
                              f"{practice_recording.describe_reports(reported)}"
                              if reported else "")
                    failures.append(label + ":\n  " + "\n  ".join(result.problems[:10]) + said +
                                    traced)
                else:
                    worst_length = max(map(abs, result.length_errors_s)) * 1000
                    worst_gap = max(map(abs, result.gap_errors_s), default=0) * 1000
                    worst_onset = max(map(abs, result.onset_errors_s)) * 1000
                    print(f"{label}: {result.tones} tones, worst length {worst_length:.2f} ms, "
                          f"worst gap {worst_gap:.2f} ms, worst onset {worst_onset:.2f} ms")
            failures += side_tone(server, args.cli)
            stalled = stalled_practice(server, args.cli)
            if stalled:
                failures.append(f"{args.server}: a practice stalled for {STALL_S * 1000:.0f} ms: "
                                + stalled)
    except ServerError as e:
        print(f"{args.server}: {e}", file=sys.stderr)
        return 1
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
