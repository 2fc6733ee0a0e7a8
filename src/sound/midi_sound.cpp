/*
 * Packs the tone's note on and note off once, in SetVoice, so that switching the tone only sends a
 * ready message with the caller's time. Set-up messages go through ShortMsg, which stamps them
 * with the clock's present time. If the device did not open, m_open stays false and nothing is
 * sent.
 */
#include "sound/midi_sound.h"

#include <utility>

namespace tavy {

namespace {

constexpr std::uint8_t kNoteOn = 0x90; // channel 1
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kChannelVolume = 7;
constexpr std::uint8_t kExpression = 11;
constexpr std::uint8_t kReverbDepth = 91;
constexpr std::uint8_t kFull = 127;

constexpr std::uint8_t kInitialNote = 60;
constexpr std::uint8_t kInitialVelocity = 96;

constexpr char kOpenFailed[] = "MiditSoundオブジェクトの作成に失敗";
constexpr char kErrorCaption[] = "Error";

} // namespace

MIDISOUND::MIDISOUND(std::unique_ptr<MidiOut> device, int device_id, const Clock& clock,
                     MessageSink& messages)
    : m_device(std::move(device)), m_clock(clock) {
    if (!m_device->open(device_id)) {
        messages.showMessage(kOpenFailed, kErrorCaption);
        return;
    }
    // Must be set before the controllers below, since ShortMsg drops messages while it is false.
    m_open = true;
    m_note_on_msg = packShortMsg(kNoteOn, kInitialNote, kInitialVelocity);
    m_note_off_msg = packShortMsg(kNoteOn, kInitialNote, 0);
    // None of our devices has a device-level volume of its own; the channel controllers below are
    // the whole volume set-up.
    ShortMsg(kControlChange, kChannelVolume, kFull);
    ShortMsg(kControlChange, kExpression, kFull);
}

MIDISOUND::~MIDISOUND() {
    if (!m_open) return;
    m_device->reset(m_clock.now());
    m_device->close();
}

void MIDISOUND::ShortMsg(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (m_open) m_device->shortMsg(packShortMsg(status, data1, data2), m_clock.now());
}

void MIDISOUND::SetVoice(std::uint8_t program, std::uint8_t note, std::uint8_t velocity,
                         std::uint8_t reverb) {
    m_note_on_msg = packShortMsg(kNoteOn, note, velocity);
    m_note_off_msg = packShortMsg(kNoteOn, note, 0);
    ShortMsg(kControlChange, kReverbDepth, reverb);
    if (program != 0) ShortMsg(kProgramChange, program - 1, 0);
    // Comes after the reverb and program messages, so the device has been sent the voice before it
    // is asked to prepare the note.
    if (m_open) m_device->prepareNote(m_note_on_msg);
}

void MIDISOUND::NoteOn(TimeNs t) noexcept {
    if (m_open) m_device->shortMsg(m_note_on_msg, t);
}

void MIDISOUND::NoteOff(TimeNs t) noexcept {
    if (m_open) m_device->shortMsg(m_note_off_msg, t);
}

} // namespace tavy
