#pragma once
// A practice thread stand-in for the generators: it records every byte sent and every call to the
// main window, plays nothing, and charges a simple, fixed number of units per character.

#include "practice/practice_context.h"
#include "practice/practice_text.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavy::test {

class FakePractice : public PracticeContext {
public:
    // Units the fake charges: a space 4, a character with a code 10, anything else 0. Characters
    // with a code: A-Z, 0-9, the Latin symbols, '?', 0x60/0x7E (ヰ/ヱ) and the half-width kana.
    static int unitsOf(std::uint8_t c);

    FakePractice();

    int SendChar(std::uint8_t c) override;
    void MarkStart() override { transcript += "{MarkStart}"; }
    void MarkEnd() override { transcript += "{MarkEnd}"; }
    bool stopRequested() const override { return stopped; }
    void sleepMs(int ms) override;
    void clearLoop() override { loop_cleared = true; }
    bool wabun() const override { return m_wabun; }
    bool wabunAtStart() const override { return wabun_at_start; }
    int speedCpm() const override { return speed_cpm; }
    const std::string& charSet() const override { return char_set; }
    void setCharSet(std::string cp932) override { char_set = std::move(cp932); }
    int setting(SettingId id) const override;
    std::string settingBytes(SettingId id) const override;
    int nextKey() override;
    PracticeText& practiceText() override { return text; }
    int GetRandom(int n) override { return nextRandom(n); }
    int RandomBelow(int n) override { return nextRandom(n); }
    void setStatusText(int panel, std::string_view utf8) override {
        status.emplace_back(panel, std::string(utf8));
    }
    void ShowComment(std::string_view cp932_line) override;
    void showMessage(std::string_view utf8) override { messages.emplace_back(utf8); }

    // Starts the practice in Wabun (both the start alphabet and the current one).
    void startInWabun() { wabun_at_start = m_wabun = true; }

    // --- What the test sets.
    bool wabun_at_start = false;
    int speed_cpm = 5;
    std::string char_set = "ABC";
    std::map<SettingId, int> settings;
    std::map<SettingId, std::string> texts;
    std::deque<int> keys;
    // Values RandomBelow and GetRandom hand out in order (each reduced modulo its n); 0 after them.
    std::deque<int> random_values;
    // After this many SendChar calls the practice is stopped; -1 never.
    int stop_after_chars = -1;
    // Safety net: a run that sleeps longer than this is stopped, so a broken run cannot hang a
    // test.
    int stop_after_sleep_ms = 60'000;
    // Safety net: a run that sends more than this many characters is stopped.
    int stop_after_many_chars = 1'000'000;
    PracticeText text;

    // --- What the test reads.
    std::string sent;       // every byte offered to SendChar, in order
    std::string transcript; // the same, with "{MarkStart}", "{MarkEnd}" and "«comment»" inserted
    std::vector<std::pair<int, std::string>> status;
    std::vector<std::string> comments;
    std::vector<std::string> messages;
    bool loop_cleared = false;
    bool stopped = false;
    int slept_ms = 0;
    int send_calls = 0;
    int units_sent = 0;

private:
    int nextRandom(int n);
    bool m_wabun = false;
};

} // namespace tavy::test
