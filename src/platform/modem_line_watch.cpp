#include "platform/modem_line_watch.h"

#include "engine/key_source.h"
#include "platform/serial_port.h"

#include <cassert>
#include <chrono>
#include <csignal>
#include <mutex>

#include <pthread.h>
#include <sys/ioctl.h>
#include <time.h>

namespace tavy {

namespace {

// The signal that ends a watching thread's wait; nothing else in the program uses it.
int wakeSignal() {
    return SIGRTMIN;
}

void ignoreWake(int) {}

// Once per process: the handler that only interrupts, without SA_RESTART.
void installWakeHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = &ignoreWake;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(wakeSignal(), &action, nullptr);
    });
}

int contactsOfLines(int tiocm_bits) {
    return ((tiocm_bits & TIOCM_DSR) != 0 ? KEY_DOT : 0) |
           ((tiocm_bits & TIOCM_CTS) != 0 ? KEY_DASH : 0);
}

// How long the stop waits for the thread before it sends the signal again.
constexpr auto kResendWait = std::chrono::milliseconds(1);

} // namespace

void ModemLineWatch::start(KeyEdgeSink& lane, const Clock& clock) {
    assert(!m_thread.joinable());
    installWakeHandler();
    m_stop.store(false, std::memory_order_relaxed);
    m_done.store(false, std::memory_order_relaxed);
    m_edges.start(lane, clock);
    m_thread = std::thread([this] { run(); });
}

void ModemLineWatch::stop() noexcept {
    if (!m_thread.joinable()) return;
    m_stop.store(true, std::memory_order_release);
    while (!m_done.load(std::memory_order_acquire)) {
        pthread_kill(m_thread.native_handle(), wakeSignal());
        std::this_thread::sleep_for(kResendWait);
    }
    m_thread.join();
    m_edges.stop();
}

void ModemLineWatch::run() noexcept {
    // The thread inherits its starter's mask; the wake must reach it.
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, wakeSignal());
    pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);

    int last = -1; // nothing reported yet
    while (!m_stop.load(std::memory_order_acquire)) {
        int lines = 0;
        const bool read = m_control.getLines(lines);
        const int contacts = read ? contactsOfLines(lines) : 0;
        if (contacts != last) m_edges.report(contacts);
        last = contacts;
        if (!read) break; // the port is gone: its contacts are open

        const LineWait waited = m_control.waitLines(TIOCM_DSR | TIOCM_CTS);
        if (waited == LineWait::Failed) {
            if (last != 0) m_edges.report(0);
            break;
        }
        if (waited == LineWait::Unsupported) {
            // Interrupted by the stop's signal like the wait itself.
            const timespec poll{0, kPollMs * 1'000'000L};
            nanosleep(&poll, nullptr);
        }
    }
    m_done.store(true, std::memory_order_release);
}

} // namespace tavy
