#!/usr/bin/env python3
"""Records a sound server's source to a mono 16-bit WAV file through libpulse-simple until SIGINT,
and writes beside it (FILE.json) where the recording's first frame lies on CLOCK_MONOTONIC, so a
timeline on the same clock (tavy-cli --monotonic-origin) can be laid against it.

Each read gives one estimate: the frame to be read next was captured the stream's latency (the
source's and what waits in the server's buffer) before the read returned. The median of the
estimates is kept, free of the reads that woke late.

    timed_recorder.py --device SOURCE --rate HZ FILE
"""

import argparse
import ctypes
import json
import signal
import sys
import time
import wave

PA_SAMPLE_S16LE = 3
PA_STREAM_RECORD = 2
READ_FRAMES = 2205


class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]


class BufferAttr(ctypes.Structure):
    _fields_ = [(name, ctypes.c_uint32)
                for name in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--device", required=True)
    parser.add_argument("--rate", type=int, default=44100)
    parser.add_argument("file")
    args = parser.parse_args()

    simple = ctypes.CDLL("libpulse-simple.so.0")
    simple.pa_simple_new.restype = ctypes.c_void_p
    simple.pa_simple_get_latency.restype = ctypes.c_uint64
    simple.pa_simple_get_latency.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
    simple.pa_simple_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                      ctypes.POINTER(ctypes.c_int)]
    simple.pa_simple_free.argtypes = [ctypes.c_void_p]

    spec = SampleSpec(PA_SAMPLE_S16LE, args.rate, 1)
    unset = 0xFFFFFFFF
    # Fragments of 50 ms: each read is timed by the latency it reports; the server keeps up to its
    # default maximum.
    attr = BufferAttr(unset, unset, unset, unset, READ_FRAMES * 2)
    error = ctypes.c_int(0)
    stream = simple.pa_simple_new(None, b"tavy-timed-recorder", PA_STREAM_RECORD,
                                  args.device.encode(), b"record", ctypes.byref(spec), None,
                                  ctypes.byref(attr), ctypes.byref(error))
    if not stream:
        print(f"timed_recorder: cannot record {args.device} (error {error.value})",
              file=sys.stderr)
        return 1

    stop = []
    signal.signal(signal.SIGINT, lambda *_: stop.append(True))
    buffer = ctypes.create_string_buffer(READ_FRAMES * 2)
    frames = 0
    first_frame_ns = []
    with wave.open(args.file, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(args.rate)
        while not stop:
            if simple.pa_simple_read(stream, buffer, len(buffer), ctypes.byref(error)) < 0:
                if stop:
                    break
                print(f"timed_recorder: read failed (error {error.value})", file=sys.stderr)
                return 1
            read_at = time.monotonic_ns()
            frames += READ_FRAMES
            latency_ns = simple.pa_simple_get_latency(stream, ctypes.byref(error)) * 1000
            first_frame_ns.append(read_at - latency_ns - frames * 1_000_000_000 // args.rate)
            out.writeframes(buffer.raw)
    simple.pa_simple_free(stream)
    first_frame_ns.sort()
    with open(args.file + ".json", "w") as f:
        json.dump({"first_frame_monotonic_ns": first_frame_ns[len(first_frame_ns) // 2]
                   if first_frame_ns else None}, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
