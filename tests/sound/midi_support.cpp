/*
 * Records the calls made on the fake device in a MidiLog that the test owns.
 */
#include "midi_support.h"

namespace tavy {

std::vector<std::uint32_t> MidiLog::messages() const {
    std::vector<std::uint32_t> out;
    for (const Sent& s : sent)
        out.push_back(s.msg);
    return out;
}

// Keeps opened_id, which still tells the last device asked for.
void MidiLog::clear() {
    calls.clear();
    sent.clear();
    prepared.clear();
}

bool FakeMidiOut::open(int device_id) {
    m_log.opened_id = device_id;
    m_log.calls.push_back("open");
    return opens;
}

void FakeMidiOut::shortMsg(std::uint32_t msg, TimeNs t) noexcept {
    m_log.sent.push_back({msg, t});
}

void FakeMidiOut::prepareNote(std::uint32_t note_on) noexcept {
    // The number of messages sent so far places the preparation among them.
    m_log.prepared.push_back({note_on, m_log.sent.size()});
}

void FakeMidiOut::reset(TimeNs t) noexcept {
    m_log.calls.push_back("reset");
    // The base sends its 32 channel messages through shortMsg, so they land in sent too.
    MidiOut::reset(t);
}

void FakeMidiOut::close() noexcept {
    m_log.calls.push_back("close");
}

} // namespace tavy
