#pragma once
// SIGTERM and SIGINT as closing the main window: the handler only writes to a pipe, which the
// event loop watches; the window then closes as if the user had closed it (a running practice is
// stopped and its end awaited first).

#include <QObject>
#include <QSocketNotifier>

#include <functional>

namespace tavy {

class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    // Installs the handlers. `close` runs on the main thread for every signal received.
    explicit TerminationSignals(std::function<void()> close, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> m_close;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tavy
