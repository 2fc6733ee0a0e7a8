#!/usr/bin/env python3
"""Receive practices through real sound servers: private PulseAudio and PipeWire instances with a
null sink, as the end-to-end audio test runs them, over many practices of mixed texts and speeds.
Prints, per server: elements lost or cut, the p99 of the length error (against the exact render)
and of the onset error after the constant latency (against the timeline), and that latency itself,
from the timeline's command to the tone in the recording, measured with the recording and the
timeline both on CLOCK_MONOTONIC; each practice that lost or cut an element is named as it ends,
with what the output reported of it (a stream run dry, late edges).
Not a test: it asserts nothing.

    sound_server_bench.py --cli build/bin/tavy-cli --work build/sound-servers [--practices 100]
"""

import argparse
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e_audio"))

import practice_recording  # noqa: E402
from sound_servers import make_server  # noqa: E402

SPEEDS_CPM = (50, 200, 500)
ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def practice_text(rng, speed):
    # About three seconds of Morse at any speed: a character is some 50 units.
    groups = max(1, speed // 60)
    return " ".join("".join(rng.choice(ALPHABET) for _ in range(rng.randint(2, 5)))
                    for _ in range(groups)) + " "


def percentile(values, p):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p * (len(ordered) - 1) + 0.5))]


def run_server(name, args):
    rng = random.Random(12)
    lost_or_cut = elements = 0
    length_errors, onset_errors, latencies = [], [], []
    with make_server(name, args.work) as server:
        for k in range(args.practices):
            speed = SPEEDS_CPM[k % len(SPEEDS_CPM)]
            text = practice_text(rng, speed)
            result, count, _, reported = practice_recording.measure(server, args.cli, text,
                                                                    speed, 0.001, timed=True)
            elements += count
            # What the output itself said of a practice that went wrong: a stream run dry or late
            # edges, or nothing, when the fault lies past it (the server, the recorder).
            said = (f"; the output reported {practice_recording.describe_reports(reported)}"
                    if reported else "")
            if result.length_errors_s is None:
                # Elements merged, split or missing: count the difference, at least one.
                lost_or_cut += max(1, abs(result.tones - count))
                print(f"  practice {k} ({speed} cpm, {text!r}): {result.tones} tones recorded "
                      f"for {count} elements{said}", flush=True)
                continue
            length_errors += [abs(e) for e in result.length_errors_s]
            onset_errors += [abs(e) for e in result.onset_errors_s]
            latencies.append(result.latency_s)
            cut = [(i, e) for i, e in enumerate(result.length_errors_s) if e < -0.001]
            lost_or_cut += len(cut)
            for i, e in cut:
                print(f"  practice {k} ({speed} cpm, {text!r}): element {i} of {count} cut by "
                      f"{-e * 1000:.1f} ms{said}", flush=True)
    print(f"{name}: {args.practices} practices ({', '.join(map(str, SPEEDS_CPM))} cpm), "
          f"{elements} elements")
    print(f"  elements lost or cut       {lost_or_cut}")
    print(f"  length error p99           {percentile(length_errors, 0.99) * 1000:.3f} ms")
    print(f"  onset error p99            {percentile(onset_errors, 0.99) * 1000:.3f} ms "
          "(after the constant latency)")
    print(f"  constant latency           median {percentile(latencies, 0.5) * 1000:.1f} ms, "
          f"from {percentile(latencies, 0) * 1000:.1f} to {percentile(latencies, 1) * 1000:.1f} ms "
          "over the practices")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--practices", type=int, default=100)
    parser.add_argument("--servers", default="pulseaudio,pipewire")
    args = parser.parse_args()
    for name in args.servers.split(","):
        run_server(name, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
