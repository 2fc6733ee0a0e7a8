#include "engine/tone_stream.h"

#include "engine/code_tables.h"
#include "engine/control_records.h"

#include <algorithm>

namespace tavy {

namespace {

// The decoder samples the key every 10 ms.
constexpr unsigned kDecodePeriodMs = 10;
constexpr unsigned kDecodeResolutionMs = 5;

// Finish polls the stream this often.
constexpr int kFinishPollMs = 100;

} // namespace

TONESTM::TONESTM(int mode, const ToneParams& params, int joy_id, SerialLines* com_port, int flags,
                 std::unique_ptr<ToneOutput> output, StreamLinks links)
    : m_links(links), m_output(std::move(output)), m_ComPort(com_port),
      m_sendPractice(mode >= kFirstSendMode), m_UnitMs(unitMsForSpeed(params.SpeedCpm)),
      m_CrMs(params.CrTimeMs), m_JoyId(joy_id), m_Wabun((flags & STM_WABUN) != 0),
      m_AutoSwitch((flags & STM_AUTOSWITCH) != 0), m_CodeDisp((flags & STM_CODEDISP) != 0),
      m_Keyer((flags & STM_KEYER) != 0), m_AutoCrDots(autoCrDotsFor(params.SendAutoCR)),
      m_keyingConfig{m_CodeDisp, m_CrMs / static_cast<int>(m_UnitMs)},
      m_spacing(m_UnitMs, params.SpeedCpm, m_sendPractice ? 0 : params.EffectiveCpm,
                static_cast<SpacingMode>(params.SpacingMode)),
      m_decoder(DecoderConfig{m_UnitMs, m_Keyer, m_CodeDisp, m_AutoSwitch, m_AutoCrDots},
                programDotHistory()),
      m_InstantSideTone(params.InstantSideTone), m_edges(links.clock) {
    Clock& clock = m_links.clock;
    m_TimerRes =
        std::clamp(std::max(m_UnitMs / 2, 2u), clock.minResolutionMs(), clock.maxResolutionMs());
}

void TONESTM::start() {
    Clock& clock = m_links.clock;
    if (!m_sendPractice) {
        m_timerStartNs = clock.now();
        // Stretched gaps end between whole units: the timer ticks every ms to meet them.
        const unsigned period_ms = m_spacing.on() ? 1 : m_UnitMs;
        const unsigned resolution_ms = m_spacing.on() ? clock.minResolutionMs() : m_TimerRes;
        m_TimerId = clock.startTimer(period_ms, resolution_ms, &TONESTM::onKeyingTimer, this);
    } else {
        // DTR is the key's supply; the contacts are then read on DSR and CTS. It stays raised until
        // the practice thread closes the port.
        if (m_ComPort != nullptr) m_ComPort->setDtr(true);
        m_edgeTone = startEdgeSources();
        if (m_edgeTone) {
            m_lastTickNs = clock.now(); // the contacts held at the start count from here
            m_TimerId =
                clock.startWakeableTimer(kDecodePeriodMs, kDecodeResolutionMs,
                                         &TONESTM::onDecodeTimer, &TONESTM::onDecodeWake, this);
            m_edges.wakes(m_TimerId);
        } else {
            m_TimerId = clock.startTimer(kDecodePeriodMs, kDecodeResolutionMs,
                                         &TONESTM::onDecodeTimer, this);
        }
    }
    // With no timer nothing will ever take End, so the stream must not count as running.
    m_Running.store(m_TimerId != 0, std::memory_order_release);
}

TONESTM::~TONESTM() {
    // The timer goes before the output: a callback still running must never reach a released
    // output. Normally Finish has already seen the timer stop itself.
    if (running()) m_links.clock.killTimer(m_TimerId);
    // No source reports into the merge any more once it is gone.
    m_edges.stop();
    m_output.reset();
}

void TONESTM::SetTone(std::uint8_t program, std::uint8_t key, std::uint8_t volume,
                      std::uint8_t reverb) {
    if (m_output) m_output->setTone(program, key, volume, reverb);
}

int TONESTM::PutEntry(const CodeEntry* entry) {
    return m_queue.Put(reinterpret_cast<LingEntry>(entry));
}

void TONESTM::MarkStart() {
    PutEntry(controlRecord(kCtlMeasureStart));
}

void TONESTM::MarkEnd() {
    PutEntry(controlRecord(kCtlMeasureEnd));
}

int TONESTM::PutChar(std::uint8_t c) {
    if (Pending() < 0) return 0;

    ControlCode control;
    switch (c) {
    case '\n':
    case '\r': control = kCtlNewLine; break;
    case '[': control = kCtlBracketOpen; break;
    case ']': control = kCtlBracketClose; break;
    case '\\':
        // The alphabet changes when the switch is queued, not when it is played: what is queued
        // after it is looked up in the new table while earlier characters still sound.
        m_Wabun.store(true, std::memory_order_relaxed);
        control = kCtlWabunOn;
        break;
    case '^':
        m_Wabun.store(false, std::memory_order_relaxed);
        control = kCtlLatinOn;
        break;
    default: {
        // The current alphabet first, then the other: a character of one table only is sent in
        // either alphabet; one in both (the parentheses) takes the current alphabet's pattern.
        const bool in_wabun = wabun();
        const CodeEntry* entry = FindByCode(tableFor(in_wabun), c);
        if (entry == nullptr) entry = FindByCode(tableFor(!in_wabun), c);
        if (entry == nullptr) return -1;
        if (PutEntry(entry) == 0) return 0;
        return CharUnits(*entry);
    }
    }
    return PutEntry(controlRecord(control)) != 0 ? -1 : 0;
}

unsigned TONESTM::Finish() {
    bool end_queued = PutEntry(controlRecord(kCtlEnd)) != 0;
    // A stream whose timer never started (or has already stopped) has nobody to take End.
    if (!running()) return measMs();
    do {
        m_links.clock.sleepMs(kFinishPollMs);
        // A caller that left the queue full gets End in as soon as the timer makes room.
        if (!end_queued) end_queued = PutEntry(controlRecord(kCtlEnd)) != 0;
    } while (running());
    m_links.clock.sleepMs(kFinishPollMs);
    return measMs();
}

void TONESTM::ToneOn(int kind, TimeNs t) {
    if (m_links.trace != nullptr) m_links.trace->tone(t, true, kind);
    if (m_output) m_output->toneOn(kind, t);
    if (m_ComPort != nullptr) {
        m_ComPort->setRts(true);
        if (m_links.trace != nullptr) m_links.trace->rts(t, true);
    }
}

void TONESTM::ToneOff(int kind, TimeNs t) {
    if (m_links.trace != nullptr) m_links.trace->tone(t, false, kind);
    if (m_output) m_output->toneOff(kind, t);
    if (m_ComPort != nullptr) {
        m_ComPort->setRts(false);
        if (m_links.trace != nullptr) m_links.trace->rts(t, false);
    }
}

void TONESTM::stop(unsigned timer_id) {
    m_links.clock.killTimer(timer_id);
    // The last touch of the stream from this thread: once Running drops, Finish may return and the
    // practice thread may destroy the stream.
    m_Running.store(false, std::memory_order_release);
}

} // namespace tavy
