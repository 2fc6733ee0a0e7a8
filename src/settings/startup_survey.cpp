#include "settings/startup_survey.h"

#include "platform/device_entry.h"

namespace tavy {
namespace {

// The list offers at most nine devices after "(Default)": the tenth one found ends the
// enumeration unlisted, and the count stays at ten.
constexpr unsigned kWaveCountLimit = 10;

void listWaveDevices(const DeviceFindings& findings, StartupSurvey& result) {
    result.dsnd_entries = {"(Default)"};
    result.wave_device_names = {""};
    if (!findings.wave_enumeration_failed) {
        for (const std::string& name : findings.wave_devices) {
            ++result.DSndCount;
            if (result.DSndCount == kWaveCountLimit) break;
            result.dsnd_entries.push_back(deviceEntry(static_cast<int>(result.DSndCount), name));
            result.wave_device_names.push_back(name);
        }
    }
    if (result.DSndCount == 0) {
        result.dsnd_entries = {kNoDeviceEntry};
        result.wave_device_names = {""};
    }
}

void listMidiDevices(const DeviceFindings& findings, StartupSurvey& result) {
    result.MidiCount = static_cast<unsigned>(findings.midi_devices.size());
    for (std::size_t id = 0; id < findings.midi_devices.size(); ++id) {
        result.midi_entries.push_back(
            deviceEntry(static_cast<int>(id), findings.midi_devices[id].name));
    }
    if (result.midi_entries.empty()) result.midi_entries = {kNoDeviceEntry};
}

void listJoysticks(const DeviceFindings& findings, StartupSurvey& result) {
    // Only joysticks that answered are listed, so an entry's position is not its id.
    for (const JoystickFinding& joystick : findings.joysticks) {
        if (!joystick.answered) continue;
        result.joy_entries.push_back(deviceEntry(joystick.id, joystick.name));
        ++result.JoyCount;
    }
    if (result.joy_entries.empty()) result.joy_entries = {kNoDeviceEntry};
}

// The serial layer lists COM1..COM8 and the adapters present; a survey that found no port at all
// still gives the list its one entry, which opens nothing.
void listSerialPorts(const DeviceFindings& findings, StartupSurvey& result) {
    result.serial_ports = findings.serial_ports;
    if (result.serial_ports.empty()) result.serial_ports = {{kNoDeviceEntry, ""}};
}

// The first FM synthesizer, else the last internal device, else 0: external ports are passed over.
int defaultMidiDevice(const std::vector<MidiDeviceFinding>& devices) {
    int chosen = 0;
    for (std::size_t id = 0; id < devices.size(); ++id) {
        switch (devices[id].kind) {
        case MidiDeviceKind::ExternalPort: break;
        case MidiDeviceKind::FmSynth: return static_cast<int>(id);
        case MidiDeviceKind::SoftwareSynth:
        case MidiDeviceKind::OtherSynth: chosen = static_cast<int>(id); break;
        }
    }
    return chosen;
}

} // namespace

StartupSurvey deriveStartupSurvey(const DeviceFindings& findings) {
    StartupSurvey result;
    result.BeepEnable = findings.speaker.usable;
    result.os_label = "OS Type: " + findings.os_name;
    listWaveDevices(findings, result);
    listMidiDevices(findings, result);
    listJoysticks(findings, result);
    listSerialPorts(findings, result);
    result.DefMidiDev = defaultMidiDevice(findings.midi_devices);
    // With a usable speaker BEEP is the default output and the detected machine type its variant;
    // without one the default output is MIDI.
    result.DefSndSel = result.BeepEnable ? 1 : 2;
    result.DefBeepMod = result.BeepEnable ? findings.speaker.machine_type : 0;
    result.ExeDir = findings.exe_dir;
    return result;
}

} // namespace tavy
