/*
 * Logs a port write at the clock's present time, then forwards it unchanged.
 */
#include "sound/traced_speaker_ports.h"

namespace tavy {

void TracedSpeakerPorts::outb(std::uint16_t port, std::uint8_t value) noexcept {
    const int args[2] = {port, value};
    m_trace.out(m_clock.now(), "outb", 2, args);
    m_ports->outb(port, value);
}

} // namespace tavy
