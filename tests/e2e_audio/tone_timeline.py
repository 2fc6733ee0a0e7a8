"""Tones found in a recording, and their comparison with a practice's event timeline.

A tone is a run of samples above a tenth of the loudest one, runs closer than a merge gap being one
tone (the centre crossings inside a tone). Its start is the first such sample, its end the last one.
"""

import json
import wave
from array import array
from dataclasses import dataclass

# Runs of samples closer than this are one tone: longer than half a period of the lowest tone
# tested, shorter than the shortest gap (one unit at 500 cpm is 12 ms).
MERGE_GAP_S = 0.004


@dataclass
class Tone:
    start_s: float
    end_s: float

    @property
    def length_s(self):
        return self.end_s - self.start_s


def read_mono(path):
    """The samples of a WAV file as floats (-1..1), channels averaged, and its rate."""
    with wave.open(path, "rb") as f:
        rate, channels, width = f.getframerate(), f.getnchannels(), f.getsampwidth()
        raw = f.readframes(f.getnframes())
    if width == 1:
        values = [(b - 128) / 128.0 for b in raw]
    elif width == 2:
        values = [v / 32768.0 for v in array("h", raw)]
    else:
        raise ValueError(f"{path}: {8 * width}-bit samples are not read here")
    if channels > 1:
        values = [sum(values[i:i + channels]) / channels for i in range(0, len(values), channels)]
    return values, rate


def find_tones(samples, rate):
    peak = max((abs(v) for v in samples), default=0.0)
    if peak < 0.01:
        return []
    threshold = peak / 10
    merge = int(MERGE_GAP_S * rate)
    tones = []
    start = last = None
    for i, v in enumerate(samples):
        if abs(v) <= threshold:
            continue
        if start is None:
            start = i
        elif i - last > merge:
            tones.append(Tone(start / rate, (last + 1) / rate))
            start = i
        last = i
    if start is not None:
        tones.append(Tone(start / rate, (last + 1) / rate))
    return tones


def event_tones(path):
    """The tones of an --events timeline: (on, off) in seconds, from each switch of the tone."""
    tones = []
    on_at = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            e = json.loads(line)
            if e.get("ev") != "tone":
                continue
            if e["on"] and on_at is None:
                on_at = e["t"] / 1000
            elif not e["on"] and on_at is not None:
                tones.append((on_at, e["t"] / 1000))
                on_at = None
    return tones


@dataclass
class Comparison:
    """A recording against its timeline and against the exact render of the same practice."""
    problems: list
    tones: int = 0  # found in the recording
    latency_s: float = 0.0
    length_errors_s: list = None
    gap_errors_s: list = None
    onset_errors_s: list = None


def compare(recorded, reference, events, tolerance_s):
    """Every element present, each length as in the exact render, each gap (the silence from one
    tone's end to the next one's start) as the timeline gives it; errors beyond `tolerance_s` are
    problems. Onsets against
    the --events timeline after the constant latency are measured too, not judged: over a
    practice they may follow the device's clock."""
    if len(recorded) != len(reference) or len(reference) != len(events):
        return Comparison([f"{len(recorded)} tones recorded, {len(reference)} rendered, "
                           f"{len(events)} in the timeline"], len(recorded))
    if not recorded:
        return Comparison(["no tone at all"])
    problems = []
    # The timeline is in whole ms, so each onset in it is up to 1 ms early: the latency is the
    # median offset, which centres that rounding on zero.
    offsets = sorted(rec.start_s - on for rec, (on, _) in zip(recorded, events))
    latency = offsets[len(offsets) // 2] - 0.0005
    length_errors, gap_errors, onset_errors = [], [], []
    for i, (rec, ref, (on, _)) in enumerate(zip(recorded, reference, events)):
        length_errors.append(rec.length_s - ref.length_s)
        onset_errors.append(rec.start_s - on - latency)
        if abs(length_errors[-1]) > tolerance_s:
            problems.append(f"tone {i} at {on * 1000:.0f} ms: {rec.length_s * 1000:.2f} ms long, "
                            f"rendered {ref.length_s * 1000:.2f} ms")
        if i == 0:
            continue
        # The gap the timeline gives (its onsets, where the timer really ticked, less the exact
        # length before): each onset is known to the whole ms, so the gap to within 1 ms either
        # way, and only what lies beyond that counts as the audio path's error.
        gap = rec.start_s - recorded[i - 1].end_s
        expected = on - events[i - 1][0] - reference[i - 1].length_s
        beyond = max(0.0, abs(gap - expected) - 0.001)
        gap_errors.append(beyond)
        if beyond > tolerance_s:
            problems.append(f"gap before tone {i} at {on * 1000:.0f} ms: {gap * 1000:.2f} ms, "
                            f"the timeline's {expected * 1000:.2f} ms (to the ms)")
    return Comparison(problems, len(recorded), latency, length_errors, gap_errors, onset_errors)
