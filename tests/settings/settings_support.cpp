/*
 * Backs the settings tests with a key held in memory and with made-up devices. Written texts wait
 * in a pending list until flush() moves them into the visible values, so a test can tell a write
 * from a completed save.
 */
#include "settings/settings_support.h"

namespace tavy::test {

namespace {
std::string keyOf(std::string_view section, std::string_view name) {
    return std::string(section) + "/" + std::string(name);
}
} // namespace

std::optional<std::string> MemoryStore::env(const std::string& name) const {
    const auto found = values.find("ENV/" + name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> MemoryStore::readText(std::string_view section,
                                                 std::string_view name) const {
    const auto found = values.find(keyOf(section, name));
    if (found == values.end()) return std::nullopt;
    return found->second;
}

void MemoryStore::writeText(std::string_view section, std::string_view name,
                            std::string_view text) {
    // Recorded at once, so the order of writes can be checked even if the flush then fails.
    writes.push_back(keyOf(section, name));
    m_pending.emplace_back(keyOf(section, name), std::string(text));
}

std::optional<std::string> MemoryStore::flush() {
    // The pending list is emptied before the failure check, so a failed flush discards its writes
    // and a later one does not bring them back.
    auto pending = std::move(m_pending);
    m_pending.clear();
    // The error stays set, so further flushes fail too until the test resets it.
    if (fail_with) return fail_with;
    // Applied in the order written, so the last text for a name wins.
    for (auto& [key, text] : pending)
        values[key] = std::move(text);
    return std::nullopt;
}

std::optional<std::string> MemoryStore::eraseAll() {
    values.clear();
    return std::nullopt;
}

DeviceFindings machineWith(int wave_devices, int midi_devices, bool speaker, int machine_type,
                           int joysticks) {
    DeviceFindings findings;
    findings.os_name = "Linux 6.1";
    for (int i = 0; i < wave_devices; ++i)
        findings.wave_devices.push_back("wave" + std::to_string(i));
    for (int i = 0; i < midi_devices; ++i) {
        findings.midi_devices.push_back(
            {"synth" + std::to_string(i), MidiDeviceKind::SoftwareSynth});
    }
    for (int i = 0; i < joysticks; ++i)
        findings.joysticks.push_back({i, "pad", true});
    // For n = 2 this gives "COM3" at "/dev/ttyS2".
    for (int n = 0; n < 8; ++n) {
        findings.serial_ports.push_back(
            {"COM" + std::to_string(n + 1), "/dev/ttyS" + std::to_string(n)});
    }
    findings.speaker = {speaker, machine_type};
    findings.exe_dir = "/opt/tavy/";
    return findings;
}

} // namespace tavy::test
