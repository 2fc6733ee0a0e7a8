#pragma once
// A serial port as a Morse key and keying line: the modem-status lines DSR (dot or straight key)
// and CTS (dash) are read, DTR and RTS are driven. Nothing else of the port is touched: no data
// flows, and speed, framing and the terminal settings stay as the system left them.
//
// The list of ports is "COM1".."COM8" (/dev/ttyS0../dev/ttyS7) followed by the USB adapters found
// (/dev/ttyUSB*, /dev/ttyACM*). `OpenRsDev` opens an entry exclusively: TIOCEXCL keeps other
// programs out, and an flock keeps out even programs running as root (which TIOCEXCL lets through);
// a second open of a port held by a practice fails. RTS goes off right after opening; closing is
// destroying the SerialPort.
//
// A port that vanishes while open (unplugged adapter: EIO) gives no contacts and ignores line
// changes; nothing crashes.
//
// The key on DSR and CTS is also an edge source: a `ModemLineWatch` thread reports each change of
// the lines as it happens.
//
// Thread contract: open and destroy on the practice thread; setRts, setDtr and modemStatus on the
// timer or practice thread (one ioctl each, never blocking: the port is opened non-blocking);
// startEdges and stopEdges on the practice thread.

#include "engine/key_edge.h"
#include "engine/serial_lines.h"
#include "platform/device_survey.h"
#include "platform/modem_line_watch.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tavy {

// The ports of the RSDev list, for devices under dev_dir (tests give another folder).
std::vector<SerialPortFinding> serialPortList(const std::filesystem::path& dev_dir = "/dev");

enum class LineWait { Changed, Interrupted, Unsupported, Failed };

// The modem-control requests of a terminal (TIOCMBIS, TIOCMBIC, TIOCMGET with TIOCM_* bits). The
// port's own is ioctl on its descriptor; tests record the requests.
class ModemControl {
public:
    virtual ~ModemControl() = default;
    virtual bool setLines(int tiocm_bits) noexcept = 0;
    virtual bool clearLines(int tiocm_bits) noexcept = 0;
    virtual bool getLines(int& tiocm_bits) noexcept = 0;
    // Blocks until one of the lines changes (TIOCMIWAIT). A signal ends the wait (Interrupted);
    // a driver that cannot wait says Unsupported at once.
    virtual LineWait waitLines(int tiocm_bits) noexcept {
        (void)tiocm_bits;
        return LineWait::Unsupported;
    }
};

class SerialPort final : public SerialLines, private KeyEdgeSource {
public:
    // Opens the device exclusively; nullptr when it does not exist, is not a terminal, or is held
    // by another program.
    static std::unique_ptr<SerialPort> open(const std::string& device_path);

    // Takes over a port's modem control and switches RTS off.
    explicit SerialPort(std::unique_ptr<ModemControl> control);

    void setRts(bool on) noexcept override;
    void setDtr(bool on) noexcept override;
    bool modemStatus(std::uint32_t& bits) noexcept override;
    KeyEdgeSource* edgeSource() noexcept override { return this; }

private:
    void startEdges(KeyEdgeSink& lane, const Clock& clock) override { m_watch.start(lane, clock); }
    void stopEdges() noexcept override { m_watch.stop(); }
    int contactsNow() noexcept override;

    std::unique_ptr<ModemControl> m_control;
    ModemLineWatch m_watch{*m_control};
};

// The port of entry `rs_dev` of the list, opened as above; nullptr when no entry is chosen (a
// position outside the list) or the port cannot be opened.
std::unique_ptr<SerialPort> OpenRsDev(const std::vector<SerialPortFinding>& ports, int rs_dev);

} // namespace tavy
