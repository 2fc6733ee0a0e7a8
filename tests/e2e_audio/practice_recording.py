"""One practice played through a sound server by tavy-cli, recorded from the sink's monitor, and
its tones compared with the timeline and with the exact render of the same practice."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time

import tone_timeline
from sound_servers import SINK

RECORD_RATE = 44100
# The recorder is stopped this long after the practice ends, so its last buffer is kept.
RECORD_TAIL_S = 2.0


def practice_args(text, speed, settings):
    args = ["play", "--text", text, "--speed", str(speed), "--set", "SndSel=3"]
    for name, value in settings.items():
        args += ["--set", f"{name}={value}"]
    return args


def render(cli, workdir, text, speed, settings, env):
    """The practice rendered on the virtual clock: exact to the frame."""
    wav = os.path.join(workdir, "render.wav")
    subprocess.run([cli, *practice_args(text, speed, settings), "--wav", wav], env=env,
                   check=True, timeout=120, capture_output=True)
    return tone_timeline.find_tones(*tone_timeline.read_mono(wav))


def recorder_command(recording, timed):
    if timed:
        return [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                             "timed_recorder.py"),
                f"--device={SINK}.monitor", f"--rate={RECORD_RATE}", recording]
    # Fragments of 50 ms: PipeWire runs its whole graph at the shortest cycle a client asks for,
    # and a recorder asking for 10 ms made the null sink's monitor drop a cycle now and then on a
    # busy machine (a hole in the recording while the player's stream never ran dry).
    return ["parecord", f"--device={SINK}.monitor", "--latency-msec=50", "--file-format=wav",
            "--format=s16le", f"--rate={RECORD_RATE}", "--channels=1", recording]


def play_and_record(server, cli, workdir, text, speed, settings=None, extra_env=None,
                    timed=False, trace=False):
    """Plays through `server` and returns (recorded tones, event tones, tavy-cli's stderr). With
    `timed`, the recording and the timeline are both placed on CLOCK_MONOTONIC, and the recorded
    tones' times are the timeline's (so a tone's start less its onset is the latency). The
    timeline is left in `workdir` as events.jsonl, with the output's own events when `trace`."""
    return run_and_record(server, cli, workdir, practice_args(text, speed, settings or {}),
                          extra_env, timed, trace)


def key_and_record(server, cli, workdir, presses, settings=None, timed=False, trace=False):
    """Sends with a straight key through `server`: each (down_ms, up_ms) of `presses` keyed by a
    script in send practice, whose side tone follows the key. Returns what play_and_record
    does; the timeline is left in `workdir` as events.jsonl, with the output's own events when
    `trace`."""
    keys = os.path.join(workdir, "keys.txt")
    with open(keys, "w", encoding="utf-8") as f:
        f.write("".join(f"{down} 1\n{up} 0\n" for down, up in presses))
    args = ["decode", "--keys", keys, "--tail", "1000", "--set", "SndSel=3", "--set", "DKMode=0"]
    for name, value in (settings or {}).items():
        args += ["--set", f"{name}={value}"]
    return run_and_record(server, cli, workdir, args, {"XDG_CONFIG_HOME": os.path.join(
        workdir, "config")}, timed, trace)


def run_and_record(server, cli, workdir, cli_args, extra_env, timed, trace):
    if trace:
        cli_args = [*cli_args, "--trace-output"]
    env = dict(server.env)
    env.update(extra_env or {})
    recording = os.path.join(workdir, "recording.wav")
    events = os.path.join(workdir, "events.jsonl")
    recorder = subprocess.Popen(recorder_command(recording, timed), env=server.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        time.sleep(0.5)  # the recorder's stream is running before the first tone
        played = subprocess.run([cli, *cli_args, "--audio", "--events", events]
                                + (["--monotonic-origin"] if timed else []),
                                env=env, capture_output=True, text=True, timeout=300)
        time.sleep(RECORD_TAIL_S)
    finally:
        recorder.send_signal(signal.SIGINT)
        _, recorder_err = recorder.communicate(timeout=10)
    if played.returncode != 0:
        raise RuntimeError(f"tavy-cli ended with {played.returncode}: {played.stderr}")
    if recorder.returncode not in (0, -signal.SIGINT):
        raise RuntimeError(f"parecord ended with {recorder.returncode}: {recorder_err}")
    recorded = tone_timeline.find_tones(*tone_timeline.read_mono(recording))
    if timed:
        shift_s = (recording_start_ns(recording) - timeline_origin_ns(events)) / 1e9
        recorded = [tone_timeline.Tone(t.start_s + shift_s, t.end_s + shift_s) for t in recorded]
    return recorded, tone_timeline.event_tones(events), played.stderr


def audio_reports(events):
    """What the audio path reported in an --events timeline written with --trace-output: the
    "out" events of its late edges ("latency") and of the times it ran dry ("underflow")."""
    with open(events, encoding="utf-8") as f:
        return [e for e in map(json.loads, f)
                if e.get("ev") == "out" and e.get("op") in ("latency", "underflow")]


def describe_reports(reported):
    """audio_reports as a line of text: "underflow [1, 93000, 104000], latency [...]"."""
    return ", ".join(f"{e['op']} {e['args']}" for e in reported)


def recording_start_ns(recording):
    with open(recording + ".json", encoding="utf-8") as f:
        return json.load(f)["first_frame_monotonic_ns"]


def timeline_origin_ns(events):
    with open(events, encoding="utf-8") as f:
        for line in f:
            event = json.loads(line)
            if event.get("ev") == "origin":
                return event["monotonic_ns"]
    raise RuntimeError("the timeline has no origin on CLOCK_MONOTONIC")


def measure(server, cli, text, speed, tolerance_s, timed=False):
    """Plays, records and renders one practice, each with settings of its own, and compares.
    Returns (the comparison, the number of elements in the timeline, tavy-cli's stderr, what the
    audio path reported as audio_reports gives it); with `timed`, the comparison's latency is
    measured on CLOCK_MONOTONIC."""
    with tempfile.TemporaryDirectory(prefix="tavy-audio-") as work:
        config = {"XDG_CONFIG_HOME": os.path.join(work, "config")}
        recorded, events, stderr = play_and_record(server, cli, work, text, speed,
                                                   extra_env=config, timed=timed, trace=True)
        reported = audio_reports(os.path.join(work, "events.jsonl"))
        reference = render(cli, work, text, speed, {}, dict(server.env, **config))
    return (tone_timeline.compare(recorded, reference, events, tolerance_s), len(events), stderr,
            reported)
