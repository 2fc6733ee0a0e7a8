/*
 * Runs one pass of each data-file mode, taking lines from the practice text and sending them
 * through the practice context. The modes that pick a line first check that there is one.
 * Character random hands over to the random groups, and word random shares their time budget,
 * preamble and ending.
 */
#include "practice/file_runs.h"

#include "platform/cp932_codec.h"
#include "practice/data_path.h"
#include "practice/generators.h"
#include "practice/play_file.h"
#include "practice/practice_text.h"
#include "practice/silence_watch.h"

#include <cstdint>
#include <string>

namespace tavy {

namespace {

constexpr std::uint8_t kLineFeed = 10;

// A list mode's lines, or the refusal of an empty list: the message, and the practice ends.
bool haveDataLines(PracticeContext& practice) {
    // Must pass before any pick, as the callers draw an index below lineCount().
    if (practice.practiceText().lineCount() > 0) return true;
    practice.showMessage(kNoDataLines);
    practice.clearLoop();
    return false;
}

} // namespace

void runTextFile(PracticeContext& practice) {
    PlayFile(practice, resolveInFolder(practice.settingText(SettingId::DataFile),
                                       practice.settingText(SettingId::DataDir)));
}

void runFileRandom(PracticeContext& practice) {
    if (!haveDataLines(practice)) return;
    PracticeText& text = practice.practiceText();
    // The line names the file in code page 932; the file system takes UTF-8.
    const std::string name = decodeCp932(text.line(practice.GetRandom(text.lineCount())));
    // A bare name is looked up beside the list itself, not in DataDir: "A.TVY" in a list at
    // "/x/list.txt" becomes "/x/A.TVY".
    PlayFile(practice, resolveInFolder(name, folderPart(text.path())));
}

void runWordRandom(PracticeContext& practice) {
    if (!haveDataLines(practice)) return;
    PracticeText& text = practice.practiceText();
    // Speed 100 for 5 minutes gives 100 x 5 x 10 = 5000 units; the preamble is paid from it too.
    int budget = timeBudgetUnits(practice);
    sendPreamble(practice, budget);
    int watched_lines = text.lineCount();
    SilenceWatch silence(watched_lines);
    while (budget > 0 && !practice.stopRequested()) {
        if (text.lineCount() != watched_lines) { // the main window loaded another file
            watched_lines = text.lineCount();
            // The watch is sized by the line count and indexed by line, so a new count needs a new
            // watch.
            silence = SilenceWatch(watched_lines);
        }
        // Lines that use no units would never lower the budget, and the loop would not end. This
        // exit also skips the ending.
        if (silence.endless(practice.wabun())) {
            practice.showMessage(kNothingToSend);
            practice.clearLoop();
            return;
        }
        // Sending a line can switch the alphabet, so the watch is given the state from before as
        // well as after.
        const bool wabun_before = practice.wabun();
        const int i = practice.GetRandom(text.lineCount());
        const int units = practice.SendText(text.line(i));
        // A negative result ends the loop without touching the budget; the ending is still
        // requested below.
        if (units < 0) break;
        budget -= units;
        silence.sent(i, units, wabun_before, practice.wabun());
    }
    sendEnding(practice);
}

void runCharRandom(PracticeContext& practice) {
    PracticeText& text = practice.practiceText();
    // Must precede runRandomGroups, which reads the set once at its start. Without lines the
    // current set stays in use.
    if (text.lineCount() > 0) practice.setCharSet(text.line(0));
    runRandomGroups(practice);
}

void runLineRandom(PracticeContext& practice) {
    if (!haveDataLines(practice)) return;
    PracticeText& text = practice.practiceText();
    practice.SendText(text.line(practice.GetRandom(text.lineCount())));
    practice.SendChar(kLineFeed);
}

} // namespace tavy
