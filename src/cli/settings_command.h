#pragma once
// `tavy-cli settings`: the start-up survey and the environment as loaded, printed.

#include <filesystem>
#include <iosfwd>
#include <optional>

namespace tavy {

class DeviceSurvey;

struct SettingsCommandOptions {
    // --config DIR: the settings folder in place of $XDG_CONFIG_HOME (file DIR/TESSIL/TAVY.conf).
    std::optional<std::filesystem::path> configDir;
};

// Prints `name=value` lines (UTF-8): the survey, then the forty settings in table order; every
// message loading shows becomes a line `message=TEXT` where it is shown. Returns the exit status.
int runSettingsCommand(const SettingsCommandOptions& options, std::ostream& out, std::ostream& err);
// The same on the findings of a given survey.
int runSettingsCommand(const SettingsCommandOptions& options, DeviceSurvey& devices,
                       std::ostream& out, std::ostream& err);

} // namespace tavy
