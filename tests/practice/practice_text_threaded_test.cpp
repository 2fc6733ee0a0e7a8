#include "practice/practice_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tavy {
namespace {

// The main thread replaces the text while the practice thread reads it: every read must give a line
// of the old or the new content, or an empty line past the end, never a torn or freed one.
TEST(PracticeTextThreaded, readsDuringReplacement_seeOldOrNewLinesOrEmpty) {
    PracticeText text;
    const std::vector<std::string> short_text(3, "SHORT LINE");
    const std::vector<std::string> long_text(50, std::string(200, 'L'));
    text.replaceAll(short_text);

    std::atomic<bool> done{false};
    std::thread main_thread([&] {
        for (int n = 0; n < 2000; ++n) {
            text.replaceAll(n % 2 == 0 ? long_text : short_text);
            if (n % 100 == 0) text.TrimBlankLines();
        }
        done = true;
    });

    int reads = 0;
    while (!done || reads < 1000) {
        const int count = text.lineCount();
        for (int i : {0, 2, count - 1, 10, 49, 60}) {
            const std::string line = text.line(i);
            EXPECT_TRUE(line.empty() || line == short_text[0] || line == long_text[0]) << line;
        }
        ++reads;
    }
    main_thread.join();
}

} // namespace
} // namespace tavy
