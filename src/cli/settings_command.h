#pragma once
// `tavy-cli settings`, and the environment as every tavy-cli command loads it: the start-up survey,
// then the stored settings with the corrections the environment dialog makes when it is created.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>

namespace tavy {

class DeviceSurvey;
class MessageSink;
class SettingsModel;

struct SettingsCommandOptions {
    // --config DIR: the settings folder in place of $XDG_CONFIG_HOME (file DIR/TESSIL/TAVY.conf).
    std::optional<std::filesystem::path> configDir;
};

// Surveys the devices and loads the stored settings as the program does at start. Messages that
// loading shows go to `sink`. tavy-cli never saves, so the store is not kept.
std::unique_ptr<SettingsModel>
openEnvironment(const std::optional<std::filesystem::path>& configDir, MessageSink& sink);

// Prints `name=value` lines (UTF-8): the survey, then the forty settings in table order; every
// message loading shows becomes a line `message=TEXT` where it is shown. Returns the exit status.
int runSettingsCommand(const SettingsCommandOptions& options, std::ostream& out, std::ostream& err);
// The same on the findings of a given survey.
int runSettingsCommand(const SettingsCommandOptions& options, DeviceSurvey& devices,
                       std::ostream& out, std::ostream& err);

} // namespace tavy
