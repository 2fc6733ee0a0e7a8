#include "platform/kernel_speaker.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tavy {

namespace {

// The console's KIOCSOUND takes a divisor of the PC/AT timer clock.
constexpr int kConsoleTimerHz = 1'193'180;
// An 8254 counter loaded with 0 counts 65536.
constexpr int kCountOfZero = 65536;

constexpr std::uint8_t kCounterSelectShift = 6;
constexpr std::uint8_t kAccessShift = 4;
constexpr std::uint8_t kAccessMask = 0x03;
constexpr std::uint8_t kAccessLow = 1;
constexpr std::uint8_t kAccessHigh = 2;
constexpr std::uint8_t kAccessLowHigh = 3;

} // namespace

KernelSpeaker::KernelSpeaker(const SpeakerDevice& device)
    : m_kind(device.kind), m_machines{{{&kDosVSpeaker, withSpeakerGate(kDosVSpeaker, 0, false)},
                                       {&kPc98Speaker, withSpeakerGate(kPc98Speaker, 0, false)}}} {
    if (m_kind != SpeakerDevice::Kind::None)
        m_fd = ::open(device.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

KernelSpeaker::~KernelSpeaker() {
    if (m_sounding_hz != 0) drive(0);
    if (m_fd >= 0) ::close(m_fd);
}

std::uint8_t KernelSpeaker::inb(std::uint16_t port) noexcept {
    for (const Emulation& e : m_machines)
        if (port == e.hw->gate_port) return e.gate;
    return 0xFF; // nothing answers on other ports
}

void KernelSpeaker::outb(std::uint16_t port, std::uint8_t value) noexcept {
    for (Emulation& e : m_machines) {
        if (port == e.hw->control_port)
            writeControl(e, value);
        else if (port == e.hw->counter_port)
            writeCounter(e, value);
        else if (port == e.hw->gate_port)
            e.gate = value;
        else
            continue;
        update();
        return;
    }
}

void KernelSpeaker::writeControl(Emulation& e, std::uint8_t value) noexcept {
    // Only control bytes for the speaker's own counter matter; an access mode of 0 latches the
    // count for reading and leaves the counter as it is.
    const std::uint8_t access = (value >> kAccessShift) & kAccessMask;
    if ((value >> kCounterSelectShift) != (e.hw->control_byte >> kCounterSelectShift) ||
        access == 0)
        return;
    e.access = access;
    e.high_next = access == kAccessHigh;
    e.counting = false; // a new mode stops the counter until its count is loaded
}

void KernelSpeaker::writeCounter(Emulation& e, std::uint8_t value) noexcept {
    switch (e.access) {
    case kAccessLow:
        e.count = value;
        e.counting = true;
        break;
    case kAccessHigh:
        e.count = static_cast<std::uint16_t>(value << 8);
        e.counting = true;
        break;
    case kAccessLowHigh:
        if (e.high_next) {
            e.count = static_cast<std::uint16_t>((e.count & 0x00FF) | value << 8);
            e.counting = true;
        } else {
            e.count = value;
        }
        e.high_next = !e.high_next;
        break;
    default: break; // no control byte yet: the write goes nowhere
    }
}

void KernelSpeaker::update() noexcept {
    int tone_hz = 0;
    for (const Emulation& e : m_machines) {
        if (!e.counting || !speakerGateOn(*e.hw, e.gate)) continue;
        const int count = e.count == 0 ? kCountOfZero : e.count;
        tone_hz = (e.hw->timer_clock_hz + count / 2) / count;
        break;
    }
    if (tone_hz != m_sounding_hz) drive(tone_hz);
}

void KernelSpeaker::drive(int tone_hz) noexcept {
    m_sounding_hz = tone_hz;
    if (m_fd < 0) return;
    // The kernel's speaker is a device of the machine: a failed write leaves it as it was, and
    // there is nobody on the timer thread to tell.
    if (m_kind == SpeakerDevice::Kind::InputEvent) {
        input_event events[2] = {};
        events[0].type = EV_SND;
        events[0].code = SND_TONE;
        events[0].value = tone_hz;
        events[1].type = EV_SYN;
        events[1].code = SYN_REPORT;
        [[maybe_unused]] const ssize_t written = ::write(m_fd, events, sizeof events);
    } else {
        const int divisor = tone_hz == 0 ? 0 : kConsoleTimerHz / tone_hz;
        ::ioctl(m_fd, KIOCSOUND, divisor);
    }
}

} // namespace tavy
