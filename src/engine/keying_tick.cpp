// The keying timer of receive practice (`onKeyingTimer`). One unit per tick (with stretched
// spacing, one tick per ms and a unit whenever one is due): it takes the queued records one at a
// time, steps the keying machine (keying_step.h) with them and with the unit's tick, and carries
// out what the machine asks for, all at the tick's time. The ticks in which the machine would do
// nothing may be skipped by the clock (Clock::skipTicks).

#include "engine/tone_stream.h"

namespace tavy {

void TONESTM::onKeyingTimer(unsigned timer_id, void* user) {
    static_cast<TONESTM*>(user)->keyingTick(timer_id);
}

void TONESTM::keyingTick(unsigned timer_id) {
    const TimeNs t = m_links.clock.now();
    // With stretched spacing the timer ticks every ms; a unit plays only when it is due.
    if (m_spacing.on() && !m_spacing.isDue(t - m_timerStartNs)) return;
    m_TickCount.fetch_add(1, std::memory_order_relaxed);
    const KeyingPhase before = m_keying.phase;
    m_toned = false;
    if (playUnit(timer_id, t) == Carried::Stopped) return;
    if (m_spacing.on()) {
        m_spacing.unitPlayed(before, m_keying, m_toned);
        return;
    }
    // Until the machine next acts the ticks have nothing to do: a clock that lets them pass
    // unrun spares the timer's thread a wake-up each (some two in five at random groups); the
    // machine is stepped through them now and they are counted as they would have been. A clock
    // that runs every tick says so once, and is not asked again.
    if (!m_clockSkipsTicks) return;
    const IdleTicks idle = idleTicksAhead(m_keying, m_keyingConfig);
    if (idle.count == 0) return;
    if (!m_links.clock.skipTicks(timer_id, static_cast<unsigned>(idle.count))) {
        m_clockSkipsTicks = false;
        return;
    }
    m_keying = idle.after;
    m_TickCount.fetch_add(idle.count, std::memory_order_relaxed);
}

TONESTM::Carried TONESTM::playUnit(unsigned timer_id, TimeNs t) {
    while (m_keying.phase == KeyingPhase::Fetch) {
        // The character in progress has always finished here, so a pause falls between records.
        if (m_links.pause != nullptr && m_links.pause->paused()) return Carried::TickOver;
        const CodeEntry* record = takeEntry();
        if (record == nullptr) return Carried::TickOver;
        const Carried carried = carryOut(
            nextKeying(m_keying, m_keyingConfig, KeyingInput::taken(*record)), timer_id, t);
        if (carried != Carried::Continue) return carried;
    }
    return carryOut(nextKeying(m_keying, m_keyingConfig, KeyingInput::tick()), timer_id, t);
}

TONESTM::Carried TONESTM::carryOut(const KeyingStep& step, unsigned timer_id, TimeNs t) {
    m_keying = step.state;
    for (const KeyingAction& action : step.actions) {
        switch (action.kind) {
        case KeyingAction::Kind::ToneOn:
            m_toned = true;
            ToneOn(static_cast<int>(action.value), t);
            break;
        case KeyingAction::Kind::ToneOff:
            m_toned = true;
            ToneOff(static_cast<int>(action.value), t);
            break;
        case KeyingAction::Kind::Show: post(action.value, t); break;
        case KeyingAction::Kind::MeasureStart:
            m_TickCount.store(0, std::memory_order_relaxed);
            m_MeasTicks.store(0, std::memory_order_relaxed);
            m_measStartMs = static_cast<std::uint32_t>(t / kNsPerMs);
            break;
        case KeyingAction::Kind::MeasureEnd:
            m_MeasTicks.store(m_TickCount.load(std::memory_order_relaxed),
                              std::memory_order_relaxed);
            // Unsigned: wraps with the millisecond clock.
            m_MeasMs.store(static_cast<std::uint32_t>(t / kNsPerMs) - m_measStartMs,
                           std::memory_order_release);
            break;
        case KeyingAction::Kind::Stop:
            // The stream may be gone as soon as the timer has stopped: nothing touches it after.
            stop(timer_id);
            return Carried::Stopped;
        }
    }
    return step.tickOver ? Carried::TickOver : Carried::Continue;
}

} // namespace tavy
