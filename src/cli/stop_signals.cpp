/*
 * The handler records the first signal in an atomic and sends its number as one byte through a
 * pipe, and a waiter thread blocked on the read end runs the stop action under the mutex. The pipe
 * must exist before the handlers are installed, since they write to it. The destructor sends a
 * zero byte down the same pipe to end the thread, then joins it.
 */
#include "cli/stop_signals.h"

#include <SDL_hints.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace tavy {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGPIPE};
constexpr char kShutDown = 0;

std::atomic<int> g_caught{0};
int g_wake_write = -1; // written by the handler

void onSignal(int signal) {
    int none = 0;
    if (!g_caught.compare_exchange_strong(none, signal)) {
        // A second Ctrl-C or SIGTERM means now. A broken pipe repeats on every write: ignored.
        if (signal == SIGPIPE) return;
        // The signal is blocked while its own handler runs, so the raised one takes effect when
        // the handler returns.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const char byte = static_cast<char>(signal);
    // write can change errno, which the interrupted code may be about to read.
    const int saved = errno;
    [[maybe_unused]] const auto ignored = ::write(g_wake_write, &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals() {
    // SDL would install handlers of its own and swallow SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
    m_wake_read = fds[0];
    g_wake_write = fds[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
    m_waiter = std::thread([this] { waitForSignals(); });
}

StopSignals::~StopSignals() {
    [[maybe_unused]] const auto ignored = ::write(g_wake_write, &kShutDown, 1);
    m_waiter.join();
}

void StopSignals::setStopAction(std::function<void()> stop) {
    std::lock_guard lock(m_mutex);
    m_stop = std::move(stop);
    // The waiter uses up its byte even when no action is set, so an earlier signal is answered
    // from g_caught, here on the caller's thread.
    if (m_stop && g_caught.load() != 0) m_stop();
}

int StopSignals::caught() const {
    return g_caught.load();
}

void StopSignals::endByCaughtSignal() const {
    const int signal = caught();
    if (signal == 0) return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    // A signal blocked in this thread would only stay pending after raise, and the process would
    // run on.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
}

void StopSignals::waitForSignals() {
    for (;;) {
        pollfd wake{m_wake_read, POLLIN, 0};
        if (::poll(&wake, 1, -1) < 0) continue; // EINTR
        char byte = kShutDown;
        if (::read(m_wake_read, &byte, 1) != 1 || byte == kShutDown) return;
        // Holding the mutex through the call makes setStopAction wait for a running action, so the
        // action itself must not call setStopAction.
        std::lock_guard lock(m_mutex);
        if (m_stop) m_stop();
    }
}

} // namespace tavy
