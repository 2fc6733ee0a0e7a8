#pragma once
// The reporting side of a `KeyEdgeSource`: the lane that hears the source's changes now, and a
// stop that another thread can call while a report is on its way.
//
// Thread contract: start and stop on the practice thread; report on the source's one reporting
// thread, lock-free (when nobody stops it, an atomic count and the lane's own push).

#include "engine/key_edge.h"

#include <atomic>

namespace tavy {

class KeyEdgeReporter {
public:
    void start(KeyEdgeSink& lane, const Clock& clock) noexcept {
        m_clock.store(&clock, std::memory_order_relaxed);
        m_lane.store(&lane, std::memory_order_seq_cst);
    }

    // When it returns, no report reaches the lane any more.
    void stop() noexcept {
        m_lane.store(nullptr, std::memory_order_seq_cst);
        for (int busy = m_busy.load(std::memory_order_seq_cst); busy != 0;
             busy = m_busy.load(std::memory_order_seq_cst))
            m_busy.wait(busy);
    }

    // The source's contacts changed to `contacts` now.
    void report(int contacts) noexcept {
        m_busy.fetch_add(1, std::memory_order_seq_cst);
        if (KeyEdgeSink* lane = m_lane.load(std::memory_order_seq_cst)) {
            const Clock* clock = m_clock.load(std::memory_order_relaxed);
            lane->keyEdge(KeyEdge{clock->now(), contacts});
        }
        m_busy.fetch_sub(1, std::memory_order_seq_cst);
        m_busy.notify_all();
    }

private:
    std::atomic<KeyEdgeSink*> m_lane{nullptr};
    std::atomic<const Clock*> m_clock{nullptr};
    std::atomic<int> m_busy{0};
};

} // namespace tavy
