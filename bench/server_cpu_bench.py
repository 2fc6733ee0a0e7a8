#!/usr/bin/env python3
"""CPU of playing in real time as a desktop plays it: play_cpu_bench (random groups at 500 cpm,
without sound, with WAVE and with the built-in synthesizer) run against private PulseAudio and
PipeWire servers with a null sink, so the sound goes through the server's own interface instead of
SDL's dummy driver. The server's own CPU is not counted: only tavy-cli's. Not a test: it asserts
nothing.

    server_cpu_bench.py --cli build/bin/tavy-cli --work build/sound-servers [--seconds 30]
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e_audio"))

from sound_servers import make_server  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--servers", default="pulseaudio,pipewire")
    args = parser.parse_args()
    # play_cpu_bench runs the tavy-cli beside it.
    bench = os.path.join(os.path.dirname(os.path.abspath(args.cli)), "play_cpu_bench")
    for name in args.servers.split(","):
        with make_server(name, args.work) as server:
            # An empty SDL_AUDIODRIVER names no driver: the default device is the server's.
            env = dict(server.env, SDL_AUDIODRIVER="", TAVY_BENCH_SECONDS=str(args.seconds))
            print(f"== {name}", flush=True)
            subprocess.run([bench], env=env, check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
