#pragma once
// The sound and speed settings handed to a tone stream, its constructor flags, and the one rule
// that turns a speed into the Morse unit.

#include <cassert>
#include <cstdint>

namespace tavy {

// Filled by the practice driver from the environment settings and the main window's controls.
struct ToneParams {
    int SndSel = 0;             // output: 0 none, 1 BEEP, 2 MIDI, 3 WAVE
    int BeepMod = 0;            // BEEP hardware: 0 off, 1 DOS/V, 2 PC-98
    int MidiDev = 0;            // MIDI output device (index in the settings list)
    int DSndDev = 0;            // WAVE device index; 0 = default device
    int DSndWave = 0;           // WAVE form: 0 sine, 1 square
    int SpeedCpm = 50;          // characters per minute, 5-500
    int CrTimeMs = 1000;        // pause after a new line
    std::uint8_t ToneNo = 1;    // MIDI program 1-128
    std::uint8_t ToneKey = 69;  // pitch as a MIDI note number, 15-127
    std::uint8_t ToneVol = 127; // volume 0-127
    std::uint8_t ToneEco = 0;   // MIDI reverb depth 0-127
    int SendAutoCR = 0;         // automatic line feed: 0 none, 1 short, 2 medium, 3 long
    // Extensions, off at 0.
    int ToneEdge = 0; // rise and fall of WAVE tones in tenths of a ms
    // Stretched spacing: the effective speed in characters per minute (0 off, or not below
    // SpeedCpm: off) and the kind, 0 Farnsworth (letter and word gaps), 1 Wordsworth (word gaps).
    int EffectiveCpm = 0;
    int SpacingMode = 0;
    // Band conditions of receive practice (never set for send practice).
    int NoiseMode = 0;          // 0 none, 1 white, 2 band-limited
    int NoiseSnr = 10;          // dB
    int QsbDepth = 0;           // dB; 0 no fading
    int QsbPeriod = 10;         // s
    int QrmLevel = 0;           // dB below the signal; 0 no second station
    int QrmOffset = 300;        // Hz from the tone
    int QrmSpeed = 100;         // characters per minute
    int DriftHz = 0;            // the farthest the pitch wanders; 0 steady
    int DriftPeriod = 60;       // s
    std::uint32_t BandSeed = 1; // the seed of the noise, fading, QRM and drift
    // Send practice with a straight key: the side tone follows the key's edges as they happen.
    bool InstantSideTone = false;
    // Send practice: the tone follows the key, so the sound device keeps as little queued as it
    // can; receive practice rides out a late wake-up behind a deeper queue.
    bool FollowsKey = false;
};

// Constructor flags of the tone stream; other bits are ignored.
constexpr int STM_CODEDISP = 0x10;   // display dots and dashes instead of characters
constexpr int STM_WABUN = 0x20;      // start in the Wabun alphabet
constexpr int STM_AUTOSWITCH = 0x40; // the decoder switches alphabet on ﾎﾚ / ﾗﾀ
constexpr int STM_KEYER = 0x80;      // electronic keyer instead of a straight key

// Dots of silence before send practice's automatic line feed, by the SendAutoCR setting; 0 never.
constexpr int autoCrDotsFor(int send_auto_cr) {
    switch (send_auto_cr) {
    case 1: return 10;
    case 2: return 50;
    case 3: return 100;
    default: return 0;
    }
}

// One Morse unit (one dot) in ms at a speed in characters per minute. PARIS and its word space are
// 50 units, so a speed of s characters per minute is s / 5 words per minute.
constexpr unsigned unitMsForSpeed(int speed_cpm) {
    assert(speed_cpm > 0);
    return 6000u / static_cast<unsigned>(speed_cpm);
}

} // namespace tavy
