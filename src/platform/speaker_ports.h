#pragma once
// The I/O ports of the PC speaker's interval timer and gate, as BEEPSOUND programs them (the
// stand-in of the x86 in and out instructions), and the two machine types that have them. The Linux
// adapter is KernelSpeaker.

#include <cstdint>

namespace tavy {

class SpeakerPorts {
public:
    virtual ~SpeakerPorts() = default;
    // Practice or timer thread; must not allocate, lock or block.
    virtual std::uint8_t inb(std::uint16_t port) noexcept = 0;
    virtual void outb(std::uint16_t port, std::uint8_t value) noexcept = 0;
};

// How one machine type reaches its speaker: an interval-timer counter programmed with a control
// byte (the counter, low byte then high byte, mode 3 square wave, binary) and a gate port.
struct SpeakerHardware {
    std::int32_t timer_clock_hz;
    std::uint16_t control_port;
    std::uint8_t control_byte;
    std::uint16_t counter_port;
    std::uint16_t gate_port;
    std::uint8_t gate_bits;
    bool gate_bits_set_is_on; // else the bits cleared sound the speaker
};

// PC/AT compatibles: counter 2; bits 0 (timer gate) and 1 (speaker data) of port 0x61 both set.
constexpr SpeakerHardware kDosVSpeaker{1'193'180, 0x43, 0xB6, 0x42, 0x61, 0x03, true};
// NEC PC-98: counter 1; bit 3 of port 0x35 cleared.
constexpr SpeakerHardware kPc98Speaker{2'457'600, 0x77, 0x76, 0x73, 0x35, 0x08, false};

// The gate port's value with the speaker switched on or off, every other bit kept.
constexpr std::uint8_t withSpeakerGate(const SpeakerHardware& hw, std::uint8_t gate, bool on) {
    const bool set_bits = on == hw.gate_bits_set_is_on;
    return static_cast<std::uint8_t>(set_bits ? gate | hw.gate_bits : gate & ~hw.gate_bits);
}

// Whether a gate port value sounds the speaker.
constexpr bool speakerGateOn(const SpeakerHardware& hw, std::uint8_t gate) {
    return hw.gate_bits_set_is_on ? (gate & hw.gate_bits) == hw.gate_bits
                                  : (gate & hw.gate_bits) == 0;
}

} // namespace tavy
