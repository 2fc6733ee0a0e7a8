/*
 * Checks that the output built by makeBeepToneOutput turns setTone, toneOn and toneOff into port
 * writes. These are read from the trace, where each carries its time, so pitch, gate and timing
 * are compared together.
 */
#include "sound/beep_tone_output.h"

#include "midi_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavy {
namespace {

using Out = RecordingTrace::Out;

TEST(BeepToneOutput, programsThePitchOfTheToneKey_andGatesEachTone) {
    // The trace and the clock are declared before the output that is given them, so they outlive
    // it.
    RecordingTrace trace;
    SteppedClock clock;
    ToneParams params;
    params.BeepMod = kBeepDosV;
    // No speaker device: the ports are emulated silently, as when rendering.
    std::unique_ptr<ToneOutput> output = makeBeepToneOutput(params, {}, clock, &trace);
    output->setTone(1, 69, 100, 0); // 440 Hz: divisor 2711 = 0x0A97
    // The clock is moved to the same time that the next call is given, so the recorded stamp is 60
    // ms by either.
    clock.now_ns = 60 * kNsPerMs;
    output->toneOn(kToneDot, 60 * kNsPerMs);
    clock.now_ns = 120 * kNsPerMs;
    output->toneOff(kToneDot, 120 * kNsPerMs);
    const std::vector<Out> expected = {
        {0, "outb", {0x43, 0xB6}},
        {0, "outb", {0x42, 0x97}},
        {0, "outb", {0x42, 0x0A}},
        {60 * kNsPerMs, "outb", {0x61, 0x03}},
        {120 * kNsPerMs, "outb", {0x61, 0x00}},
    };
    EXPECT_EQ(trace.outs, expected);
}

TEST(BeepToneOutput, toneKeyBeyondTheNoteTable_setsNoPitch) {
    RecordingTrace trace;
    SteppedClock clock;
    ToneParams params;
    params.BeepMod = kBeepPc98;
    std::unique_ptr<ToneOutput> output = makeBeepToneOutput(params, {}, clock, &trace);
    // Keys 128 and 255 lie past the last note, 127. They must program nothing, rather than index
    // outside the table.
    output->setTone(1, 128, 100, 0);
    output->setTone(1, 255, 100, 0);
    EXPECT_TRUE(trace.outs.empty());
}

TEST(BeepToneOutput, beepModOff_isSilentButTakesEveryCall) {
    RecordingTrace trace;
    SteppedClock clock;
    ToneParams params;
    // The factory still returns a usable object in this mode, so callers need no check of their
    // own before a call.
    params.BeepMod = kBeepOff;
    std::unique_ptr<ToneOutput> output = makeBeepToneOutput(params, {}, clock, &trace);
    output->setTone(1, 69, 100, 0);
    output->toneOn(kToneKeyHeld, 0);
    output->toneOff(kToneKeyHeld, 0);
    EXPECT_TRUE(trace.outs.empty());
}

} // namespace
} // namespace tavy
