#pragma once
// The start-up survey's look at the PC speaker: whether this user can drive the kernel's speaker,
// the machine type that follows, and the system's name.

#include "platform/device_survey.h"
#include "platform/kernel_speaker.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavy {

// Where findSpeaker looks; tests point it at stand-in folders and files.
struct SpeakerSearchPaths {
    std::string sys_class_input = "/sys/class/input"; // eventN/device/name
    std::string dev_input = "/dev/input";             // eventN and by-path/*pcspkr*
    std::vector<std::string> consoles = {"/dev/tty0", "/dev/console"};
};

// The kernel's PC speaker when the kernel lists one (an input device named "PC Speaker", or a
// by-path link of the pcspkr driver) and this user can drive it: that input device opened for
// writing, else a console that accepts KIOCSOUND. Kind::None otherwise: a console alone, with no
// speaker listed, may accept KIOCSOUND with nothing behind it.
SpeakerDevice findSpeaker(const SpeakerSearchPaths& paths = {});

// Usable when findSpeaker finds a speaker; the machine type is then DOS/V (1), the only kind the
// kernel's pcspkr driver serves, and 0 otherwise.
SpeakerFinding surveySpeaker(const SpeakerSearchPaths& paths = {});

// The system's name after "OS Type: ": "Linux" and the kernel's major.minor version, with
// " (pcspkr)" when the speaker can be used, e.g. "Linux 6.1 (pcspkr)".
std::string osName(std::string_view kernel_release, bool speaker_usable);

} // namespace tavy
