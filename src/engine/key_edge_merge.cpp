#include "engine/key_edge_merge.h"

#include <cassert>

namespace tavy {

KeyEdgeMerge::KeyEdgeMerge(Clock& clock) : m_clock(clock) {}

void KeyEdgeMerge::Lane::keyEdge(const KeyEdge& edge) noexcept {
    if (!ring.tryPush(edge)) m_merge.m_lost.fetch_add(1, std::memory_order_relaxed);
    if (const unsigned timer = m_merge.m_timer.load(std::memory_order_acquire); timer != 0)
        m_merge.m_clock.wakeTimer(timer);
}

void KeyEdgeMerge::add(KeyEdgeSource& source) {
    assert(m_count < kMaxSources);
    Lane& lane = m_lanes[m_count++];
    lane.source = &source;
    source.startEdges(lane, m_clock);
    // Read after the start, so a change is either in the lane or in this reading; a change in
    // both is taken twice and changes nothing the second time.
    lane.contacts = source.contactsNow();
}

void KeyEdgeMerge::stop() noexcept {
    for (std::size_t i = 0; i < m_count; ++i)
        m_lanes[i].source->stopEdges();
    m_count = 0;
    m_timer.store(0, std::memory_order_release);
}

int KeyEdgeMerge::contacts() const noexcept {
    int bits = 0;
    for (std::size_t i = 0; i < m_count; ++i)
        bits |= m_lanes[i].contacts;
    return bits;
}

} // namespace tavy
