#include "history/history_writer.h"

#include "history/history_store.h"

#include <memory>

namespace tavy {
namespace {

QString writeProblem(const QString& reason) {
    return QStringLiteral(
               "練習の記録を保存できませんでした。次の練習の後にもう一度保存します。\n%1")
        .arg(reason);
}

} // namespace

HistoryWriter::HistoryWriter(QString path, ProblemSink problems)
    : m_path(std::move(path)), m_problems(std::move(problems)), m_thread([this] { run(); }) {}

HistoryWriter::~HistoryWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void HistoryWriter::append(PracticeRecord record) {
    // Local time is resolved here, once: the C library's time-zone state is not safe to consult
    // from two threads at once, and the writer's conversions of a fixed offset never consult it.
    record.started = record.started.toOffsetFromUtc(record.started.offsetFromUtc());
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(record));
        m_stuck = false;
    }
    m_wake.notify_one();
}

bool HistoryWriter::flush() {
    std::unique_lock lock(m_mutex);
    m_progress.wait(lock, [this] { return m_waiting.empty() || m_stuck; });
    return m_waiting.empty();
}

void HistoryWriter::run() {
    std::unique_ptr<HistoryStore> store;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || (!m_waiting.empty() && !m_stuck); });
        if (m_stopping) break;
        if (!writeFirst(lock, store)) {
            m_stuck = true;
            m_progress.notify_all();
        }
    }
    // Closing: one more try for what waits, however it went before.
    while (!m_waiting.empty() && writeFirst(lock, store)) {
    }
    if (!m_waiting.empty()) {
        const auto lost = m_waiting.size();
        lock.unlock();
        m_problems(QStringLiteral("保存できなかった練習の記録が %1 件あります。").arg(lost));
    }
}

bool HistoryWriter::writeFirst(std::unique_lock<std::mutex>& lock,
                               std::unique_ptr<HistoryStore>& store) {
    // The first record stays in line while it is written: only this thread removes records.
    const PracticeRecord& record = m_waiting.front();
    const bool report = !m_stuck && !m_stopping;
    lock.unlock();
    std::optional<QString> problem;
    try {
        if (!store) store = std::make_unique<HistoryStore>(m_path);
        problem = store->append(record);
    } catch (const HistoryError& error) {
        problem = error.message();
    }
    if (problem) {
        // A file that failed may come right when opened again (a folder made writable, space
        // freed): the next try starts afresh.
        store.reset();
        if (report) m_problems(writeProblem(*problem));
    }
    lock.lock();
    if (problem) return false;
    m_waiting.pop_front();
    m_progress.notify_all();
    return true;
}

} // namespace tavy
