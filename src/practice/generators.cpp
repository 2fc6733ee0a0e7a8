#include "practice/generators.h"

#include "practice/char_sets.h"
#include "practice/key_map.h"
#include "practice/play_file.h"
#include "practice/practice_text.h"
#include "practice/silence_watch.h"

#include <array>
#include <cstdint>
#include <string>

namespace tavy {

namespace {

constexpr int kStatusTitle = 0;
constexpr std::string_view kEarTrainingTitle = "耳慣らし受信練習";
constexpr std::string_view kRandomTitle = "乱数受信練習";
constexpr std::string_view kKeyboardTitle = "キーボード入力受信練習";
constexpr std::string_view kRepeatTitle = "受信練習リピート";

constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kDakuten = 0xDE;    // ﾞ
constexpr std::uint8_t kHandakuten = 0xDF; // ﾟ

// Items of the Wabun separator choice (RndSeparator).
constexpr int kSeparatorNone = 0;
constexpr int kSeparatorQuestionLines = 2;
constexpr int kQuestionLineLength = 60;

constexpr int kEmptyKeyQueueSleepMs = 50;

int unitsOf(int result) {
    return result > 0 ? result : 0;
}

} // namespace

int timeBudgetUnits(const PracticeContext& practice) {
    // At 10 units per average character, speed x minutes x 10 units last RndTime minutes.
    return practice.speedCpm() * practice.setting(SettingId::RndTime) * 10;
}

void sendPreamble(PracticeContext& practice, int& budget) {
    budget -= unitsOf(practice.SendText(practice.wabunAtStart() ? "HR HR [\xCE\xDA] " // [ﾎﾚ]
                                                                : "HR HR [BT] "));
}

void sendEnding(PracticeContext& practice) {
    practice.SendText(practice.wabunAtStart() ? "[\xD7\xC0]" : "[AR]"); // [ﾗﾀ]
    practice.SendChar(kLineFeed);
}

void runEarTraining(PracticeContext& practice) {
    practice.setStatusText(kStatusTitle, kEarTrainingTitle);
    practice.SendText(practice.charSet());
    practice.SendChar(kLineFeed);
}

void runRandomGroups(PracticeContext& practice) {
    practice.setStatusText(kStatusTitle, kRandomTitle);
    const std::string set = practice.charSet(); // a copy: mode 6 may have replaced it
    int budget = timeBudgetUnits(practice);
    sendPreamble(practice, budget);

    // Each distinct byte of the set is one piece for the silence watch.
    std::array<int, 256> piece_of{};
    int pieces = 0;
    piece_of.fill(-1);
    for (char c : set) {
        auto& piece = piece_of[static_cast<std::uint8_t>(c)];
        if (piece < 0) piece = pieces++;
    }
    SilenceWatch silence(pieces);

    while (budget > 0 && !practice.stopRequested()) {
        if (silence.endless(practice.wabun())) {
            practice.showMessage(kNothingToSend);
            practice.clearLoop();
            return;
        }
        int size = practice.setting(SettingId::RndCount);
        const int min_size = practice.setting(SettingId::RndCntMin);
        if (practice.setting(SettingId::RndRandom) != 0 && size > min_size) {
            size = min_size + practice.RandomBelow(size - min_size + 1);
        }
        std::uint8_t separator = ' ';
        if (practice.wabunAtStart()) {
            const int choice = practice.setting(SettingId::RndSeparator);
            if (choice == kSeparatorNone) {
                size = 0;
            } else if (choice == kSeparatorQuestionLines) {
                size = kQuestionLineLength;
                separator = '?';
            }
        }

        int picked = 0;
        bool stopped = false;
        do {
            const bool wabun_before = practice.wabun();
            const auto c = static_cast<std::uint8_t>(
                set[static_cast<std::size_t>(practice.RandomBelow(static_cast<int>(set.size())))]);
            int units = 0;
            int result = 0;
            if (c == kDakuten) {
                result = practice.SendChar(static_cast<std::uint8_t>(
                    DakutenBases[static_cast<std::size_t>(practice.RandomBelow(20))]));
            } else if (c == kHandakuten) {
                result = practice.SendChar(static_cast<std::uint8_t>(
                    HandakutenBases[static_cast<std::size_t>(practice.RandomBelow(5))]));
            }
            if (result >= 0) {
                units += unitsOf(result);
                result = practice.SendChar(c);
                units += unitsOf(result);
            }
            if (result < 0) {
                stopped = true;
                break;
            }
            budget -= units;
            silence.sent(piece_of[c], units, wabun_before, practice.wabun());
        } while (++picked < size);
        if (stopped) break;

        if (size >= 1) {
            const int units = unitsOf(practice.SendChar(separator));
            budget -= units;
            if (separator == '?') budget -= unitsOf(practice.SendChar(kLineFeed));
            silence.sent(-1, units, practice.wabun(), practice.wabun());
        }
    }
    sendEnding(practice);
}

void runKeyboardInput(PracticeContext& practice) {
    practice.setStatusText(kStatusTitle, kKeyboardTitle);
    while (!practice.stopRequested()) {
        const int key = practice.nextKey();
        if (key < 0) {
            practice.sleepMs(kEmptyKeyQueueSleepMs);
            continue;
        }
        const int cell = keyMapCell(key & 0xFF, keyMapColumn(key, practice.wabun()));
        if (cell == 0) continue;
        if (cell == kKeyPlayFile) {
            PlayFile(practice, practice.settingText(SettingId::DataFile));
        } else if (cell >= kKeyMemory1 && cell <= kKeyMemory10) {
            const auto memory =
                static_cast<SettingId>(static_cast<int>(SettingId::KbdMem1) + (cell - kKeyMemory1));
            practice.SendText(practice.settingBytes(memory));
        } else {
            practice.SendChar(static_cast<std::uint8_t>(cell));
        }
    }
}

void PlayRepeat(PracticeContext& practice) {
    practice.setStatusText(kStatusTitle, kRepeatTitle);
    const PracticeText& text = practice.practiceText();
    for (int i = 0; i < text.lineCount(); ++i) {
        const std::string line = text.line(i);
        if (!line.empty() && line[0] == ';') continue;
        if (!line.empty()) practice.SendText(line);
        practice.SendChar(kLineFeed);
    }
}

void runSpeedTest(PracticeContext& practice) {
    practice.clearLoop();
    practice.MarkStart();
    practice.SendText("PARIS ");
    practice.MarkEnd();
    practice.SendChar(kLineFeed);
}

} // namespace tavy
