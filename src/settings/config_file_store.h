#pragma once
// The per-user key as a file: QSettings in its native format, which on Linux is an INI file
// <config folder>/TESSIL/TAVY.conf with one [section] per section and every value as text.
//
// Reads see the file as it was when the store was opened. Writes wait in memory until flush(),
// which merges them into a copy of the file and puts the copy in place only when it reads back
// whole, so a failed save leaves the previous file as it was.

#include "platform/file_opener.h"
#include "settings/reg_ini_file.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QSettings;

namespace tavy {

// Why the settings file could not be read: the defaults are in force instead.
struct SettingsFileProblem {
    std::filesystem::path path;
    std::string reason; // the system's reason, or what is wrong with the file
};

// The message shown when the stored settings could not be read; a second line gives the path and
// the reason.
inline constexpr std::string_view kSettingsUnreadable =
    "設定ファイルを読み込めなかったため、既定の設定を使います。";

// "<path>: <reason>".
std::string describe(const SettingsFileProblem& problem);

class ConfigFileStore final : public RegIniFile {
public:
    // `open_file` opens the file to read it and creates the copy a save writes (tests hand in one
    // that fails).
    explicit ConfigFileStore(std::filesystem::path file, FileOpener open_file = systemOpen);
    ~ConfigFileStore() override;

    // The file under a given config folder (`--config DIR`), or under the user's config folder
    // ($XDG_CONFIG_HOME, else ~/.config) when none is given.
    static std::filesystem::path fileFor(const std::optional<std::filesystem::path>& config_dir);

    const std::filesystem::path& file() const { return m_file; }

    // Set when the file exists but could not be read (no permission, a folder, a FIFO, a loop of
    // links, text that is not a settings file): every value then reads as missing, and flush()
    // refuses to replace the file, so what it holds is never lost without the user's say. A
    // missing file is no problem: it is the first start.
    const std::optional<SettingsFileProblem>& readProblem() const { return m_read_problem; }

    std::optional<std::string> readText(std::string_view section,
                                        std::string_view name) const override;
    void writeText(std::string_view section, std::string_view name, std::string_view text) override;
    std::optional<std::string> flush() override;
    std::optional<std::string> eraseAll() override;

private:
    std::filesystem::path realFile() const;
    std::optional<std::string> writeError() const;

    std::filesystem::path m_file;
    FileOpener m_open_file;
    std::optional<SettingsFileProblem> m_read_problem;
    std::unique_ptr<QSettings> m_reader; // null when unreadable; never written to, so it never
                                         // writes on its own
    std::vector<std::pair<std::string, std::string>> m_pending; // key "SECTION/Name", text
};

} // namespace tavy
