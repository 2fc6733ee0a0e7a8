/*
 * Lists the MIDI outputs so that an entry's index is the id DeviceMidiOut::open takes: the first
 * ALSA port is 1.
 */
#include "sound/midi_devices.h"

#include "platform/alsa_midi_port.h"

namespace tavy {

MidiDeviceFinding builtinMidiDevice() {
    return {"内蔵GMシンセサイザー (FluidSynth)", MidiDeviceKind::SoftwareSynth};
}

std::vector<MidiDeviceFinding> listMidiDevices() {
    std::vector<MidiDeviceFinding> devices{builtinMidiDevice()};
    for (AlsaPortInfo& port : AlsaMidiPort::listPorts())
        devices.push_back(std::move(port.info));
    return devices;
}

} // namespace tavy
