#pragma once
// A look inside a tone stream, for tests and benchmarks only: the settings it derived at
// construction, its timer and its counters, and the queue's consumer side. The program itself never
// includes this header.

#include "engine/tone_stream.h"

namespace tavy {

class ToneStreamProbe {
public:
    explicit ToneStreamProbe(TONESTM& stream) : m_s(stream) {}

    bool sendPractice() const { return m_s.m_sendPractice; }
    unsigned unitMs() const { return m_s.m_UnitMs; }
    int crMs() const { return m_s.m_CrMs; }
    unsigned timerId() const { return m_s.m_TimerId; }
    unsigned timerRes() const { return m_s.m_TimerRes; }
    bool autoSwitch() const { return m_s.m_AutoSwitch; }
    bool codeDisp() const { return m_s.m_CodeDisp; }
    bool keyer() const { return m_s.m_Keyer; }
    int autoCrDots() const { return m_s.m_AutoCrDots; }
    int tickCount() const { return m_s.m_TickCount.load(std::memory_order_relaxed); }
    int measTicks() const { return m_s.m_MeasTicks.load(std::memory_order_relaxed); }
    unsigned measMs() const { return m_s.measMs(); }
    // Takes the next queued entry as the timer would (0 when none).
    LingEntry takeQueued() { return m_s.m_queue.Get(); }

private:
    TONESTM& m_s;
};

} // namespace tavy
