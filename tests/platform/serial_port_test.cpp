/*
 * Exercises SerialPort from three sides. Opening, locking and the loss of a device run on real
 * pseudo-terminals, whose path is handed to SerialPort::open or OpenRsDev. These have no modem
 * lines, so RTS, DTR, DSR and CTS go through a recording ModemControl that shares its log and line
 * state with the fixture. The port list is built from a temporary folder filled with device names,
 * and one test links a pseudo-terminal into it to follow an entry from listing to opening.
 */
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tavy {
namespace {

namespace fs = std::filesystem;

// A pseudo-terminal: its subsidiary end stands in for a serial port's device.
class PseudoTerminal {
public:
    PseudoTerminal() : m_main(::posix_openpt(O_RDWR | O_NOCTTY)) {
        // If any step fails the path stays empty, which some tests assert against before they use
        // it.
        if (m_main >= 0 && ::grantpt(m_main) == 0 && ::unlockpt(m_main) == 0)
            m_path = ::ptsname(m_main);
    }
    ~PseudoTerminal() { closeMain(); }
    const std::string& path() const { return m_path; }
    void closeMain() {
        if (m_main >= 0) ::close(m_main);
        // Marks the descriptor as closed, so the destructor does not close the number again after
        // a test has called closeMain(); by then it could belong to another file.
        m_main = -1;
    }

private:
    int m_main;
    std::string m_path;
};

TEST(SerialPortOpen, freePort_opens) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    EXPECT_NE(SerialPort::open(pty.path()), nullptr);
}

TEST(SerialPortOpen, portHeldByAPractice_cannotBeOpenedAgain_untilItIsClosed) {
    // This holds for root too: the lock is not TIOCEXCL alone.
    PseudoTerminal pty;
    auto first = SerialPort::open(pty.path());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SerialPort::open(pty.path()), nullptr);
    // Destroying the port is what releases the lock; the open that was just refused now succeeds
    // on the same path.
    first.reset();
    EXPECT_NE(SerialPort::open(pty.path()), nullptr);
}

TEST(SerialPortOpen, missingDeviceOrNonTerminal_givesNoPort) {
    EXPECT_EQ(SerialPort::open("/dev/ttyS-no-such-port"), nullptr);
    // /dev/null exists and can be opened, but it is no terminal.
    EXPECT_EQ(SerialPort::open("/dev/null"), nullptr);
    EXPECT_EQ(SerialPort::open(""), nullptr);
}

TEST(SerialPortOpen, failedOpen_leavesTheHoldersPortUsableByItsHolder) {
    // A refused open must not leave the terminal marked exclusive behind: the holder may reopen.
    PseudoTerminal pty;
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    const int holder = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    // flock() locks belong to the open file description, so this one conflicts with the port's own
    // open even within one process.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(SerialPort::open(pty.path()), nullptr);
    int excl = 0;
    // Reads the terminal's exclusive flag through the holder's descriptor, which stays usable
    // whatever the flag says.
    ASSERT_EQ(::ioctl(holder, TIOCGEXCL, &excl), 0);
    EXPECT_EQ(excl, 0);
    ::close(holder);
}

TEST(SerialPortOpen, portWhoseOtherEndVanished_givesNoContactsAndDoesNotCrash) {
    PseudoTerminal pty;
    auto port = SerialPort::open(pty.path());
    ASSERT_NE(port, nullptr);
    pty.closeMain(); // like an adapter pulled out: every request now fails with EIO
    std::uint32_t bits = 0;
    EXPECT_FALSE(port->modemStatus(bits));
    // Neither call has a result to check here; the test only needs them to return.
    port->setRts(true);
    port->setDtr(true);
}

TEST(OpenRsDev, opensTheChosenEntry_andNothingForAPositionOutsideTheList) {
    PseudoTerminal pty;
    // Entry 0 is in range but its device is missing, so position 0 fails in opening, while 2 and
    // -1 fail as positions.
    const std::vector<SerialPortFinding> ports{{"COM1", "/dev/ttyS-no-such-port"},
                                               {pty.path(), pty.path()}};
    EXPECT_NE(OpenRsDev(ports, 1), nullptr);
    EXPECT_EQ(OpenRsDev(ports, 0), nullptr);
    EXPECT_EQ(OpenRsDev(ports, 2), nullptr);
    EXPECT_EQ(OpenRsDev(ports, -1), nullptr);
}

// The modem lines through a recording ModemControl.
class RecordingModemControl final : public ModemControl {
public:
    struct Request {
        char op; // '+' set, '-' clear
        int bits;
        bool operator==(const Request&) const = default;
    };
    // Keeps references, because the port takes ownership of the control and the test must still
    // read the log and change the lines afterwards. All three must outlive the port.
    RecordingModemControl(std::vector<Request>& log, int& lines, bool& readable)
        : m_log(log), m_lines(lines), m_readable(readable) {}
    bool setLines(int bits) noexcept override {
        m_log.push_back({'+', bits});
        return true;
    }
    bool clearLines(int bits) noexcept override {
        m_log.push_back({'-', bits});
        return true;
    }
    bool getLines(int& bits) noexcept override {
        // The bits are filled in even when the read is reported as failed, so a caller has to go
        // by the return value.
        bits = m_lines;
        return m_readable;
    }

private:
    std::vector<Request>& m_log;
    int& m_lines;
    bool& m_readable;
};

