#include "host/system_device_survey.h"

#include "platform/exe_dir.h"
#include "platform/sdl_joystick_keys.h"
#include "platform/serial_port.h"
#include "platform/speaker_survey.h"
#include "sound/audio_system.h"
#include "sound/midi_devices.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace tavy {

namespace {

// The sound libraries (SDL's audio drivers, alsa-lib, the sound server's client) say in their own
// words on standard error what they do not find: no sound card, no sequencer, a broken
// configuration. The findings already say it, so while the survey runs their standard error goes
// nowhere; tavy-cli's own messages come only after it.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (m_saved < 0) return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved = -1;
};

} // namespace

DeviceFindings SystemDeviceSurvey::survey() {
    const QuietStandardError quiet;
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
