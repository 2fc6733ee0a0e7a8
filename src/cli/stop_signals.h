#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGPIPE act as the Stop button: the practice ends as a Stop ends it
// (the memo gets its abort marker), the outputs are finished and every temporary file is removed,
// and then the process ends as the signal's default action would, so the caller sees which signal
// stopped it. A second SIGINT or SIGTERM ends the process at once.
//
// The handler only notes the signal and wakes a thread of this class, which runs the stop action;
// nothing else happens in signal context.
//
// Thread contract: one instance, built first in main() (before SDL or any other thread starts, so
// no library installs its own handlers first) and destroyed last. setStopAction and caught from the
// main thread; the stop action runs on this class's thread.

#include <functional>
#include <mutex>
#include <thread>

namespace tavy {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Runs `stop` at the first signal, or at once when one has already come. An empty action
    // cancels; when this returns, the previous action is not running and will not run.
    void setStopAction(std::function<void()> stop);

    // The first signal caught, or 0.
    int caught() const;

    // Ends the process by the caught signal's default action (standard streams flushed first).
    // Returns only when no signal was caught.
    void endByCaughtSignal() const;

private:
    void waitForSignals();

    int m_wake_read = -1;
    std::mutex m_mutex;
    std::function<void()> m_stop; // guarded by m_mutex
    std::thread m_waiter;
};

} // namespace tavy
