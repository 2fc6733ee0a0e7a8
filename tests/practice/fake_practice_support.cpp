/*
 * Answers a practice run from memory: each byte is logged and charged a fixed number of units, so
 * a test can work out by hand where a run ends. SendChar and sleepMs share one stop flag and raise
 * it when a limit is reached; after that SendChar returns -1 and logs nothing. Keys and random
 * draws come from queues the test fills before the run.
 */
#include "practice/fake_practice_support.h"

#include <string_view>

namespace tavy::test {

int FakePractice::unitsOf(std::uint8_t c) {
    if (c == ' ') return 4;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return 10;
    if (std::string_view(".,:?'-()/\"@").find(static_cast<char>(c)) != std::string_view::npos) {
        return 10;
    }
    if (c == 0x60 || c == 0x7E || (c >= 0xA1 && c <= 0xDF)) return 10;
    return 0;
}

FakePractice::FakePractice() {
    settings = {{SettingId::RndTime, 1},   {SettingId::RndCount, 5},     {SettingId::RndCntMin, 2},
                {SettingId::RndRandom, 0}, {SettingId::RndSeparator, 1}, {SettingId::CM_Mode, 1}};
}

int FakePractice::SendChar(std::uint8_t c) {
    if (stopped) return -1;
    ++send_calls;
    sent += static_cast<char>(c);
    transcript += static_cast<char>(c);
    // The byte that reaches the limit is still logged and charged. With a limit of 2, the C of
    // "ABC" is the first one refused.
    if (stop_after_chars >= 0 && send_calls >= stop_after_chars) stopped = true;
    if (send_calls >= stop_after_many_chars) stopped = true;
    if (c == '\\') m_wabun = true;
    if (c == '^') m_wabun = false;
    // '#' and '_' are logged as they are but charged as a line feed (0 units) and a space (4
    // units).
    const std::uint8_t played = c == '#' ? '\n' : c == '_' ? ' ' : c;
    const int units = unitsOf(played);
    units_sent += units;
    return units;
}

void FakePractice::sleepMs(int ms) {
    slept_ms += ms;
    if (slept_ms >= stop_after_sleep_ms) stopped = true;
}

int FakePractice::setting(SettingId id) const {
    const auto it = settings.find(id);
    return it == settings.end() ? 0 : it->second;
}

std::string FakePractice::settingBytes(SettingId id) const {
    const auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}

int FakePractice::nextKey() {
    if (keys.empty()) return -1;
    const int key = keys.front();
    keys.pop_front();
    return key;
}

void FakePractice::ShowComment(std::string_view cp932_line) {
    comments.emplace_back(cp932_line);
    transcript += "«" + std::string(cp932_line) + "»";
}

int FakePractice::nextRandom(int n) {
    if (n <= 0) return 0;
    if (random_values.empty()) return 0;
    const int value = random_values.front();
    random_values.pop_front();
    // The modulo keeps a non-negative queued value inside the range: 7 with n = 3 gives 1.
    return value % n;
}

} // namespace tavy::test
