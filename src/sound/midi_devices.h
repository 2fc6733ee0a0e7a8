#pragma once
// The MIDI output device list of the start-up survey and the MidiDev setting: the built-in General
// MIDI synthesizer first (device 0), then the ALSA sequencer's writable ports.

#include "platform/device_survey.h"

#include <vector>

namespace tavy {

// The built-in synthesizer's entry; it is listed even when no SoundFont is installed, and opening
// it then reports the failure like any device that cannot be opened.
MidiDeviceFinding builtinMidiDevice();

// Every device, in device-id order.
std::vector<MidiDeviceFinding> listMidiDevices();

} // namespace tavy
