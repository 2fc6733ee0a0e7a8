#pragma once
// A MIDI device that reports every short message to the engine's trace ("out" events of tavy-cli's
// --trace-output) before passing it on: op "midi" with the status and two data bytes, op
// "midi_reset" for a reset.

#include "engine/engine_trace.h"
#include "platform/midi_out.h"

#include <memory>

namespace tavy {

class TracedMidiOut : public MidiOut {
public:
    TracedMidiOut(std::unique_ptr<MidiOut> device, EngineTrace& trace)
        : m_device(std::move(device)), m_trace(trace) {}

    bool open(int device_id) override { return m_device->open(device_id); }
    void shortMsg(std::uint32_t msg, TimeNs t) noexcept override;
    void prepareNote(std::uint32_t note_on) noexcept override { m_device->prepareNote(note_on); }
    void reset(TimeNs t) noexcept override;
    void close() noexcept override { m_device->close(); }

private:
    std::unique_ptr<MidiOut> m_device;
    EngineTrace& m_trace;
};

} // namespace tavy
