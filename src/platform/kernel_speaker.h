#pragma once
// The PC speaker on Linux. KernelSpeaker takes BEEPSOUND's port writes, emulates the interval
// timer's speaker counter and the gate of a PC/AT compatible or a PC-98 from them, and sounds the
// resulting tone on the kernel's PC speaker: the pcspkr input device's SND_TONE, or KIOCSOUND on a
// console.

#include "platform/speaker_ports.h"

#include <array>
#include <string>

namespace tavy {

// Where the speaker is driven from.
struct SpeakerDevice {
    enum class Kind { None, InputEvent, Console };
    Kind kind = Kind::None;
    std::string path;
};

class KernelSpeaker : public SpeakerPorts {
public:
    // Opens the device; a device that cannot be opened leaves the speaker silent.
    explicit KernelSpeaker(const SpeakerDevice& device);
    // Silences the speaker before closing, so a tone left on does not outlive the program.
    ~KernelSpeaker() override;

    KernelSpeaker(const KernelSpeaker&) = delete;
    KernelSpeaker& operator=(const KernelSpeaker&) = delete;

    std::uint8_t inb(std::uint16_t port) noexcept override;
    void outb(std::uint16_t port, std::uint8_t value) noexcept override;

    // The tone the emulated hardware makes now, in Hz; 0 when silent.
    int soundingHz() const { return m_sounding_hz; }

private:
    // The speaker counter and gate of one machine type.
    struct Emulation {
        const SpeakerHardware* hw;
        std::uint8_t gate;
        std::uint8_t access =
            0; // bits 5-4 of the last control byte: 1 low, 2 high, 3 low then high
        bool high_next = false;
        std::uint16_t count = 0;
        bool counting = false; // a count has been loaded
    };

    void writeControl(Emulation& e, std::uint8_t value) noexcept;
    void writeCounter(Emulation& e, std::uint8_t value) noexcept;
    void update() noexcept;
    void drive(int tone_hz) noexcept;

    SpeakerDevice::Kind m_kind;
    int m_fd = -1;
    std::array<Emulation, 2> m_machines;
    int m_sounding_hz = 0;
};

} // namespace tavy
