// The send-practice decoder's timer callback (`onDecodeTimer`), every 10 ms. It takes one queued
// entry (the alphabet switches and End; everything else is dropped), reads the key and steps the
// decoder. With the instant side tone the key's edges also wake the timer between its ticks
// (`onDecodeWake`): the side tone then follows each edge at its own time, while the decoder keeps
// sampling the key at the ticks exactly as without it.

#include "engine/control_records.h"
#include "engine/tone_stream.h"

namespace tavy {

void TONESTM::onDecodeTimer(unsigned timer_id, void* user) {
    static_cast<TONESTM*>(user)->decodeTick(timer_id);
}

void TONESTM::onDecodeWake(unsigned /*timer_id*/, void* user) {
    static_cast<TONESTM*>(user)->takeEdges();
}

bool TONESTM::startEdgeSources() {
    if (!m_InstantSideTone || m_Keyer) return false;
    // Every source in use must report its edges, or a contact that only a tick sees would never
    // reach the tone.
    KeyEdgeSource* sources[KeyEdgeMerge::kMaxSources] = {};
    std::size_t count = 0;
    const auto use = [&](KeyEdgeSource* source) {
        sources[count++] = source;
        return source != nullptr;
    };
    if (m_links.keyboard != nullptr && !use(m_links.keyboard->edgeSource())) return false;
    if (m_JoyId >= 0 && m_links.joystick != nullptr && !use(m_links.joystick->edgeSource()))
        return false;
    if (m_ComPort != nullptr && !use(m_ComPort->edgeSource())) return false;
    for (std::size_t i = 0; i < count; ++i)
        m_edges.add(*sources[i]);
    return true;
}

void TONESTM::takeEdges() {
    m_edges.take(m_lastTickNs, [this](const KeyEdge& edge) {
        if (m_links.edges != nullptr) m_links.edges->keyEdge(edge);
        const bool down = edge.contacts != 0;
        if (down == m_edgeToneOn) return;
        m_edgeToneOn = down;
        if (down)
            ToneOn(kToneKeyHeld, edge.t);
        else
            ToneOff(kToneKeyHeld, edge.t);
    });
}

void TONESTM::decodeTick(unsigned timer_id) {
    m_TickCount.fetch_add(1, std::memory_order_relaxed);
    const TimeNs t = m_links.clock.now();
    if (m_edgeTone) {
        // Edges reported up to this tick go first, each at its own time.
        takeEdges();
        m_lastTickNs = t;
    }

    const CodeEntry* entry = takeEntry();
    if (entry != nullptr && entry->Pattern == 0) {
        switch (entry->Code) {
        case kCtlEnd:
            m_decoder.end(t, *this);
            // A session never ends with a tone sounding.
            if (m_edgeToneOn) ToneOff(kToneKeyHeld, t);
            m_edgeToneOn = false;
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
    if (!m_edgeTone && contacts != m_lastContacts) {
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
