// Opening the statistics window on ten years of daily practice: the history read afresh (the file
// opened, the figures per day and per character and the confusions queried) and every page filled,
// as the menu item does. Goal: at most 200 ms.
//
// The history: 3,650 days, two practices a day of 150 characters each (Latin letters, figures and
// kana; each character has its own error rate, 1-15 %, with substitutions, insertions and
// deletions): 7,300 practices and 1.1 million aligned characters.
// Usage: statistics_load_bench [runs]   (default 7)

#include "history/history_store.h"
#include "ui/statistics_window.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr int kDays = 3650;
constexpr int kPracticesADay = 2;
constexpr int kCharacters = 150;

const QStringList kAlphabet = [] {
    QStringList characters;
    for (char c = 'A'; c <= 'Z'; ++c)
        characters << QString(QChar(c));
    for (char c = '0'; c <= '9'; ++c)
        characters << QString(QChar(c));
    for (QChar c : QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ"))
        characters << QString(c);
    return characters;
}();

void writeHistory(const QString& path) {
    tavy::HistoryStore store(path);
    // Building the test file only: no need to wait for the disk at each practice.
    QSqlQuery(store.database()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    std::mt19937 random(18);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(kAlphabet.size()) - 1);
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<double> error_rate;
    for (int i = 0; i < kAlphabet.size(); ++i)
        error_rate.push_back(0.01 + 0.14 * chance(random));

    const QDateTime first(QDate(2016, 12, 15), QTime(20, 0), QTimeZone(9 * 3600));
    for (int day = 0; day < kDays; ++day) {
        for (int n = 0; n < kPracticesADay; ++n) {
            tavy::PracticeRecord record;
            record.started = first.addDays(day).addSecs(n * 3600);
            record.mode = 1;
            record.char_speed_cpm = 50 + day / 40;
            record.achieved_cpm = record.char_speed_cpm * 0.9;
            record.duration_ms = 180000;
            for (int i = 0; i < kCharacters; ++i) {
                const int sent = pick(random);
                const QString& character = kAlphabet[sent];
                tavy::CharResult result{character, character, tavy::CharResultKind::Match};
                if (chance(random) < error_rate[static_cast<std::size_t>(sent)]) {
                    const double kind = chance(random);
                    if (kind < 0.7)
                        result = {character, kAlphabet[pick(random)],
                                  tavy::CharResultKind::Substitution};
                    else if (kind < 0.85)
                        result = {character, {}, tavy::CharResultKind::Deletion};
                    else
                        result = {{}, kAlphabet[pick(random)], tavy::CharResultKind::Insertion};
                }
                record.sent += result.sent;
                record.copy += result.copied;
                record.results.push_back(result);
            }
            if (auto problem = store.append(record)) {
                std::fprintf(stderr, "cannot write the history: %s\n", qPrintable(*problem));
                std::exit(1);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TAVY-history.sqlite"));
    const auto built_at = std::chrono::steady_clock::now();
    writeHistory(path);
    std::printf("history: %d days, %d practices, %d characters, %lld KiB, built in %.1f s\n", kDays,
                kDays * kPracticesADay, kDays * kPracticesADay * kCharacters,
                static_cast<long long>(QFileInfo(path).size() / 1024),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - built_at).count());

    // Wall time is what the user waits; the process's CPU time is the same work without the waits
    // for a busy machine's other programs.
    const auto cpuMs = [] {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    std::vector<double> ms, cpu_ms;
    for (int i = 0; i < runs; ++i) {
        // A new window each run, as the first opening after the program starts.
        tavy::StatisticsWindow window(path, nullptr);
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpuMs();
        if (!window.reload()) {
            std::fprintf(stderr, "the history could not be read\n");
            return 1;
        }
        window.show();
        app.processEvents();
        cpu_ms.push_back(cpuMs() - cpu_start);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu_ms.begin(), cpu_ms.end());
    std::printf("%-40s %10s %10s %10s\n", "statistics window, ten years", "min ms", "median ms",
                "max ms");
    std::printf("%-40s %10.1f %10.1f %10.1f   (goal <= 200)\n", "read, filled, shown: wall",
                ms.front(), ms[ms.size() / 2], ms.back());
    std::printf("%-40s %10.1f %10.1f %10.1f\n", "read, filled, shown: CPU", cpu_ms.front(),
                cpu_ms[cpu_ms.size() / 2], cpu_ms.back());
    return 0;
}
