#pragma once
// What tavy-cli shows of a practice: the practice memo as the main window would show it (written to
// --memo at the end), and every message box as a line on standard error.
//
// Used on the CLI's main thread only (the practice channel's consumer).

#include "host/practice_view.h"
#include "practice/practice_memo.h"
#include "settings/settings_model.h"

#include <ostream>
#include <string_view>

namespace tavy {

class CliView final : public PracticeView {
public:
    explicit CliView(std::ostream& err) : m_err(err) {}

    // The settings whose display mode the memo follows; set once the environment is loaded.
    void setSettings(const SettingsModel& settings) { m_settings = &settings; }

    void WMShowChar(std::uint32_t w) override {
        m_memo.WMShowChar(w, m_settings ? m_settings->value(SettingId::DispMod) : kDispUpper);
    }
    void addMemoLine(std::string_view text) override { m_memo.addLine(text); }
    void setStatusPanel(int, std::string_view) override {} // the timeline has it
    void showMessage(std::string_view text, std::string_view caption) override {
        if (!caption.empty()) m_err << caption << ": ";
        m_err << text << '\n';
    }

    const PracticeMemo& memo() const { return m_memo; }

private:
    std::ostream& m_err;
    const SettingsModel* m_settings = nullptr;
    PracticeMemo m_memo;
};

} // namespace tavy
