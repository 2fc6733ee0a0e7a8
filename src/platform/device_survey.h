#pragma once
// What the device adapters find at start-up, raw: the one interface through which the audio, MIDI,
// joystick, serial and speaker adapters report to the environment settings. It lives here, beside
// the adapters, so the settings layer above derives the device lists and the start-up defaults from
// it (settings/startup_survey.h) without anything below pointing up.

#include <string>
#include <vector>

namespace tavy {

enum class MidiDeviceKind {
    ExternalPort,  // a port to outside hardware; never the default device
    SoftwareSynth, // e.g. the built-in General MIDI synthesizer
    FmSynth,       // an FM synthesizer: the preferred default
    OtherSynth,    // wavetable, square-wave and other internal synthesizers
};

struct MidiDeviceFinding {
    std::string name; // UTF-8
    MidiDeviceKind kind = MidiDeviceKind::OtherSynth;
};

struct JoystickFinding {
    int id = 0;
    std::string name;      // UTF-8
    bool answered = false; // a position could be read at start-up
};

// A serial port the RSDev list offers as a key interface.
struct SerialPortFinding {
    std::string name; // as the list shows it: "COM1" .. "COM8", or an adapter's device path
    std::string path; // the device to open
};

// The PC speaker. The machine type is the speaker variant of `BeepMod`: 0 not recognised,
// 1 DOS/V (PC/AT), 2 PC-98.
struct SpeakerFinding {
    bool usable = false;
    int machine_type = 0;
};

struct DeviceFindings {
    std::string os_name; // the system's name as the dialog shows it after "OS Type: "
    // The audio output devices other than the system default, in enumeration order.
    std::vector<std::string> wave_devices;
    bool wave_enumeration_failed = false;
    // MIDI output devices; the position is the device id.
    std::vector<MidiDeviceFinding> midi_devices;
    // Every joystick id the system offers, in id order, whether it answered or not.
    std::vector<JoystickFinding> joysticks;
    // The serial ports, in list order.
    std::vector<SerialPortFinding> serial_ports;
    SpeakerFinding speaker;
    // The program's data folder, ending in "/".
    std::string exe_dir;
};

class DeviceSurvey {
public:
    virtual ~DeviceSurvey() = default;
    // Runs once, on the main thread, before the settings are loaded.
    virtual DeviceFindings survey() = 0;
};

} // namespace tavy
