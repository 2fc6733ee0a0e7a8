/*
 * Opens the device an id picks and forwards messages, note preparation and resets to it; with none
 * open these calls do nothing.
 */
#include "sound/device_midi_out.h"

#include "platform/alsa_midi_port.h"
#include "sound/builtin_midi_out.h"

namespace tavy {

bool DeviceMidiOut::open(int device_id) {
    close();
    if (device_id < 0) return false;
    std::unique_ptr<MidiOut> device;
    if (device_id == 0)
        device = std::make_unique<BuiltinMidiOut>(m_audio, m_band);
    else
        device = std::make_unique<AlsaMidiPort>();
    // The ALSA ports follow the built-in synthesizer in the list.
    if (!device->open(device_id == 0 ? 0 : device_id - 1)) return false;
    // Held only after its own open succeeded, so a failed open leaves m_device null, the earlier
    // device having been closed at the top.
    m_device = std::move(device);
    return true;
}

void DeviceMidiOut::shortMsg(std::uint32_t msg, TimeNs t) noexcept {
    if (m_device) m_device->shortMsg(msg, t);
}

void DeviceMidiOut::prepareNote(std::uint32_t note_on) noexcept {
    if (m_device) m_device->prepareNote(note_on);
}

void DeviceMidiOut::reset(TimeNs t) noexcept {
    if (m_device) m_device->reset(t);
}

void DeviceMidiOut::close() noexcept {
    if (m_device) m_device->close();
    m_device.reset();
}

} // namespace tavy
