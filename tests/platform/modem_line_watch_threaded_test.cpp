// The serial key's watching thread, on a modem control whose wait is a real blocking system call
// (a pseudo-terminal has no modem lines): a test "changes the lines" by writing a byte to a pipe
// the wait reads. No wall-clock bounds: each test waits for what must happen.

#include "platform/modem_line_watch.h"
#include "platform/real_clock.h"
#include "platform/serial_port.h"

#include "engine/key_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

namespace tavy {
namespace {

class PipeModemControl final : public ModemControl {
public:
    explicit PipeModemControl(LineWait without_change = LineWait::Changed)
        : m_without_change(without_change) {
        EXPECT_EQ(::pipe(m_pipe), 0);
    }
    ~PipeModemControl() override {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    bool setLines(int) noexcept override { return true; }
    bool clearLines(int) noexcept override { return true; }
    bool getLines(int& bits) noexcept override {
        bits = lines.load();
        return readable.load();
    }
    LineWait waitLines(int) noexcept override {
        if (m_without_change != LineWait::Changed) return m_without_change;
        waiting.store(true);
        char byte;
        // Blocks until a change is written, or a signal interrupts it.
        const ssize_t n = ::read(m_pipe[0], &byte, 1);
        waiting.store(false);
        return n == 1 ? LineWait::Changed : LineWait::Interrupted;
    }
    void change(int bits) {
        lines.store(bits);
        const char byte = 1;
        EXPECT_EQ(::write(m_pipe[1], &byte, 1), 1);
    }

    std::atomic<int> lines{0};
    std::atomic<bool> readable{true};
    std::atomic<bool> waiting{false};

private:
    const LineWait m_without_change;
    int m_pipe[2] = {-1, -1};
};

class RecordingLane final : public KeyEdgeSink {
public:
    void keyEdge(const KeyEdge& edge) noexcept override {
        std::lock_guard lock(m_mutex);
        contacts.push_back(edge.contacts);
        m_changed.notify_all();
    }
    // Waits until `n` edges have come; false when they do not within a generous limit.
    bool waitFor(std::size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return contacts.size() >= n; });
    }
    std::vector<int> taken() {
        std::lock_guard lock(m_mutex);
        return contacts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> contacts;
};

TEST(ModemLineWatch, reportsEachChangeOfDsrAndCts_asTheWaitEnds) {
    RealClock clock;
    PipeModemControl control;
    RecordingLane lane;
    ModemLineWatch watch(control);
    watch.start(lane, clock);
    ASSERT_TRUE(lane.waitFor(1)); // the lines as the watch starts
    control.change(TIOCM_DSR);
    ASSERT_TRUE(lane.waitFor(2));
    control.change(TIOCM_DSR | TIOCM_RI); // not a key line: no edge
    control.change(TIOCM_CTS | TIOCM_DSR);
    ASSERT_TRUE(lane.waitFor(3));
    control.change(0);
    ASSERT_TRUE(lane.waitFor(4));
    watch.stop();
    EXPECT_EQ(lane.taken(), (std::vector<int>{0, KEY_DOT, KEY_DOT | KEY_DASH, 0}));
}

TEST(ModemLineWatch, stop_endsAWaitThatNoChangeWouldEnd) {
    RealClock clock;
    PipeModemControl control;
    RecordingLane lane;
    ModemLineWatch watch(control);
    watch.start(lane, clock);
    while (!control.waiting.load())
        clock.sleepMs(1);
    watch.stop(); // returns only once the thread has left the blocked read
    EXPECT_FALSE(control.waiting.load());
    control.change(TIOCM_DSR); // after the stop: nobody hears it
    EXPECT_EQ(lane.taken(), (std::vector<int>{0}));
}

TEST(ModemLineWatch, aDriverThatCannotWait_isPolled) {
    RealClock clock;
    PipeModemControl control(LineWait::Unsupported);
    RecordingLane lane;
    ModemLineWatch watch(control);
    watch.start(lane, clock);
    ASSERT_TRUE(lane.waitFor(1));
    control.lines.store(TIOCM_CTS);
    ASSERT_TRUE(lane.waitFor(2));
    watch.stop();
    EXPECT_EQ(lane.taken(), (std::vector<int>{0, KEY_DASH}));
}

TEST(ModemLineWatch, aVanishedPort_opensItsContacts_andTheWatchEnds) {
    RealClock clock;
    PipeModemControl control;
    RecordingLane lane;
    ModemLineWatch watch(control);
    control.lines.store(TIOCM_DSR);
    watch.start(lane, clock);
    ASSERT_TRUE(lane.waitFor(1));
    control.readable.store(false);
    control.change(0);
    ASSERT_TRUE(lane.waitFor(2));
    watch.stop();
    EXPECT_EQ(lane.taken(), (std::vector<int>{KEY_DOT, 0}));
}

} // namespace
} // namespace tavy
