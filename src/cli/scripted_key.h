#pragma once
// The key of a scripted send practice: contact bits set by the script's timed changes (on the
// clock's actions, or on tavy-cli's main thread in real time) and read by the decoder's timer;
// with edge reports started, each change is also reported as it is made.

#include "engine/key_edge.h"
#include "engine/key_edge_reporter.h"
#include "engine/key_source.h"

#include <atomic>

namespace tavy {

class ScriptedKey final : public KeySource, private KeyEdgeSource {
public:
    // One thread at a time (the script's driver).
    void press(int bits) noexcept {
        if (m_bits.exchange(bits, std::memory_order_acq_rel) != bits) m_edges.report(bits);
    }
    // Timer thread.
    int readKey() noexcept override { return m_bits.load(std::memory_order_acquire); }
    KeyEdgeSource* edgeSource() noexcept override { return this; }

private:
    void startEdges(KeyEdgeSink& lane, const Clock& clock) override { m_edges.start(lane, clock); }
    void stopEdges() noexcept override { m_edges.stop(); }
    int contactsNow() noexcept override { return readKey(); }

    std::atomic<int> m_bits{0};
    KeyEdgeReporter m_edges;
};

} // namespace tavy
