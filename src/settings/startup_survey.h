#pragma once
// The start-up survey's results: the device lists the environment dialog shows, the device counts,
// and the defaults of `SndSel`, `MidiDev` and `BeepMod`, derived from the raw device findings.

#include "platform/device_survey.h"

#include <string>
#include <vector>

namespace tavy {

struct StartupSurvey {
    std::string os_label; // "OS Type: " and the system's name
    bool BeepEnable = false;
    unsigned DSndCount = 0;
    unsigned MidiCount = 0;
    int JoyCount = 0;
    int DefSndSel = 2;
    int DefMidiDev = 0;
    int DefBeepMod = 0;
    std::string ExeDir;
    // Entries of the `DSndDev`, `MidiDev` and `JoyDev` lists.
    std::vector<std::string> dsnd_entries;
    std::vector<std::string> midi_entries;
    std::vector<std::string> joy_entries;
    // The `RSDev` list: each entry's name and the device it opens (none for the "no device"
    // entry).
    std::vector<SerialPortFinding> serial_ports;
    // The audio device at each position of `DSndDev`; position 0 (empty name) is the default
    // device.
    std::vector<std::string> wave_device_names;
};

// The entry of a list that stands alone when no device of its kind was found.
inline constexpr const char* kNoDeviceEntry = "（デバイス未検出）";

StartupSurvey deriveStartupSurvey(const DeviceFindings& findings);

} // namespace tavy
