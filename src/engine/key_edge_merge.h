#pragma once
// The key's edges as its sources report them, handed to the decoder's timer thread and merged
// there into one stream of changes of the OR-ed contacts, in time order.
//
// Each source reports into a lane of its own, a lock-free ring with one producer (the source's
// thread) and one consumer (the timer thread), and every report wakes the timer, so the timer
// sees an edge at once instead of at its next tick.
//
// Thread contract: start and stop on the practice thread, start before the timer runs and stop
// after its last tick or before it can no longer matter; take on the timer thread, which never
// allocates, locks or blocks here.

#include "engine/clock.h"
#include "engine/key_edge.h"
#include "engine/spsc_ring.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace tavy {

class KeyEdgeMerge {
public:
    static constexpr std::size_t kMaxSources = 3;

    explicit KeyEdgeMerge(Clock& clock);
    ~KeyEdgeMerge() { stop(); }
    KeyEdgeMerge(const KeyEdgeMerge&) = delete;
    KeyEdgeMerge& operator=(const KeyEdgeMerge&) = delete;

    // Practice thread, before the timer starts: adds a source and starts its reports; at most
    // kMaxSources.
    void add(KeyEdgeSource& source);
    // Practice thread: the timer every report wakes, once it runs.
    void wakes(unsigned timer_id) noexcept { m_timer.store(timer_id, std::memory_order_release); }
    // Practice thread: stops every source's reports.
    void stop() noexcept;

    // Timer thread: takes every edge reported so far, the earliest of the lanes first, and calls
    // apply(KeyEdge) with each change of the OR-ed contacts. An edge never goes back in time:
    // one stamped before `not_before` (reported from before the tick that came first) or before
    // an edge already taken is placed at that time. The contacts the sources had at their start
    // count as a change at `not_before` the first time.
    template <typename Apply> void take(TimeNs not_before, Apply&& apply);

    // Reports lost because a lane was full (the timer thread was held up for that long).
    unsigned long lost() const noexcept { return m_lost.load(std::memory_order_relaxed); }

private:
    class Lane final : public KeyEdgeSink {
    public:
        Lane(KeyEdgeMerge& merge) : m_merge(merge) {}
        void keyEdge(const KeyEdge& edge) noexcept override;
        SpscRing<KeyEdge, 64> ring;
        KeyEdgeSource* source = nullptr;
        int contacts = 0; // the timer thread's view of this source

    private:
        KeyEdgeMerge& m_merge;
    };

    int contacts() const noexcept;

    Clock& m_clock;
    std::array<Lane, kMaxSources> m_lanes{Lane{*this}, Lane{*this}, Lane{*this}};
    std::size_t m_count = 0;
    std::atomic<unsigned> m_timer{0};
    std::atomic<unsigned long> m_lost{0};
    int m_contacts = 0;  // the OR-ed contacts as last handed on (timer thread)
    TimeNs m_lastNs = 0; // the time of the last edge handed on (timer thread)
};

template <typename Apply> void KeyEdgeMerge::take(TimeNs not_before, Apply&& apply) {
    if (m_lastNs < not_before) m_lastNs = not_before;
    for (;;) {
        Lane* earliest = nullptr;
        for (std::size_t i = 0; i < m_count; ++i) {
            const KeyEdge* edge = m_lanes[i].ring.front();
            if (edge != nullptr && (earliest == nullptr || edge->t < earliest->ring.front()->t))
                earliest = &m_lanes[i];
        }
        if (earliest == nullptr) break;
        KeyEdge edge = *earliest->ring.front();
        earliest->ring.pop();
        earliest->contacts = edge.contacts;
        const int now = contacts();
        if (now == m_contacts) continue; // another source still holds the same contacts
        if (edge.t < m_lastNs) edge.t = m_lastNs;
        m_lastNs = edge.t;
        m_contacts = now;
        apply(KeyEdge{edge.t, now});
    }
    // The sources' contacts at their start, when nothing has changed them since.
    if (const int now = contacts(); now != m_contacts) {
        m_contacts = now;
        apply(KeyEdge{m_lastNs, now});
    }
}

} // namespace tavy
