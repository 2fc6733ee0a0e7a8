// From the keying tick to the character painted in the main window's memo, at 500 characters per
// minute on the real clock: receive practice (random groups) plays for 20 s while every paint of
// the memo is stamped on CLOCK_MONOTONIC. A character's tick is its show event in the timeline,
// placed on the same clock through the practice's origin line; it is visible at the first paint
// after the window took it. `t` is whole ms, floored, so each figure is at most 1 ms above the
// true one.
//
// Runs on the display it is given (Xvfb, or QT_QPA_PLATFORM=offscreen), sound off.
//     window_memo_latency [seconds]

#include "host/event_writer.h"
#include "platform/periodic_timer.h"
#include "settings/settings_model.h"
#include "ui/japanese_look.h"
#include "ui/radio_group.h"
#include "ui/t_about_box.h"
#include "ui/t_edit_file.h"
#include "ui/t_env.h"
#include "ui/t_main.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace {

// Each paint of the memo: when, and how many characters the window had taken by then.
class PaintStamps final : public QObject {
public:
    explicit PaintStamps(const tavy::TMain& main) : m_main(main) {}
    struct Stamp {
        tavy::TimeNs at;
        int chars;
    };
    std::vector<Stamp> stamps;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            stamps.push_back({tavy::monotonicNs(), m_main.CharCount()});
        return false;
    }

private:
    const tavy::TMain& m_main;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::filesystem::path config = std::filesystem::temp_directory_path() /
                                         ("tavy-memo-latency-" + std::to_string(::getpid()));
    std::filesystem::create_directories(config / "TESSIL");
    {
        // A revision seen before: the document does not open over the window.
        std::ofstream conf(config / "TESSIL" / "TAVY.conf");
        conf << "[SETUP]\nRevision=Rev2.56 2006/02/19\n";
    }
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    tavy::setUpJapanese(app);

    std::ostringstream timeline;
    tavy::EventWriter events(&timeline, false);
    tavy::TMain Main;
    tavy::TEnv Env(&Main);
    tavy::TEditFile EditFile(Env.model(), &Main);
    tavy::TAboutBox AboutBox(&Main);
    Env.model().setValue(tavy::SettingId::SndSel, 0);
    Main.attach(Env, EditFile, AboutBox, events);
    Main.show();

    PaintStamps paints(Main);
    Main.findChild<QPlainTextEdit*>("Memo")->viewport()->installEventFilter(&paints);
    // Once the window's start (which sets the initial speed) has run.
    QTimer::singleShot(500, &Main, [&Main] {
        Main.findChild<QSpinBox*>("ToneSpdExe")->setValue(500);
        Main.findChild<tavy::RadioGroup*>("RMode")->setItemIndex(1);
        Main.StartBtnClick(false);
    });
    QTimer::singleShot(500 + seconds * 1000, &Main, [&Main] { Main.StopBtnClick(); });
    QTimer::singleShot(1000 + seconds * 1000, &app, [&] {
        if (Main.practiceRunning()) return; // ThreadDone still to come: the next check quits
        app.quit();
    });
    auto* quit_check = new QTimer(&app);
    QObject::connect(quit_check, &QTimer::timeout, &app, [&] {
        if (!Main.practiceRunning() && paints.stamps.size() > 0) app.quit();
    });
    QTimer::singleShot(1500 + seconds * 1000, quit_check, [quit_check] { quit_check->start(50); });
    app.exec();
    Main.releasePractice();
    std::filesystem::remove_all(config);

    // The show events that the memo counts, in order, on CLOCK_MONOTONIC.
    std::istringstream lines(timeline.str());
    std::string line;
    tavy::TimeNs origin_ns = 0;
    std::vector<tavy::TimeNs> ticks;
    while (std::getline(lines, line)) {
        const auto event = nlohmann::json::parse(line);
        if (event["ev"] == "origin") origin_ns = event["monotonic_ns"].get<tavy::TimeNs>();
        if (event["ev"] != "show") continue;
        const unsigned ch = event["w"].get<unsigned>() & 0xFF;
        if (ch == 0 || ch == '\n' || ch == ' ' || ch == '\\' || ch == '^') continue;
        ticks.push_back(origin_ns + event["t"].get<tavy::TimeNs>() * tavy::kNsPerMs);
    }
    std::vector<double> latencies_ms;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        const auto painted = std::find_if(
            paints.stamps.begin(), paints.stamps.end(),
            [k](const PaintStamps::Stamp& s) { return s.chars >= static_cast<int>(k + 1); });
        if (painted == paints.stamps.end()) break;
        latencies_ms.push_back(static_cast<double>(painted->at - ticks[k]) / 1e6);
    }
    if (latencies_ms.empty()) {
        std::fprintf(stderr, "no character was painted\n");
        return 1;
    }
    std::printf("tick -> memo painted at 500 cpm over %zu characters: median %.1f ms, p99 %.1f ms, "
                "max %.1f ms (at most 1 ms high)\n",
                latencies_ms.size(), percentile(latencies_ms, 50), percentile(latencies_ms, 99),
                *std::max_element(latencies_ms.begin(), latencies_ms.end()));
    return 0;
}
