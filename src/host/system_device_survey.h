#pragma once
// The start-up survey of this machine: the sound devices through SDL, the MIDI devices (the
// built-in synthesizer, then the ALSA sequencer's writable ports), the joysticks through SDL, the
// PC speaker through the kernel, the serial ports, the system's name and the program's data folder.

#include "platform/device_survey.h"

namespace tavy {

class SystemDeviceSurvey final : public DeviceSurvey {
public:
    DeviceFindings survey() override;
};

} // namespace tavy
