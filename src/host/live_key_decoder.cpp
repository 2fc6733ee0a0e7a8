#include "host/live_key_decoder.h"

#include "engine/key_source.h"

namespace tavy {

LiveKeyDecoder::~LiveKeyDecoder() {
    if (m_timer_id != 0) m_clock.killTimer(m_timer_id);
}

bool LiveKeyDecoder::start(const LiveDecoderSettings& settings, TimeNs t) {
    m_settings = settings;
    m_decoder.emplace(
        AdaptiveDecoderConfig{settings.first_unit_ms, settings.wabun, settings.auto_switch},
        static_cast<AdaptiveDecoderSink&>(*this));
    m_timing = SendingTimingTally{};
    m_down = false;
    m_silent_since = t;
    m_line_fed = false;
    m_last_char_post = -1;
    while (m_inputs.front() != nullptr)
        m_inputs.pop();
    m_timer_id = m_clock.startTimer(kPeriodMs, 1, &LiveKeyDecoder::onTimer, this);
    return m_timer_id != 0;
}

SendingTimingSummary LiveKeyDecoder::finish(TimeNs t) {
    if (m_timer_id != 0) m_clock.killTimer(m_timer_id);
    m_timer_id = 0;
    if (!m_decoder) return {};
    // The stream's timer has stopped: everything it handed over is in the ring.
    run(t);
    m_decoder->finish(t);
    return m_timing.summary(m_decoder->unitMs());
}

void LiveKeyDecoder::keyEdge(const KeyEdge& edge) noexcept {
    push({Input::Kind::Edge, edge.t, edge.contacts});
}

void LiveKeyDecoder::postShowChar(std::uint32_t w, TimeNs t) noexcept {
    if (w == showchar::kWabunNow || w == showchar::kLatinNow) {
        // Right behind a character at the same tick it is the built-in decoder's own switch on
        // ﾎﾚ / ﾗﾀ; otherwise an alphabet key.
        if (t == m_last_char_post) return;
        push({Input::Kind::Alphabet, t, w == showchar::kWabunNow ? 1 : 0});
        return;
    }
    m_last_char_post = t;
}

void LiveKeyDecoder::push(const Input& input) noexcept {
    if (!m_inputs.tryPush(input)) m_dropped.fetch_add(1, std::memory_order_relaxed);
}

void LiveKeyDecoder::onTimer(unsigned /*timer_id*/, void* user) {
    auto* self = static_cast<LiveKeyDecoder*>(user);
    self->run(self->m_clock.now() - kHandoverLag);
}

void LiveKeyDecoder::run(TimeNs upto) noexcept {
    AdaptiveDecoder& decoder = *m_decoder;
    while (const Input* input = m_inputs.front()) {
        const Input in = *input;
        m_inputs.pop();
        silenceTo(in.t);
        if (in.kind == Input::Kind::Alphabet) {
            decoder.advanceTo(in.t);
            decoder.setWabun(in.value != 0);
            postShow(in.value != 0 ? showchar::kWabunNow : showchar::kLatinNow, in.t);
        } else if ((in.value & (KEY_DOT | KEY_DASH)) != 0) {
            decoder.keyDown(in.t);
            m_down = true;
            m_line_fed = false;
        } else {
            decoder.keyUp(in.t);
            m_down = false;
            m_silent_since = in.t;
        }
    }
    silenceTo(upto);
}

void LiveKeyDecoder::silenceTo(TimeNs upto) noexcept {
    m_decoder->advanceTo(upto);
    if (m_down || m_line_fed || m_settings.auto_cr_dots == 0) return;
    const auto feed_at = m_silent_since + static_cast<TimeNs>(m_settings.auto_cr_dots *
                                                              m_decoder->unitMs() * kNsPerMs);
    if (upto < feed_at) return;
    m_line_fed = true;
    postShow(showchar::kNewLine, feed_at);
}

void LiveKeyDecoder::postShow(std::uint32_t w, TimeNs t) noexcept {
    m_channel.postShowChar(w, t);
}

void LiveKeyDecoder::elementMeasured(const MeasuredElement& element) noexcept {
    m_timing.add(element);
    m_channel.elementMeasured(element);
}

} // namespace tavy
