#pragma once
// The serial key's edges as they happen: a thread of its own blocks in TIOCMIWAIT until DSR or CTS
// changes, reads the lines and reports the contacts (DSR dot or straight key, CTS dash) with the
// moment it woke. A port whose driver cannot wait on its lines is read every kPollMs instead; a
// port that fails (an unplugged adapter) reports its contacts open and the watch ends.
//
// Stopping must end a wait that may last for ever: the stop sends the watching thread a signal
// whose handler does nothing and does not restart the call, so the ioctl returns EINTR and the
// thread sees the stop. It sends it again until the thread has finished, so a signal that lands
// just before the thread enters the wait is not the last.
//
// Thread contract: start and stop (and destruction) on the practice thread; the reports come on
// the watching thread.

#include "engine/key_edge.h"
#include "engine/key_edge_reporter.h"

#include <atomic>
#include <thread>

namespace tavy {

class ModemControl;

class ModemLineWatch {
public:
    static constexpr int kPollMs = 1;

    explicit ModemLineWatch(ModemControl& control) : m_control(control) {}
    ~ModemLineWatch() { stop(); }
    ModemLineWatch(const ModemLineWatch&) = delete;
    ModemLineWatch& operator=(const ModemLineWatch&) = delete;

    // Starts the watching thread, reporting into `lane`; once.
    void start(KeyEdgeSink& lane, const Clock& clock);
    // Ends the thread, whether it waits or works; no report after it returns.
    void stop() noexcept;

private:
    void run() noexcept;

    ModemControl& m_control;
    KeyEdgeReporter m_edges;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace tavy
