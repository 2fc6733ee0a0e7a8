#pragma once
// The environment as the program loads it at start: the survey of this machine's devices, then
// the stored settings with the corrections the environment dialog makes when it is created.
// tavy-cli and the environment dialog both start from it.

#include "settings/startup_survey.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tavy {

class MessageSink;
class SettingsModel;

// The start-up survey of this machine (sound and MIDI devices, joysticks, PC speaker, system).
StartupSurvey surveyThisMachine();

// Loads the stored settings into `model` as the program does at start. `config_dir` replaces the
// user's config folder (the file is <dir>/TESSIL/TAVY.conf).
void loadStoredSettings(SettingsModel& model,
                        const std::optional<std::filesystem::path>& config_dir);

// Surveys the devices and loads the stored settings. Messages that loading shows go to `sink`,
// which must outlive the model.
std::unique_ptr<SettingsModel>
openEnvironment(const std::optional<std::filesystem::path>& config_dir, MessageSink& sink);

} // namespace tavy
