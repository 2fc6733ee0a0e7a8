// tavy: the windowed program. One copy per user; the forms are created in the order Main, Env,
// EditFile, AboutBox; an exception that escapes start-up is shown once; the exit code is 0 (1 when
// no display can be opened or an argument is bad).

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/termination_signals.h"
#include "host/event_writer.h"
#include "platform/instance_lock.h"
#include "practice/rand_pick.h"
#include "ui/japanese_look.h"
#include "ui/program_identity.h"
#include "ui/t_about_box.h"
#include "ui/t_edit_file.h"
#include "ui/t_env.h"
#include "ui/t_main.h"

#include <QApplication>
#include <QMessageBox>
#include <SDL.h>

#include <exception>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

int runProgram(QApplication& app, const tavy::CommandLine& line) {
    std::ofstream events_file;
    if (line.eventsPath) {
        events_file.open(*line.eventsPath, std::ios::binary | std::ios::trunc);
        if (!events_file) {
            std::cerr << "tavy: --events: cannot write " << *line.eventsPath << '\n';
            return 1;
        }
    }
    tavy::EventWriter events(line.eventsPath ? &events_file : nullptr, /*live=*/true);

    tavy::TMain Main;
    tavy::TEnv Env(&Main);
    tavy::TEditFile EditFile(Env.model(), &Main);
    tavy::TAboutBox AboutBox(&Main);
    Main.attach(Env, EditFile, AboutBox, events);
    if (line.dataFile) Main.setDataFileText(QString::fromLocal8Bit(line.dataFile->c_str()));

    tavy::TerminationSignals termination([&Main] { Main.close(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &Main, [&Main] { Main.close(); });
    Main.show();
    app.exec();
    Main.releasePractice();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // SDL must not take SIGINT and SIGTERM (it does when a joystick is opened): they close the
    // window here.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    if (!tavy::displayAvailable()) {
        std::cerr << tavy::noDisplayMessage() << '\n';
        return 1;
    }
    tavy::programRandPick(); // the one program-wide picker, seeded from the clock at start

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavy"));
    QApplication::setDesktopFileName(QStringLiteral("tavy"));
    tavy::setUpJapanese(app);

    std::vector<std::string> args;
    for (const QString& arg : QApplication::arguments().mid(1))
        args.push_back(arg.toStdString());
    const tavy::CommandLine line = tavy::parseCommandLine(args);
    if (!line.error.empty()) {
        std::cerr << "tavy: " << line.error << '\n';
        return 1;
    }

    const tavy::InstanceLock lock("SingleInstanceProgram");
    if (lock.state() == tavy::InstanceLock::State::HeldElse) {
        QMessageBox::information(nullptr, QLatin1String(tavy::kProgramTitle),
                                 QStringLiteral("TAVY-Proは既に実行されています！"));
        return 0;
    }
    if (lock.state() == tavy::InstanceLock::State::Unusable)
        std::cerr << "tavy: the single-instance lock cannot be used (" << lock.error()
                  << "); starting without it\n";

    try {
        return runProgram(app, line);
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QLatin1String(tavy::kProgramTitle),
                              QString::fromUtf8(error.what()));
    }
    return 0;
}
