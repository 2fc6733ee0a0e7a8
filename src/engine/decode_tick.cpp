// The send-practice decoder's timer callback (`onDecodeTimer`), every 10 ms. It takes one queued
// entry (the alphabet switches and End; everything else is dropped), reads the key and steps the
// decoder.

#include "engine/control_records.h"
#include "engine/tone_stream.h"

namespace tavy {

void TONESTM::onDecodeTimer(unsigned timer_id, void* user) {
    static_cast<TONESTM*>(user)->decodeTick(timer_id);
}

void TONESTM::decodeTick(unsigned timer_id) {
    m_TickCount.fetch_add(1, std::memory_order_relaxed);
    const TimeNs t = m_links.clock.now();

    const CodeEntry* entry = takeEntry();
    if (entry != nullptr && entry->Pattern == 0) {
        switch (entry->Code) {
        case kCtlEnd:
            m_decoder.end(t, *this);
            stop(timer_id);
            return;
        case kCtlWabunOn:
            setWabun(true);
            post(showchar::kWabunNow, t);
            return;
        case kCtlLatinOn:
            setWabun(false);
            post(showchar::kLatinNow, t);
            return;
        default: return; // other controls: the key is not sampled this tick
        }
    }
    // A character record is dropped, and the tick goes on.
    const int contacts = ReadKey();
    if (contacts != m_lastContacts) {
        m_lastContacts = contacts;
        if (m_links.edges != nullptr) m_links.edges->keyEdge(KeyEdge{t, contacts});
    }
    m_decoder.step(contacts, t, *this);
}

int TONESTM::ReadKey() {
    int bits = 0;
    if (m_links.keyboard != nullptr) bits |= m_links.keyboard->readKey();
    if (m_JoyId >= 0 && m_links.joystick != nullptr) bits |= m_links.joystick->readKey();
    std::uint32_t status = 0;
    if (m_ComPort != nullptr && m_ComPort->modemStatus(status)) {
        if ((status & MS_DSR_ON) != 0) bits |= KEY_DOT;
        if ((status & MS_CTS_ON) != 0) bits |= KEY_DASH;
    }
    return bits;
}

} // namespace tavy
