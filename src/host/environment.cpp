#include "host/environment.h"

#include "host/system_device_survey.h"
#include "settings/config_file_store.h"
#include "settings/settings_model.h"
#include "settings/settings_persistence.h"

namespace tavy {

StartupSurvey surveyThisMachine() {
    SystemDeviceSurvey devices;
    return deriveStartupSurvey(devices.survey());
}

void loadStoredSettings(SettingsModel& model,
                        const std::optional<std::filesystem::path>& config_dir) {
    loadAtStart(model, ConfigFileStore(ConfigFileStore::fileFor(config_dir)));
}

std::unique_ptr<SettingsModel>
openEnvironment(const std::optional<std::filesystem::path>& config_dir, MessageSink& sink) {
    auto model = std::make_unique<SettingsModel>(surveyThisMachine(), sink);
    loadStoredSettings(*model, config_dir);
    return model;
}

} // namespace tavy
