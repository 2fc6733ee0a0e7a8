#pragma once
// The start-up survey of this machine as tavy-cli sees it. The audio, MIDI, joystick and speaker
// layers do not report here yet, so it finds no device of those kinds; it knows the system's name
// and the program's data folder.

#include "settings/device_survey.h"

namespace tavy {

class SystemDeviceSurvey final : public DeviceSurvey {
public:
    DeviceFindings survey() override;
};

} // namespace tavy
