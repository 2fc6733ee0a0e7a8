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
// allocate, lock or block. (A source's lane is a sink too, called on the source's own thread.)
class KeyEdgeSink {
public:
    virtual ~KeyEdgeSink() = default;
    virtual void keyEdge(const KeyEdge& edge) noexcept = 0;
};

// A key source that tells each change of its contacts as it happens (a key event, a modem line's
// interrupt, a joystick button), stamped with that moment, instead of waiting to be sampled.
//
// Thread contract: startEdges and stopEdges on the practice thread; the reports come on the one
// thread that sees the changes (the window's, the serial port's watcher, the joystick's poller).
class KeyEdgeSource {
public:
    virtual ~KeyEdgeSource() = default;
    // From now on each change reaches `lane` at once, on the reporting thread, stamped on `clock`
    // (the lane must not block). The contacts closed before the call are not reported: read them
    // with contactsNow() after it, so no change falls between the two.
    virtual void startEdges(KeyEdgeSink& lane, const Clock& clock) = 0;
    // When it returns, the lane is no longer called.
    virtual void stopEdges() noexcept = 0;
    // The contacts closed now (KEY_DOT | KEY_DASH).
    virtual int contactsNow() noexcept = 0;
};

} // namespace tavy
