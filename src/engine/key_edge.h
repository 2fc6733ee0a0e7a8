#pragma once
// A change of the key's contacts, with the time it happened: what a decoder that learns from the
// hand and the sending feedback read, rather than the contacts sampled every 10 ms.

#include "engine/clock.h"

namespace tavy {

struct KeyEdge {
    TimeNs t = 0;     // when the contacts changed, on the practice's clock
    int contacts = 0; // KEY_DOT | KEY_DASH closed after the change
};

// Hears every key edge of send practice, on the decoder's timer thread, in time order. Must not
// allocate, lock or block.
class KeyEdgeSink {
public:
    virtual ~KeyEdgeSink() = default;
    virtual void keyEdge(const KeyEdge& edge) noexcept = 0;
};

} // namespace tavy
