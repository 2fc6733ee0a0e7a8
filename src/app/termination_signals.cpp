/*
 * Turns SIGTERM and SIGINT into a call of m_close on the Qt event loop. The handler writes the
 * signal number to a pipe, the notifier wakes on the read end, and its lambda empties the pipe
 * before calling.
 */
#include "app/termination_signals.h"

#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace tavy {

namespace {

int g_signal_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal_number) {
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe[1], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> close, QObject* parent)
    : QObject(parent), m_close(std::move(close)) {
    // Non-blocking, so the drain loop ends once the pipe is empty and a full pipe cannot stall the
    // handler.
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe2: cannot watch the termination signals");
    m_notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[16];
        // Signals that pile up before the loop gets here are drained together and give one m_close
        // call.
        while (::read(g_signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        m_close();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // The default handling is back before the pipe closes, so a later signal does not write to a
    // closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_signal_pipe[0]);
    ::close(g_signal_pipe[1]);
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
}

} // namespace tavy
