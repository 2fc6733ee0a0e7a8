#include "cli/settings_command.h"

#include "engine/message_sink.h"
#include "host/environment.h"
#include "host/system_device_survey.h"
#include "settings/setting_table.h"
#include "settings/settings_model.h"
#include "settings/startup_survey.h"

#include <ostream>

namespace tavy {
namespace {

// A message box shown while loading becomes a line where it is shown.
class MessageLines final : public MessageSink {
public:
    explicit MessageLines(std::ostream& out) : m_out(out) {}
    void showMessage(std::string_view text, std::string_view) override {
        m_out << "message=" << text << '\n';
    }

private:
    std::ostream& m_out;
};

void printSurvey(const StartupSurvey& survey, std::ostream& out) {
    out << "DSndCount=" << survey.DSndCount << '\n'
        << "MidiCount=" << survey.MidiCount << '\n'
        << "JoyCount=" << survey.JoyCount << '\n'
        << "BeepEnable=" << (survey.BeepEnable ? 1 : 0) << '\n'
        << "DefSndSel=" << survey.DefSndSel << '\n'
        << "DefMidiDev=" << survey.DefMidiDev << '\n'
        << "DefBeepMod=" << survey.DefBeepMod << '\n'
        << "ExeDir=" << survey.ExeDir << '\n';
}

void printSettings(const SettingsModel& model, std::ostream& out) {
    for (int i = 0; i < kEnvSettingCount; ++i) {
        const auto id = static_cast<SettingId>(i);
        const SettingSpec& spec = settingSpec(id);
        out << spec.name << '=';
        if (spec.kind == SettingKind::Text) {
            out << model.text(id);
        } else {
            out << model.value(id);
        }
        out << '\n';
    }
}

} // namespace

int runSettingsCommand(const SettingsCommandOptions& options, std::ostream& out,
                       std::ostream& err) {
    SystemDeviceSurvey devices;
    return runSettingsCommand(options, devices, out, err);
}

int runSettingsCommand(const SettingsCommandOptions& options, DeviceSurvey& devices,
                       std::ostream& out, std::ostream&) {
    MessageLines messages(out);
    SettingsModel model(deriveStartupSurvey(devices.survey()), messages);
    printSurvey(model.survey(), out);
    loadStoredSettings(model, options.configDir);
    printSettings(model, out);
    return 0;
}

} // namespace tavy
