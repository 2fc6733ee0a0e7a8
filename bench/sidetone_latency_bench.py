#!/usr/bin/env python3
"""Straight-key side tone through real sound servers: tavy-cli's send practice (decode --audio)
keyed by a script on a private PulseAudio or PipeWire with a null sink, the sink's monitor
recorded with the recording and the timeline both on CLOCK_MONOTONIC. Prints, per server, the
latency from each key-down of the script to its tone in the recording, and the part of it before
the tone is switched on (the ToneOn of the timeline); the rest is the audio path. Not a test: it
asserts nothing.

    sidetone_latency_bench.py --cli build/bin/tavy-cli --work build/sound-servers [--presses 40]
"""

import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e_audio"))

import practice_recording  # noqa: E402
from sound_servers import make_server  # noqa: E402

FIRST_PRESS_MS = 1000
PRESS_MS = 150
# Key-downs this far apart, and not on the 10 ms grid of the decoder's tick, so the tick's part
# is spread over its whole period.
SPACING_MS = 403


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p * (len(ordered) - 1) + 0.5))]


def run_server(name, args):
    presses = [FIRST_PRESS_MS + k * SPACING_MS for k in range(args.presses)]
    settings = dict(v.split("=", 1) for v in args.set)
    with make_server(name, args.work) as server, \
            tempfile.TemporaryDirectory(prefix="tavy-sidetone-") as work:
        recorded, switched_tones, _ = practice_recording.key_and_record(
            server, args.cli, work, [(t, t + PRESS_MS) for t in presses], settings, timed=True,
            trace=True)
        heard = [t.start_s for t in recorded]
        switched = [on for on, _ in switched_tones]
        # What the audio path traced when it closed: late edges that moved the rest later, and
        # the times the stream ran dry.
        for event in practice_recording.audio_reports(os.path.join(work, "events.jsonl")):
            print(f"{name}: traced {event['op']} {event['args']}")
    if len(heard) != len(presses) or len(switched) != len(presses):
        print(f"{name}: {len(presses)} presses, {len(switched)} tones switched on, "
              f"{len(heard)} heard: not comparable")
        # Where the tones heard differ from the key's: a split tone shows as two short ones.
        for tone in recorded:
            length_ms = tone.length_s * 1000
            if abs(length_ms - PRESS_MS) > 2:
                print(f"  tone at {tone.start_s * 1000:9.1f} ms: {length_ms:6.1f} ms")
        return
    total = [h * 1000 - p for h, p in zip(heard, presses)]
    tick = [s * 1000 - p for s, p in zip(switched, presses)]
    print(f"{name}: {len(presses)} key-downs")
    for label, values in (("key-down to tone heard", total), ("key-down to ToneOn", tick),
                          ("ToneOn to tone heard", [a - b for a, b in zip(total, tick)])):
        print(f"  {label:<24} median {percentile(values, 0.5):6.1f} ms, "
              f"p95 {percentile(values, 0.95):6.1f} ms, max {max(values):6.1f} ms")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--presses", type=int, default=40)
    parser.add_argument("--servers", default="pulseaudio,pipewire")
    parser.add_argument("--set", action="append", default=[], metavar="NAME=VALUE",
                        help="a setting for the practice, e.g. InstantSideTone=1")
    args = parser.parse_args()
    for name in args.servers.split(","):
        run_server(name, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
