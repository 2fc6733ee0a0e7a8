#pragma once
// Speaker ports that report every port write to the engine's trace ("out" events of tavy-cli's
// --trace-output: op "outb" with the port and the byte) before passing it on. The writes are
// stamped with the practice clock's time.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "platform/speaker_ports.h"

#include <memory>

namespace tavy {

class TracedSpeakerPorts : public SpeakerPorts {
public:
    TracedSpeakerPorts(std::unique_ptr<SpeakerPorts> ports, EngineTrace& trace, const Clock& clock)
        : m_ports(std::move(ports)), m_trace(trace), m_clock(clock) {}

    std::uint8_t inb(std::uint16_t port) noexcept override { return m_ports->inb(port); }
    void outb(std::uint16_t port, std::uint8_t value) noexcept override;

private:
    std::unique_ptr<SpeakerPorts> m_ports;
    EngineTrace& m_trace;
    const Clock& m_clock;
};

} // namespace tavy
