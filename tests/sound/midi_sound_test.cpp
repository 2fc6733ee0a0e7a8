/*
 * Drives a MIDISOUND over a fake device and checks the packed messages it sends, their times and
 * the order of device calls. The fake is handed over to the MIDISOUND, but its log belongs to the
 * fixture and can still be read after the object is destroyed. Opening already sends messages, so
 * tests of SetVoice clear the log first. A message holds its status in the low byte, then its two
 * data bytes.
 */
#include "sound/midi_sound.h"

#include "midi_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavy {
namespace {

using Bytes = std::vector<std::uint32_t>;

class MidiSoundTest : public ::testing::Test {
protected:
    std::unique_ptr<MIDISOUND> make(int device_id = 0, bool opens = true) {
        auto device = std::make_unique<FakeMidiOut>(m_log);
        // Set before the MIDISOUND is built, because its construction opens the device.
        device->opens = opens;
        return std::make_unique<MIDISOUND>(std::move(device), device_id, m_clock, m_messages);
    }

    MidiLog m_log;
    SteppedClock m_clock;
    RecordingMessages m_messages;
};

TEST_F(MidiSoundTest, open_setsFullVolumeAndExpression_andMiddleCNotes) {
    auto midi = make(3);
    EXPECT_EQ(m_log.opened_id, 3);
    EXPECT_EQ(m_log.messages(), (Bytes{0x7F07B0, 0x7F0BB0}));
    EXPECT_EQ(midi->NoteOnMsg(), 0x603C90u);
    // Note-off is a note-on with velocity 0: 0x603C90 is key 60 at velocity 96, and 0x3C90 the
    // same key at 0.
    EXPECT_EQ(midi->NoteOffMsg(), 0x3C90u);
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(MidiSoundTest, setVoice_sendsReverbAndProgram_thenNoteOnAndVelocityZeroOff) {
    auto midi = make();
    m_log.clear();
    midi->SetVoice(1, 64, 100, 0);
    midi->NoteOn(5 * kNsPerMs);
    midi->NoteOff(8 * kNsPerMs);
    EXPECT_EQ(m_log.messages(), (Bytes{0x005BB0, 0x0000C0, 0x644090, 0x004090}));
    // The notes carry the times of the ticks that switch them.
    EXPECT_EQ(m_log.sent[2].t, 5 * kNsPerMs);
    EXPECT_EQ(m_log.sent[3].t, 8 * kNsPerMs);
}

// The device prepares the very note-on the practice plays, as the set-up's program sounds it, so
// the built-in synthesizer measures its level on this thread rather than at the first tick.
TEST_F(MidiSoundTest, setVoice_preparesTheNoteItPlays_afterTheSetUp) {
    auto midi = make();
    m_log.clear();
    midi->SetVoice(1, 64, 100, 0);
    // The 2 counts the messages sent before the preparation: the reverb and the program change.
    EXPECT_EQ(m_log.prepared, (std::vector<MidiLog::Prepared>{{0x644090, 2}}));
    midi->NoteOn(0);
    EXPECT_EQ(m_log.sent.back().msg, m_log.prepared.back().note_on);
}

TEST_F(MidiSoundTest, setVoice_mapsProgramsOneToOneHundredTwentyEight_toMidiProgramsFrom0) {
    auto midi = make();
    m_log.clear();
    midi->SetVoice(128, 69, 127, 40);
    // Reverb 40 is 0x28 on controller 91 (0x5B), and program 128 goes out as 127.
    EXPECT_EQ(m_log.messages(), (Bytes{0x285BB0, 0x007FC0}));
    EXPECT_EQ(midi->NoteOnMsg(), 0x7F4590u);
    EXPECT_EQ(midi->NoteOffMsg(), 0x4590u);
}

TEST_F(MidiSoundTest, setVoice_withProgram0_sendsNoProgramChange) {
    auto midi = make();
    m_log.clear();
    midi->SetVoice(0, 64, 100, 20);
    EXPECT_EQ(m_log.messages(), (Bytes{0x145BB0}));
}

TEST_F(MidiSoundTest, destructor_resetsThenCloses) {
    // This reset() is the unique_ptr's and destroys the MIDISOUND at once.
    make().reset();
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"open", "reset", "close"}));
}

TEST_F(MidiSoundTest, deviceThatCannotOpen_isReportedOnce_andStaysSilent) {
    {
        auto midi = make(1, false);
        midi->SetVoice(1, 64, 100, 0);
        midi->NoteOn(0);
        midi->NoteOff(0);
        EXPECT_FALSE(midi->isOpen());
    }
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, "MiditSoundオブジェクトの作成に失敗");
    EXPECT_EQ(m_messages.shown[0].caption, "Error");
    EXPECT_TRUE(m_log.sent.empty());
    // The object is gone by now, so this also shows that its destructor neither resets nor closes
    // a device that did not open.
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"open"}));
}

TEST(MidiOutReset, releasesSustainAndEndsNotesOnEverySixteenChannels) {
    MidiLog log;
    FakeMidiOut device(log);
    // The qualified call bypasses the fake's own reset, while the base still sends through the
    // fake's shortMsg.
    device.MidiOut::reset(7);
    ASSERT_EQ(log.sent.size(), 32u);
    for (std::uint32_t channel = 0; channel < 16; ++channel) {
        // Channel 3, for example, gives 0x40B3 at index 6 and 0x7BB3 at index 7.
        EXPECT_EQ(log.sent[2 * channel].msg, 0xB0u + channel + (64u << 8));
        EXPECT_EQ(log.sent[2 * channel + 1].msg, 0xB0u + channel + (123u << 8));
    }
}

} // namespace
} // namespace tavy
