// history_test_writer PATH COUNT RESULTS: writes COUNT practices of RESULTS characters each into
// the history at PATH, one transaction each, as the program's writer does. Prints "open" once the
// file is open. Exit status 0 when every practice was written, 1 otherwise.

#include "history/history_store.h"
#include "history/history_support.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: history_test_writer PATH COUNT RESULTS\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    const int results = std::atoi(argv[3]);
    try {
        tavy::HistoryStore store(path);
        std::printf("open\n");
        std::fflush(stdout);
        const QDateTime start = QDateTime::currentDateTime();
        for (int i = 0; i < count; ++i) {
            auto record =
                tavy::test::practiceOn(start.addSecs(i), tavy::test::mixedResults(results));
            if (auto problem = store.append(record)) {
                std::fprintf(stderr, "%s\n", qPrintable(*problem));
                return 1;
            }
        }
    } catch (const tavy::HistoryError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
