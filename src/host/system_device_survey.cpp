#include "host/system_device_survey.h"

#include "platform/exe_dir.h"
#include "platform/sdl_joystick_keys.h"
#include "platform/serial_port.h"
#include "platform/speaker_survey.h"
#include "sound/audio_system.h"
#include "sound/midi_devices.h"

#include <sys/utsname.h>

namespace tavy {

DeviceFindings SystemDeviceSurvey::survey() {
    DeviceFindings findings;
    findings.speaker = surveySpeaker();
    utsname system{};
    findings.os_name = osName(::uname(&system) == 0 ? system.release : "", findings.speaker.usable);
    if (auto names = listOutputDevices()) {
        findings.wave_devices = std::move(*names);
    } else {
        findings.wave_enumeration_failed = true;
    }
    findings.midi_devices = listMidiDevices();
    findings.joysticks = surveyJoysticks();
    findings.serial_ports = serialPortList();
    findings.exe_dir = ExeDir();
    return findings;
}

} // namespace tavy
