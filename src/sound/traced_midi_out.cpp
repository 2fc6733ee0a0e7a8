/*
 * Records a short message or reset in the trace, then hands it to the wrapped device with the same
 * time.
 */
#include "sound/traced_midi_out.h"

namespace tavy {

void TracedMidiOut::shortMsg(std::uint32_t msg, TimeNs t) noexcept {
    // The status is the low byte: 0x403C90 is traced as 144, 60, 64.
    const int bytes[3] = {static_cast<int>(msg & 0xFF), static_cast<int>((msg >> 8) & 0xFF),
                          static_cast<int>((msg >> 16) & 0xFF)};
    m_trace.out(t, "midi", 3, bytes);
    m_device->shortMsg(msg, t);
}

void TracedMidiOut::reset(TimeNs t) noexcept {
    m_trace.out(t, "midi_reset", 0, nullptr);
    m_device->reset(t);
}

} // namespace tavy