class SerialPortLines : public ::testing::Test {
protected:
    using Request = RecordingModemControl::Request;
    // These three are declared before the port on purpose: its constructor already writes to the
    // log, and members are destroyed in reverse order, so the port goes first.
    std::vector<Request> log;
    int lines = 0;
    bool readable = true;
    SerialPort port{std::make_unique<RecordingModemControl>(log, lines, readable)};
};

TEST_F(SerialPortLines, rtsIsSwitchedOff_assoonAsThePortIsTakenOver) {
    EXPECT_EQ(log, (std::vector<Request>{{'-', TIOCM_RTS}}));
}

TEST_F(SerialPortLines, rtsAndDtr_areRaisedAndDroppedOneLineAtATime) {
    // Drops the RTS request logged when the fixture built the port.
    log.clear();
    port.setRts(true);
    port.setRts(false);
    port.setDtr(true);
    port.setDtr(false);
    const std::vector<Request> expected{
        {'+', TIOCM_RTS}, {'-', TIOCM_RTS}, {'+', TIOCM_DTR}, {'-', TIOCM_DTR}};
    EXPECT_EQ(log, expected);
}

TEST_F(SerialPortLines, dsrAndCts_becomeTheModemStatusBits_andNoOtherLineDoes) {
    struct Case {
        int lines;
        std::uint32_t bits;
    };
    // Input and output lines that must not show up in the status: others | TIOCM_CTS has to yield
    // MS_CTS_ON alone.
    const int others = TIOCM_CD | TIOCM_RI | TIOCM_RTS | TIOCM_DTR;
    for (const Case c : {Case{0, 0}, Case{TIOCM_DSR, MS_DSR_ON}, Case{TIOCM_CTS, MS_CTS_ON},
                         Case{TIOCM_DSR | TIOCM_CTS, MS_DSR_ON | MS_CTS_ON}, Case{others, 0},
                         Case{others | TIOCM_CTS, MS_CTS_ON}}) {
        lines = c.lines;
        // Starts from a non-zero pattern, so the case without lines passes only if modemStatus
        // overwrites the value instead of adding bits to it.
        std::uint32_t bits = 0xdead;
        ASSERT_TRUE(port.modemStatus(bits));
        EXPECT_EQ(bits, c.bits) << std::hex << c.lines;
    }
}

TEST_F(SerialPortLines, unreadableStatus_isReportedAsFailure) {
    readable = false;
    // DSR is on, so the failure comes from the unreadable status and not from an idle line.
    lines = TIOCM_DSR;
    std::uint32_t bits = 0;
    EXPECT_FALSE(port.modemStatus(bits));
}

class SerialPortListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dev = fs::temp_directory_path() / ("tavy-dev-" + std::to_string(::getpid()));
        fs::create_directories(dev);
    }
    void TearDown() override { fs::remove_all(dev); }
    // Creates an ordinary one-byte file; a name in the folder is enough for the list.
    void touch(const char* name) { std::ofstream(dev / name).put('\0'); }
    fs::path dev;
};

TEST_F(SerialPortListTest, comPortsComeFirst_thenUsbAdaptersInNumberOrder) {
    // Created out of order, with two names that must not be listed: ttyS9 lies beyond the eight
    // COM ports and tty0 is no adapter. ttyUSB10 must follow ttyUSB2, which plain text order would
    // reverse.
    for (const char* name : {"ttyUSB10", "ttyACM0", "ttyUSB2", "ttyS9", "tty0", "ttyUSB0"})
        touch(name);
    const auto ports = serialPortList(dev);
    std::vector<std::string> names;
    for (const auto& port : ports)
        names.push_back(port.name);
    const std::string d = dev.string() + "/";
    const std::vector<std::string> expected{
        "COM1", "COM2", "COM3",        "COM4",        "COM5",        "COM6",
        "COM7", "COM8", d + "ttyACM0", d + "ttyUSB0", d + "ttyUSB2", d + "ttyUSB10"};
    EXPECT_EQ(names, expected);
    // COM numbers start at 1 and ttyS numbers at 0, so COM1 is ttyS0 and COM8 is ttyS7. They are
    // listed although the folder holds neither file.
    EXPECT_EQ(ports[0].path, d + "ttyS0");
    EXPECT_EQ(ports[7].path, d + "ttyS7");
    EXPECT_EQ(ports[11].path, d + "ttyUSB10");
}

TEST_F(SerialPortListTest, usbAdapterPresent_isListedByItsDevice_andOpensAsTheChosenEntry) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    // The entry keeps the link's own name, while opening it follows the link to the
    // pseudo-terminal.
    fs::create_symlink(pty.path(), dev / "ttyUSB0");
    const auto ports = serialPortList(dev);
    // Eight COM ports and one adapter, which puts the adapter at position 8.
    ASSERT_EQ(ports.size(), 9u);
    EXPECT_EQ(ports[8].name, (dev / "ttyUSB0").string());
    auto port = OpenRsDev(ports, 8);
    ASSERT_NE(port, nullptr);
    // Held by the practice: a second open of the same entry is refused.
    EXPECT_EQ(OpenRsDev(ports, 8), nullptr);
    // The COM ports of the stand-in folder do not exist; past the end nothing is opened.
    EXPECT_EQ(OpenRsDev(ports, 0), nullptr);
    EXPECT_EQ(OpenRsDev(ports, 9), nullptr);
}

TEST_F(SerialPortListTest, withoutAdapters_theListIsTheEightComPorts) {
    EXPECT_EQ(serialPortList(dev).size(), 8u);
    // A folder that does not exist counts as one without adapters.
    EXPECT_EQ(serialPortList(dev / "missing").size(), 8u);
}

} // namespace
} // namespace tavy
