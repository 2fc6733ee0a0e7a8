/*
 * Lists serial ports and drives one port's modem lines for keying. An opened descriptor passes to
 * a TtyModemControl, which SerialPort owns and sends all its line requests through. Input runs the
 * other way in two steps: the terminal's TIOCM bits become MS_* status bits, and those become key
 * contacts. Failures come back as a null port, a false result or no contacts.
 */
#include "platform/serial_port.h"

#include "engine/key_source.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <tuple>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tavy {

namespace {

constexpr int kComPorts = 8;

// Modem control by ioctl on the port's descriptor, which it owns and closes.
class TtyModemControl final : public ModemControl {
public:
    explicit TtyModemControl(int fd) : m_fd(fd) {}
    ~TtyModemControl() override { ::close(m_fd); } // also releases the flock
    TtyModemControl(const TtyModemControl&) = delete;
    TtyModemControl& operator=(const TtyModemControl&) = delete;

    bool setLines(int tiocm_bits) noexcept override {
        return ::ioctl(m_fd, TIOCMBIS, &tiocm_bits) == 0;
    }
    bool clearLines(int tiocm_bits) noexcept override {
        return ::ioctl(m_fd, TIOCMBIC, &tiocm_bits) == 0;
    }
    bool getLines(int& tiocm_bits) noexcept override {
        return ::ioctl(m_fd, TIOCMGET, &tiocm_bits) == 0;
    }
    // TIOCMIWAIT takes the mask by value, while the other requests take a pointer to it. The errno
    // values that mean the driver lacks the request are kept apart from real failures, so a caller
    // can tell a port that cannot wait from one that broke.
    LineWait waitLines(int tiocm_bits) noexcept override {
        if (::ioctl(m_fd, TIOCMIWAIT, tiocm_bits) == 0) return LineWait::Changed;
        switch (errno) {
        case EINTR: return LineWait::Interrupted;
        case EINVAL:
        case ENOTTY:
        case ENOSYS: return LineWait::Unsupported;
        default: return LineWait::Failed;
        }
    }

private:
    const int m_fd;
};

// Adapter names sort by kind, then by number: ttyACM2 before ttyACM10.
bool adapterBefore(const std::string& a, const std::string& b) {
    // Comparing the digit count before the digits gives numeric order without parsing: ttyACM2
    // becomes {ttyACM, 1, 2} and ttyACM10 becomes {ttyACM, 2, 10}, so 2 sorts first, where plain
    // text order would put 10 first. The views point into the compared names and live only for the
    // comparison.
    const auto split = [](const std::string& name) {
        const std::size_t digits = name.find_first_of("0123456789");
        const std::string_view stem = std::string_view(name).substr(0, digits);
        const std::string_view number = digits == std::string::npos
                                            ? std::string_view{}
                                            : std::string_view(name).substr(digits);
        return std::tuple{stem, number.size(), number};
    };
    return split(a) < split(b);
}

} // namespace

std::vector<SerialPortFinding> serialPortList(const std::filesystem::path& dev_dir) {
    std::vector<SerialPortFinding> ports;
    for (int n = 0; n < kComPorts; ++n)
        ports.push_back(
            {"COM" + std::to_string(n + 1), (dev_dir / ("ttyS" + std::to_string(n))).string()});

    std::vector<std::string> adapters;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range, and the list then
    // holds just the COM entries.
    for (const auto& entry : std::filesystem::directory_iterator(dev_dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("ttyUSB") || name.starts_with("ttyACM")) adapters.push_back(name);
    }
    std::sort(adapters.begin(), adapters.end(), adapterBefore);
    for (const std::string& name : adapters) {
        const std::string path = (dev_dir / name).string();
        ports.push_back({path, path});
    }
    return ports;
}

std::unique_ptr<SerialPort> SerialPort::open(const std::string& device_path) {
    // O_NONBLOCK keeps open from waiting for a carrier, and O_NOCTTY keeps the port from becoming
    // the controlling terminal. O_CLOEXEC matters for the lock too: a started program that
    // inherited the descriptor would keep the flock held after this one closes it.
    const int fd = ::open(device_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The flock first: TIOCEXCL marks the terminal itself, so setting it on a port another program
    // holds would lock that program out of its own port. TIOCEXCL also proves a terminal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SerialPort>(std::make_unique<TtyModemControl>(fd));
}

// The control must not be null: m_watch is bound to it during construction. It is declared before
// m_watch, so it also outlives the watch on destruction.
SerialPort::SerialPort(std::unique_ptr<ModemControl> control) : m_control(std::move(control)) {
    setRts(false);
}

void SerialPort::setRts(bool on) noexcept {
    // A failure (a vanished port) leaves nothing to do: the line is gone with it.
    if (on)
        m_control->setLines(TIOCM_RTS);
    else
        m_control->clearLines(TIOCM_RTS);
}

void SerialPort::setDtr(bool on) noexcept {
    if (on)
        m_control->setLines(TIOCM_DTR);
    else
        m_control->clearLines(TIOCM_DTR);
}

bool SerialPort::modemStatus(std::uint32_t& bits) noexcept {
    int lines = 0;
    if (!m_control->getLines(lines)) return false;
    // On failure the caller's bits stay untouched. With CTS raised and DSR low, the result is
    // MS_CTS_ON alone, which contactsNow turns into KEY_DASH.
    bits = ((lines & TIOCM_DSR) != 0 ? MS_DSR_ON : 0) | ((lines & TIOCM_CTS) != 0 ? MS_CTS_ON : 0);
    return true;
}

int SerialPort::contactsNow() noexcept {
    std::uint32_t bits = 0;
    if (!modemStatus(bits)) return 0;
    return ((bits & MS_DSR_ON) != 0 ? KEY_DOT : 0) | ((bits & MS_CTS_ON) != 0 ? KEY_DASH : 0);
}

std::unique_ptr<SerialPort> OpenRsDev(const std::vector<SerialPortFinding>& ports, int rs_dev) {
    if (rs_dev < 0 || static_cast<std::size_t>(rs_dev) >= ports.size()) return nullptr;
    return SerialPort::open(ports[static_cast<std::size_t>(rs_dev)].path);
}

} // namespace tavy
