#pragma once
// The control lines of the RS-232C port a key is wired to (and that follows the tone on RTS).
// The termios adapter lives in src/platform; tests use a recording fake.

#include <cstdint>

namespace tavy {

class KeyEdgeSource;

// Modem-status bits as the key sampler reads them.
constexpr std::uint32_t MS_CTS_ON = 0x10; // dash contact
constexpr std::uint32_t MS_DSR_ON = 0x20; // dot contact or straight key

class SerialLines {
public:
    virtual ~SerialLines() = default;
    // Timer or practice thread; must not block for long.
    virtual void setRts(bool on) noexcept = 0;
    virtual void setDtr(bool on) noexcept = 0;
    // The modem status (MS_DSR_ON, MS_CTS_ON), or false when it cannot be read.
    virtual bool modemStatus(std::uint32_t& bits) noexcept = 0;
    // The key on DSR and CTS reported at each change as it happens, when this port can; nullptr
    // when it is only sampled.
    virtual KeyEdgeSource* edgeSource() noexcept { return nullptr; }
};

} // namespace tavy
