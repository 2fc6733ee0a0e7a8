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

struct Group {
    int size;
    std::uint8_t separator;
};

// The size and separator of the next group, from the settings as they stand now.
Group nextGroup(PracticeContext& practice) {
    Group group{practice.setting(SettingId::RndCount), ' '};
    const int min_size = practice.setting(SettingId::RndCntMin);
    if (practice.setting(SettingId::RndRandom) != 0 && group.size > min_size) {
        group.size = min_size + practice.RandomBelow(group.size - min_size + 1);
    }
    if (practice.wabunAtStart()) {
        const int choice = practice.setting(SettingId::RndSeparator);
        if (choice == kSeparatorNone) {
            group.size = 0;
        } else if (choice == kSeparatorQuestionLines) {
            group = {kQuestionLineLength, '?'};
        }
    }
    return group;
}

std::size_t pickIndex(PracticeContext& practice, std::string_view from) {
    return static_cast<std::size_t>(practice.RandomBelow(static_cast<int>(from.size())));
}

// Fineness of the uniform number a lesson's weighted draw takes.
constexpr int kLessonDrawSteps = 1 << 24;

// The next character of the groups: by the lesson's weights when a lesson is on, else any of the
// set alike.
std::uint8_t drawCharacter(PracticeContext& practice, const std::string& set,
                           const LessonDraw* lesson) {
    if (lesson == nullptr) return static_cast<std::uint8_t>(set[pickIndex(practice, set)]);
    const double u = practice.RandomBelow(kLessonDrawSteps) / double{kLessonDrawSteps};
    return static_cast<std::uint8_t>(set[pickWeighted(lesson->weights, u)]);
}

// Sends a drawn character: a voicing mark goes after a random kana that takes it. Returns the units
// used, or -1 when the practice was stopped.
int sendRandomCharacter(PracticeContext& practice, std::uint8_t c) {
    int units = 0;
    if (c == kDakuten || c == kHandakuten) {
        const std::string_view bases = c == kDakuten ? DakutenBases : HandakutenBases;
        const int base =
            practice.SendChar(static_cast<std::uint8_t>(bases[pickIndex(practice, bases)]));
        if (base < 0) return -1;
        units += unitsOf(base);
    }
    const int result = practice.SendChar(c);
    if (result < 0) return -1;
    return units + unitsOf(result);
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
    const LessonDraw* lesson = practice.lessonDraw();
    const std::string set = lesson ? lesson->characters : practice.charSet();
    int budget = timeBudgetUnits(practice);
    sendPreamble(practice, budget);

    // Each distinct byte of the set is one piece for the silence watch.
    std::array<int, 256> piece_of{};
    piece_of.fill(-1);
    int pieces = 0;
    for (char c : set) {
        int& piece = piece_of[static_cast<std::uint8_t>(c)];
        if (piece < 0) piece = pieces++;
    }
    SilenceWatch silence(pieces);

    // The budget is looked at between groups only: the last group is always completed.
    while (budget > 0 && !practice.stopRequested()) {
        if (silence.endless(practice.wabun())) {
            practice.showMessage(kNothingToSend);
            practice.clearLoop();
            return;
        }
        const Group group = nextGroup(practice);
        int picked = 0;
        do { // a size of 0 or less still picks one character
            const bool wabun_before = practice.wabun();
            const std::uint8_t c = drawCharacter(practice, set, lesson);
            const int units = sendRandomCharacter(practice, c);
            if (units < 0) break; // stopped
            budget -= units;
            silence.sent(piece_of[c], units, wabun_before, practice.wabun());
        } while (++picked < group.size);
        if (practice.stopRequested()) break;

        if (group.size >= 1) {
            const int units = unitsOf(practice.SendChar(group.separator));
            budget -= units;
            if (group.separator == '?') budget -= unitsOf(practice.SendChar(kLineFeed));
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
