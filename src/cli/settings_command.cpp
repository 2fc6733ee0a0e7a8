#include "cli/settings_command.h"

#include "cli/exit_status.h"
#include "cli/terminal_text.h"
#include "engine/message_sink.h"
#include "host/environment.h"
#include "host/system_device_survey.h"
#include "settings/setting_table.h"
#include "settings/settings_model.h"
#include "settings/startup_survey.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tavy {
namespace {

// The `name=value` lines of the listing. Every value is escaped (a line break would start a false
// setting) and every write checked: a full disk or a closed pipe must not pass for a complete
// listing.
class ListingLines {
public:
    explicit ListingLines(std::ostream& out) : m_out(out) {}
    void line(std::string_view name, std::string_view value) {
        if (m_errno) return;
        errno = 0;
        m_out << name << '=' << escapeControls(value) << '\n';
        if (!m_out) m_errno = errno != 0 ? errno : EIO;
    }
    void line(std::string_view name, int value) { line(name, std::to_string(value)); }
    // A line "[SECTION]" that opens a group of settings; it holds no "=".
    void heading(std::string_view section) {
        if (m_errno) return;
        errno = 0;
        m_out << '[' << section << "]\n";
        if (!m_out) m_errno = errno != 0 ? errno : EIO;
    }
    // The system's reason when a line could not be written.
    std::optional<std::string> finish() {
        if (!m_errno) {
            errno = 0;
            m_out.flush();
            if (!m_out) m_errno = errno != 0 ? errno : EIO;
        }
        if (!m_errno) return std::nullopt;
        return std::strerror(*m_errno);
    }

private:
    std::ostream& m_out;
    std::optional<int> m_errno;
};

// A message box shown while loading becomes a line where it is shown, and is said on `err` too.
class MessageLines final : public MessageSink {
public:
    MessageLines(ListingLines& out, std::ostream& err) : m_out(out), m_err(err) {}
    void showMessage(std::string_view text, std::string_view) override {
        m_out.line("message", text);
        m_err << escapeLines(text, "tavy-cli: ");
    }

private:
    ListingLines& m_out;
    std::ostream& m_err;
};

void printSurvey(const StartupSurvey& survey, ListingLines& out) {
    out.line("DSndCount", survey.DSndCount);
    out.line("MidiCount", survey.MidiCount);
    out.line("JoyCount", survey.JoyCount);
    out.line("BeepEnable", survey.BeepEnable ? 1 : 0);
    out.line("DefSndSel", survey.DefSndSel);
    out.line("DefMidiDev", survey.DefMidiDev);
    out.line("DefBeepMod", survey.DefBeepMod);
    out.line("ExeDir", survey.ExeDir);
}

void printSetting(const SettingsModel& model, SettingId id, ListingLines& out) {
    const SettingSpec& spec = settingSpec(id);
    if (spec.kind == SettingKind::Text) {
        out.line(spec.name, model.text(id));
    } else {
        out.line(spec.name, model.value(id));
    }
}

// The forty, then the extension settings under their section's heading.
void printSettings(const SettingsModel& model, ListingLines& out) {
    for (int i = 0; i < kEnvSettingCount; ++i)
        printSetting(model, static_cast<SettingId>(i), out);
    out.heading(kExtensionSection);
    for (int i = kFirstExtensionSetting; i < kSettingCount; ++i)
        printSetting(model, static_cast<SettingId>(i), out);
}

} // namespace

int runSettingsCommand(const SettingsCommandOptions& options, std::ostream& out,
                       std::ostream& err) {
    SystemDeviceSurvey devices;
    return runSettingsCommand(options, devices, out, err);
}

int runSettingsCommand(const SettingsCommandOptions& options, DeviceSurvey& devices,
                       std::ostream& out, std::ostream& err) {
    ListingLines listing(out);
    MessageLines messages(listing, err);
    SettingsModel model(deriveStartupSurvey(devices.survey()), messages);
    printSurvey(model.survey(), listing);
    loadStoredSettings(model, options.configDir, messages);
    printSettings(model, listing);
    if (auto error = listing.finish())
        return cannotRun(err, "settings: standard output: " + *error);
    return kExitRan;
}

} // namespace tavy
