#pragma once
// Writes practices into the history on a thread of its own, so the window never waits on the disk.
// `append` hands a record over and returns at once; the thread opens the file when it first has
// something to write and writes the records in the order they came, each in its own transaction.
//
// A record that cannot be written (the file cannot be opened, the disk is full, another program
// held the lock past the busy timeout) stays first in line: the writer says so once through the
// problem sink and tries again when the next record arrives and when it closes. What still cannot
// be written when it closes is counted in a last message.
//
// Threads: `append`, `flush` and the destructor on any one owning thread; the problem sink is
// called on the writer's thread, never with its lock held.

#include "history/practice_record.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavy {

class HistoryStore;

class HistoryWriter {
public:
    using ProblemSink = std::function<void(const QString& message)>;

    HistoryWriter(QString path, ProblemSink problems);
    // Writes what is still waiting, then ends the thread.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void append(PracticeRecord record);

    // Waits until every record handed over so far is written, or the writer is stuck on one it
    // cannot write. True when nothing is left waiting.
    bool flush();

private:
    void run();
    // One attempt at the first record waiting; true when it was written.
    bool writeFirst(std::unique_lock<std::mutex>& lock, std::unique_ptr<HistoryStore>& store);

    const QString m_path;
    const ProblemSink m_problems;

    std::mutex m_mutex;
    std::condition_variable m_wake;       // a record came, or the writer is to stop
    std::condition_variable m_progress;   // the waiting line shrank or the writer got stuck
    std::deque<PracticeRecord> m_waiting; // under m_mutex; the first is being written
    bool m_stuck = false;    // under m_mutex: the first record failed; cleared by a new one
    bool m_stopping = false; // under m_mutex
    std::thread m_thread;    // last: starts once everything above exists
};

} // namespace tavy
