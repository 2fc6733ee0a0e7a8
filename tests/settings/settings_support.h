#pragma once
// Stand-ins for the settings tests: a key held in memory and a message sink that records.

#include "engine/message_sink.h"
#include "platform/device_survey.h"
#include "settings/reg_ini_file.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavy::test {

// A key in memory. Values written reach `values` only on flush(), as with a file; `writes` keeps
// every write in order; `fail_with` makes the next flush fail.
class MemoryStore final : public RegIniFile {
public:
    std::map<std::string, std::string> values; // "SECTION/Name" -> text
    std::vector<std::string> writes;           // "SECTION/Name" in the order written
    std::optional<std::string> fail_with;

    void set(const std::string& name, const std::string& text) { values["ENV/" + name] = text; }
    std::optional<std::string> env(const std::string& name) const;

    std::optional<std::string> readText(std::string_view section,
                                        std::string_view name) const override;
    void writeText(std::string_view section, std::string_view name, std::string_view text) override;
    std::optional<std::string> flush() override;
    std::optional<std::string> eraseAll() override;

private:
    std::vector<std::pair<std::string, std::string>> m_pending;
};

class RecordingSink final : public MessageSink {
public:
    std::vector<std::string> messages;
    void showMessage(std::string_view text, std::string_view) override {
        messages.emplace_back(text);
    }
};

// A machine with the given devices and the eight COM ports; the data folder is "/opt/tavy/".
DeviceFindings machineWith(int wave_devices, int midi_devices, bool speaker, int machine_type = 1,
                           int joysticks = 0);

inline constexpr const char* kSpeakerNeeded =
    "LinuxでBEEP音を使うにはPCスピーカー（pcspkr）を操作する権限が必要です。";
inline constexpr const char* kWrongMachine = "不正な機種を選択すると暴走します";

} // namespace tavy::test
