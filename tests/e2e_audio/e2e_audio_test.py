#!/usr/bin/env python3
"""End to end through a real sound server: tavy-cli --audio plays receive practices on a private
PulseAudio or PipeWire with a null sink, the sink's monitor is recorded, and every tone of the
recording must be an element of the timeline, every length the exact render's and every gap the
timeline's within 1 ms (beyond the timeline's whole-ms resolution), from the first element on."""

import argparse
import os
import sys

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
                result, _, stderr = practice_recording.measure(server, args.cli, text, speed,
                                                               TOLERANCE_S)
                label = f"{args.server}: {text.strip()!r} at {speed} cpm"
                if result.problems:
                    said = f"\n  tavy-cli said: {stderr.strip()}" if stderr.strip() else ""
                    failures.append(label + ":\n  " + "\n  ".join(result.problems[:10]) + said)
                else:
                    worst_length = max(map(abs, result.length_errors_s)) * 1000
                    worst_gap = max(map(abs, result.gap_errors_s), default=0) * 1000
                    worst_onset = max(map(abs, result.onset_errors_s)) * 1000
                    print(f"{label}: {result.tones} tones, worst length {worst_length:.2f} ms, "
                          f"worst gap {worst_gap:.2f} ms, worst onset {worst_onset:.2f} ms")
    except ServerError as e:
        print(f"{args.server}: {e}", file=sys.stderr)
        return 1
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
