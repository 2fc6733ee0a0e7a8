#pragma once
// BEEPSOUND: the Morse tone on the PC speaker, programmed through the interval timer's I/O ports of
// a PC/AT compatible ("DOS/V") or of an NEC PC-98.
//
// Threads: SetFreq on the practice thread before any tone; SpeakerOn and SpeakerOff on the timer
// thread. The gate is a read-modify-write of a shared system port and keeps every other bit.

#include "platform/speaker_ports.h"

#include <cstdint>

namespace tavy {

// The BeepMod choices.
enum BeepVariant : int { kBeepOff = 0, kBeepDosV = 1, kBeepPc98 = 2 };

class BEEPSOUND {
public:
    // `variant` is the BeepMod value; any value but DOS/V and PC-98 makes every operation do
    // nothing.
    BEEPSOUND(int variant, SpeakerPorts& ports) : m_variant(variant), m_ports(ports) {}
    // The speaker gate is left as the last SpeakerOn or SpeakerOff set it.
    ~BEEPSOUND() { m_variant = kBeepOff; }

    BEEPSOUND(const BEEPSOUND&) = delete;
    BEEPSOUND& operator=(const BEEPSOUND&) = delete;

    // Sets the timer's divisor for a tone of `freq_hz`.
    void SetFreq(std::int16_t freq_hz) noexcept;
    void SpeakerOn() noexcept;
    void SpeakerOff() noexcept;

    // The divisor written for `freq_hz` on `variant`: the truncated quotient of the timer's input
    // clock by the frequency, clamped to the 16 bits the counter holds. 0 for a variant without a
    // speaker or a frequency that is not positive.
    static std::uint16_t divisor(int variant, std::int16_t freq_hz) noexcept;

private:
    int m_variant;
    SpeakerPorts& m_ports;
};

} // namespace tavy
