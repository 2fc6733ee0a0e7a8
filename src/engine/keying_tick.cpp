// The keying timer of receive practice (`onKeyingTimer`). One tick per Morse unit; it takes the
// queued records one at a time, plays their elements, carries out the control records and posts
// what was played to the practice memo.
//
// Timing in ticks: a dot is 1 tick of tone, a dash 3, each followed by 1 tick of silence; the
// letter gap adds 2 more (3 of silence in all) and the character is posted at its end. The space
// record is 2 ticks of silence plus its own letter gap of 2, so a word gap is 7. Inside [ ] the
// letter gap is skipped. A character's length in ticks is its CharUnits.

#include "engine/control_records.h"
#include "engine/tone_stream.h"

namespace tavy {

void TONESTM::onKeyingTimer(unsigned timer_id, void* user) {
    static_cast<TONESTM*>(user)->keyingTick(timer_id);
}

void TONESTM::keyingTick(unsigned timer_id) {
    m_TickCount.fetch_add(1, std::memory_order_relaxed);
    const TimeNs t = m_links.clock.now();

    while (m_ElemState == Keying::Fetch) {
        // The character in progress has always finished here, so a pause falls between records.
        if (m_links.pause != nullptr && m_links.pause->paused()) return;
        const CodeEntry* entry = takeEntry();
        if (entry == nullptr) return;
        m_CurPattern = entry->Pattern;
        m_CurCode = entry->Code;
        m_ElemTicks = 0;

        if (entry->Pattern == 0) {
            // Controls that take no time fetch again, so a character after them starts this tick.
            switch (entry->Code) {
            case kCtlEnd: stop(timer_id); return;
            case kCtlBracketOpen:
                m_InBracket = true;
                if (!m_CodeDisp) post(showchar::kBracketOpen, t);
                continue;
            case kCtlBracketClose:
                // A letter gap that posts nothing; the tick that takes ] does not count towards it.
                m_InBracket = false;
                m_CurCode = 0;
                m_ElemState = Keying::LetterGap;
                if (!m_CodeDisp) post(showchar::kBracketClose, t);
                return;
            case kCtlNewLine:
                m_ElemState = Keying::CrPause;
                post(showchar::kNewLine, t);
                return;
            case kCtlMeasureStart:
                m_TickCount.store(0, std::memory_order_relaxed);
                m_MeasTicks.store(0, std::memory_order_relaxed);
                m_measStartMs = static_cast<std::uint32_t>(t / kNsPerMs);
                continue;
            case kCtlMeasureEnd:
                m_MeasTicks.store(m_TickCount.load(std::memory_order_relaxed),
                                  std::memory_order_relaxed);
                // Unsigned: wraps with the millisecond clock.
                m_MeasMs.store(static_cast<std::uint32_t>(t / kNsPerMs) - m_measStartMs,
                               std::memory_order_release);
                continue;
            case kCtlWabunOn: post(showchar::kWabunNow, t); continue;
            case kCtlLatinOn: post(showchar::kLatinNow, t); continue;
            default: return; // an unknown control is consumed and ignored
            }
        }
        if (m_CurCode == 0) return;
        m_CurPattern = normalisePattern(m_CurPattern);
        enterElement();
    }

    ++m_ElemTicks;
    switch (m_ElemState) {
    case Keying::Dot:
        if (m_ElemTicks == 1) ToneOn(kToneDot, t);
        if (m_ElemTicks == 2) {
            ToneOff(kToneDot, t);
            if (m_CodeDisp) post(showchar::kDot, t);
            nextElement(t);
        }
        break;
    case Keying::Dash:
        if (m_ElemTicks == 1) ToneOn(kToneDash, t);
        if (m_ElemTicks == 4) {
            ToneOff(kToneDash, t);
            if (m_CodeDisp) post(showchar::kDash, t);
            nextElement(t);
        }
        break;
    case Keying::WordSpace:
        if (m_ElemTicks == 2) {
            if (m_CodeDisp) post(showchar::kSpace, t);
            nextElement(t);
        }
        break;
    case Keying::CrPause:
        if (m_ElemTicks > m_CrMs / static_cast<int>(m_UnitMs)) m_ElemState = Keying::Fetch;
        break;
    case Keying::LetterGap:
        if (m_ElemTicks == 2) {
            m_ElemState = Keying::Fetch;
            if (m_CurCode != 0) post(m_CodeDisp ? showchar::kSpace : m_CurCode, t);
        }
        break;
    case Keying::Fetch: break; // not here: the loop above has left it or returned
    }
}

void TONESTM::nextElement(TimeNs t) {
    m_CurPattern <<= 2;
    enterElement();
    m_ElemTicks = 0;
    // Inside a prosign the letter gap is skipped: the letters run together like elements.
    if (m_InBracket && m_ElemState == Keying::LetterGap) {
        if (!m_CodeDisp) post(m_CurCode, t);
        m_ElemState = Keying::Fetch;
    }
}

} // namespace tavy
