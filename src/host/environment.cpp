#include "host/environment.h"

#include "engine/message_sink.h"
#include "host/system_device_survey.h"
#include "settings/config_file_store.h"
#include "settings/settings_model.h"
#include "settings/settings_persistence.h"

#include <string>

namespace tavy {

StartupSurvey surveyThisMachine() {
    SystemDeviceSurvey devices;
    return deriveStartupSurvey(devices.survey());
}

void loadStoredSettings(SettingsModel& model,
                        const std::optional<std::filesystem::path>& config_dir, MessageSink& sink) {
    const ConfigFileStore store(ConfigFileStore::fileFor(config_dir));
    if (const auto& problem = store.readProblem())
        sink.showMessage(std::string(kSettingsUnreadable) + "\n" + describe(*problem));
    loadAtStart(model, store);
}

std::unique_ptr<SettingsModel>
openEnvironment(const std::optional<std::filesystem::path>& config_dir, MessageSink& sink) {
    auto model = std::make_unique<SettingsModel>(surveyThisMachine(), sink);
    loadStoredSettings(*model, config_dir, sink);
    return model;
}

} // namespace tavy
