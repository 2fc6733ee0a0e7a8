/*
 * Finds a way to sound the PC speaker and derives the survey result and the system name's suffix
 * from it. The search first gathers candidate input devices from sysfs and the by-path links, then
 * tests them by opening them, and turns to the consoles only if none can be written. Each probe
 * closes its descriptor again, so a finding holds a path and no open device.
 */
#include "platform/speaker_survey.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tavy {

namespace {

namespace fs = std::filesystem;

constexpr char kSpeakerName[] = "PC Speaker";
// The kernel's pcspkr driver serves PC/AT compatibles; no PC-98 runs this system.
constexpr int kDosVMachine = 1;

// Opening is the whole test: it checks presence and permission together, and nothing is written to
// the device.
bool canWrite(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool consoleSounds(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    const bool accepted = ::ioctl(fd, KIOCSOUND, 0) == 0; // 0 = silence: probing makes no sound
    ::close(fd);
    return accepted;
}

// The input devices of the pcspkr driver: event devices named "PC Speaker", and its by-path links.
std::vector<std::string> listedSpeakers(const SpeakerSearchPaths& paths) {
    std::vector<std::string> found;
    std::error_code ec;
    // An unreadable folder sets ec and gives an empty range, so a missing sysfs or by-path folder
    // just adds no candidates.
    for (const fs::directory_entry& entry : fs::directory_iterator(paths.sys_class_input, ec)) {
        const std::string event = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start: event3 passes, while
        // mouse0 and input5 are skipped.
        if (event.rfind("event", 0) != 0) continue;
        std::ifstream name_file(entry.path() / "device" / "name");
        std::string name;
        if (std::getline(name_file, name) && name == kSpeakerName)
            found.push_back((fs::path(paths.dev_input) / event).string());
    }
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(paths.dev_input) / "by-path", ec)) {
        if (entry.path().filename().string().find("pcspkr") != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

} // namespace

SpeakerDevice findSpeaker(const SpeakerSearchPaths& paths) {
    const std::vector<std::string> listed = listedSpeakers(paths);
    if (listed.empty()) return {};
    // The first writable path wins, and event devices come before by-path links because
    // listedSpeakers appends them in that order.
    for (const std::string& path : listed)
        if (canWrite(path)) return {SpeakerDevice::Kind::InputEvent, path};
    for (const std::string& path : paths.consoles)
        if (consoleSounds(path)) return {SpeakerDevice::Kind::Console, path};
    return {};
}

SpeakerFinding surveySpeaker(const SpeakerSearchPaths& paths) {
    SpeakerFinding finding;
    finding.usable = findSpeaker(paths).kind != SpeakerDevice::Kind::None;
    finding.machine_type = finding.usable ? kDosVMachine : 0;
    return finding;
}

std::string osName(std::string_view kernel_release, bool speaker_usable) {
    // "6.1.0-18-amd64" -> "6.1": the release up to its second dot.
    const std::size_t first_dot = kernel_release.find('.');
    // In "6.1.0-18-amd64" the dots are at 1 and 3, so substr(0, 3) gives "6.1". With fewer than
    // two dots second_dot is npos and the whole release is kept; an empty release leaves just
    // "Linux".
    const std::size_t second_dot =
        first_dot == std::string_view::npos ? first_dot : kernel_release.find('.', first_dot + 1);
    std::string name = "Linux";
    const std::string_view version = kernel_release.substr(0, second_dot);
    if (!version.empty()) {
        // Appended piece by piece: `" " + std::string(version)` trips GCC 12's -Wrestrict false
        // positive at -O3.
        name += ' ';
        name += version;
    }
    if (speaker_usable) name += " (pcspkr)";
    return name;
}

} // namespace tavy
