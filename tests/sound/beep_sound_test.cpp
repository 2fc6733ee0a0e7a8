/*
 * Checks the port traffic of BEEPSOUND for both machine variants, with no hardware involved.
 * RecordingPorts stands in for the ports: it logs writes in order and reads back the last value,
 * so a gate change that reads, alters and writes a port behaves as on a real latch. The tests
 * compare whole logs or their sizes, so an extra write fails as surely as a wrong one.
 */
#include "sound/beep_sound.h"

#include "engine/note_hz.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace tavy {
namespace {

// Ports that remember what was written and answer reads with it.
class RecordingPorts : public SpeakerPorts {
public:
    std::map<std::uint16_t, std::uint8_t> value;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
    // Counted apart from the writes, so that a variant without a speaker can be shown not even to
    // read a port.
    int reads = 0;

    std::uint8_t inb(std::uint16_t port) noexcept override {
        ++reads;
        // A port that was neither written nor seeded reads as 0, because the map creates a zero
        // entry for it.
        return value[port];
    }
    void outb(std::uint16_t port, std::uint8_t v) noexcept override {
        writes.emplace_back(port, v);
        value[port] = v;
    }
};

using Writes = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

TEST(BeepSoundDivisor, isTheTruncatedQuotientOfTheTimerClock) {
    struct Case {
        int variant;
        int tone_key;
        std::uint16_t divisor;
    };
    // Truncation shows at 330 Hz: 1193180 / 330 = 3615.7 gives 3615, not 3616.
    const Case cases[] = {
        {kBeepDosV, 64, 3615},  {kBeepPc98, 64, 7447}, {kBeepDosV, 69, 2711},
        {kBeepDosV, 15, 62798}, {kBeepDosV, 127, 95},  {kBeepPc98, 27, 63015},
        {kBeepPc98, 127, 195}, // 2457600 / 12544 = 195.9
    };
    for (const Case& c : cases)
        EXPECT_EQ(BEEPSOUND::divisor(c.variant, NoteHz[c.tone_key]), c.divisor)
            << "variant " << c.variant << " key " << c.tone_key;
}

TEST(BeepSoundDivisor, pc98NotesBelowKey27_clampToTheLowestPitchInsteadOfWrapping) {
    // At 37 Hz the quotient 2457600 / 37 = 66421 does not fit in 16 bits. Wrapped, it would be
    // 885, a shrill tone near 2777 Hz, so the divisor stops at 0xFFFF instead.
    for (int key = 15; key <= 26; ++key)
        EXPECT_EQ(BEEPSOUND::divisor(kBeepPc98, NoteHz[key]), 0xFFFF) << "key " << key;
    // Every DOS/V key of the settings' range fits without clamping.
    for (int key = 15; key <= 127; ++key)
        EXPECT_LT(BEEPSOUND::divisor(kBeepDosV, NoteHz[key]), 0xFFFF) << "key " << key;
}

TEST(BeepSound, setFreq_programsTheSpeakerCounter_lowByteFirst) {
    struct Case {
        int variant;
        Writes writes;
    };
    // The control byte goes first, since it readies the counter to take a low and then a high
    // byte. Swapped data bytes would load another divisor.
    const Case cases[] = {
        {kBeepDosV, {{0x43, 0xB6}, {0x42, 0x1F}, {0x42, 0x0E}}}, // 3615 = 0x0E1F
        {kBeepPc98, {{0x77, 0x76}, {0x73, 0x17}, {0x73, 0x1D}}}, // 7447 = 0x1D17
    };
    for (const Case& c : cases) {
        RecordingPorts ports;
        BEEPSOUND beep(c.variant, ports);
        beep.SetFreq(330);
        EXPECT_EQ(ports.writes, c.writes) << "variant " << c.variant;
    }
}

TEST(BeepSound, gate_changesOnlyTheSpeakerBits_andKeepsTheRestOfThePort) {
    struct Case {
        int variant;
        std::uint16_t port;
        std::uint8_t before;
        std::uint8_t on;
        std::uint8_t off;
    };
    // DOS/V sets both low bits for on and clears both for off, so 0x01 becomes 0x03 and then 0x00,
    // not 0x01 again. PC-98 clears bit 3 for on: 0x42 has it clear already and stays, then off
    // makes it 0x4A.
    const Case cases[] = {
        {kBeepDosV, 0x61, 0x30, 0x33, 0x30}, {kBeepDosV, 0x61, 0xFC, 0xFF, 0xFC},
        {kBeepDosV, 0x61, 0x01, 0x03, 0x00}, {kBeepPc98, 0x35, 0x08, 0x00, 0x08},
        {kBeepPc98, 0x35, 0xFF, 0xF7, 0xFF}, {kBeepPc98, 0x35, 0x42, 0x42, 0x4A},
    };
    for (const Case& c : cases) {
        RecordingPorts ports;
        ports.value[c.port] = c.before;
        BEEPSOUND beep(c.variant, ports);
        beep.SpeakerOn();
        EXPECT_EQ(ports.value[c.port], c.on) << "variant " << c.variant;
        beep.SpeakerOff();
        EXPECT_EQ(ports.value[c.port], c.off) << "variant " << c.variant;
        // One write per gate call, even where SpeakerOn leaves the value as it was, and none from
        // the constructor.
        EXPECT_EQ(ports.writes.size(), 2u);
    }
}

TEST(BeepSound, variantOff_orUnknown_touchesNoPort) {
    for (int variant : {0, 3, -1}) {
        RecordingPorts ports;
        {
            // The inner scope ends before the checks, so the destructor is held to the same rule.
            BEEPSOUND beep(variant, ports);
            beep.SetFreq(440);
            beep.SpeakerOn();
            beep.SpeakerOff();
        }
        EXPECT_TRUE(ports.writes.empty()) << "variant " << variant;
        EXPECT_EQ(ports.reads, 0);
    }
}

TEST(BeepSound, destructor_leavesTheGateAsTheLastOperationSetIt) {
    RecordingPorts ports;
    {
        BEEPSOUND beep(kBeepDosV, ports);
        beep.SetFreq(440);
        beep.SpeakerOn();
    }
    // Three writes from SetFreq and one from SpeakerOn; a destructor that touched the gate would
    // make it five. Silencing a tone left on is KernelSpeaker's part, done when it closes.
    EXPECT_EQ(ports.writes.size(), 4u);
    EXPECT_EQ(ports.value[0x61], 0x03);
}

} // namespace
} // namespace tavy
