#pragma once
// Observer of what the engine does to its outputs, for tavy-cli's event timeline and for tests.
// Every call may come from the timer thread: implementations must not allocate, lock or block.

#include "engine/clock.h"

#include <cstdint>

namespace tavy {

class EngineTrace {
public:
    virtual ~EngineTrace() = default;
    // Every ToneOn / ToneOff call, including one that changes nothing.
    virtual void tone(TimeNs t, bool on, int kind) noexcept = 0;
    // The RTS line of an open serial port.
    virtual void rts(TimeNs t, bool on) noexcept = 0;
    // An output-level operation (port write, MIDI short message, buffer play or stop). `op` is a
    // string literal; up to four integer arguments.
    virtual void out(TimeNs t, const char* op, int argc, const int* argv) noexcept = 0;
};

} // namespace tavy
