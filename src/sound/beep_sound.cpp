#include "sound/beep_sound.h"

#include <algorithm>

namespace tavy {

namespace {

const SpeakerHardware* hardwareOf(int variant) {
    switch (variant) {
    case kBeepDosV: return &kDosVSpeaker;
    case kBeepPc98: return &kPc98Speaker;
    default: return nullptr;
    }
}

} // namespace

std::uint16_t BEEPSOUND::divisor(int variant, std::int16_t freq_hz) noexcept {
    const SpeakerHardware* hw = hardwareOf(variant);
    if (hw == nullptr || freq_hz <= 0) return 0;
    // A quotient beyond 16 bits (the PC-98's notes below 38 Hz) would sound at a random pitch if
    // only its low 16 bits were written; such notes get the lowest pitch the counter can make
    // instead.
    return static_cast<std::uint16_t>(std::min<std::int32_t>(hw->timer_clock_hz / freq_hz, 0xFFFF));
}

void BEEPSOUND::SetFreq(std::int16_t freq_hz) noexcept {
    const SpeakerHardware* hw = hardwareOf(m_variant);
    const std::uint16_t count = divisor(m_variant, freq_hz);
    if (hw == nullptr || count == 0) return;
    m_ports.outb(hw->control_port, hw->control_byte);
    m_ports.outb(hw->counter_port, static_cast<std::uint8_t>(count & 0xFF));
    m_ports.outb(hw->counter_port, static_cast<std::uint8_t>(count >> 8));
}

void BEEPSOUND::SpeakerOn() noexcept {
    const SpeakerHardware* hw = hardwareOf(m_variant);
    if (hw == nullptr) return;
    m_ports.outb(hw->gate_port, withSpeakerGate(*hw, m_ports.inb(hw->gate_port), true));
}

void BEEPSOUND::SpeakerOff() noexcept {
    const SpeakerHardware* hw = hardwareOf(m_variant);
    if (hw == nullptr) return;
    m_ports.outb(hw->gate_port, withSpeakerGate(*hw, m_ports.inb(hw->gate_port), false));
}

} // namespace tavy
