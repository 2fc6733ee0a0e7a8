/*
 * Derives the system name from uname's release, or from an empty string when uname fails; findings
 * not set here keep their defaults.
 */
#include "cli/system_device_survey.h"

#include "platform/exe_dir.h"
#include "platform/speaker_survey.h"

#include <sys/utsname.h>

namespace tavy {

DeviceFindings SystemDeviceSurvey::survey() {
    DeviceFindings findings;
    utsname system{};
    findings.os_name = osName(::uname(&system) == 0 ? system.release : "", false);
    findings.exe_dir = ExeDir();
    return findings;
}

} // namespace tavy
