/*
 * Runs the command, then lets a caught signal end the process before returning.
 */
#include "cli/cli_app.h"
#include "cli/stop_signals.h"

#include <iostream>

int main(int argc, char** argv) {
    tavy::StopSignals signals;
    const int status = tavy::runCli(argc, argv, std::cout, std::cerr, &signals);
    signals.endByCaughtSignal();
    return status;
}
