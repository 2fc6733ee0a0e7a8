// tavy-cli as its own process: what only a process shows (signals, the sound system's environment).

#include "common/temp_dir_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavy::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A running tavy-cli with its standard output on a pipe and its standard error in a file.
class CliProcess {
public:
    CliProcess(std::vector<std::string> args, const fs::path& err_file,
               std::vector<std::string> extra_env = {}) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        m_out = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        args.insert(args.begin(), TAVY_TEST_BIN_DIR "/tavy-cli");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry(*e);
            const bool replaced = std::any_of(extra_env.begin(), extra_env.end(), [&](auto& x) {
                return entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
            });
            if (!replaced) envp.push_back(*e);
        }
        for (std::string& e : extra_env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }
    ~CliProcess() {
        if (m_out >= 0) ::close(m_out);
    }

    // Reads standard output until `text` has appeared; false at its end without it.
    bool readUntil(const std::string& text) {
        char buffer[4096];
        while (m_read.find(text) == std::string::npos) {
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n <= 0) return false;
            m_read.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    void closeOutput() {
        ::close(m_out);
        m_out = -1;
    }
    void signal(int number) { ::kill(m_pid, number); }
    // Reads standard output to its end (if still open), then waits for the process.
    int wait() {
        if (m_out >= 0) readUntil("\x01never");
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_read;
};

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string longText() {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "PARIS ";
    return text;
}

struct SignalCase {
    const char* name;
    int signal;
    bool render; // a render on the virtual clock, else a practice in real time
};

class CliSignal : public ::testing::TestWithParam<SignalCase> {};

// Stop as the button does: the memo ends with its abort marker and is written, the render is
// finished, no temporary file stays, and the process ends by the signal.
TEST_P(CliSignal, actsAsStop_writesTheOutputs_leavesNoTemporaries_andEndsByTheSignal) {
    TempDir dir, config, logs;
    std::vector<std::string> args{"play",   "--config", config.path().string(),
                                  "--text", longText(), "--events",
                                  "-",      "--memo",   dir.folder() + "memo.txt"};
    if (GetParam().render) {
        args.insert(args.end(),
                    {"--speed", "5", "--set", "SndSel=3", "--wav", dir.folder() + "out.wav"});
    } else {
        args.insert(args.end(), {"--clock", "real", "--speed", "200"});
    }
    CliProcess cli(args, logs.path() / "err.txt");
    ASSERT_TRUE(cli.readUntil("\"ev\":\"tone\""));
    if (GetParam().signal == SIGPIPE) {
        cli.closeOutput(); // the reader of the timeline has gone
    } else {
        cli.signal(GetParam().signal);
    }
    const int status = cli.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << readFile(logs.path() / "err.txt");
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    EXPECT_THAT(readFile(dir.path() / "memo.txt"), HasSubstr(";***Abort***"));
    std::vector<std::string> expected{"memo.txt"};
    if (GetParam().render) expected.push_back("out.wav");
    EXPECT_EQ(namesIn(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignal,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, false},
                                           SignalCase{"Terminate", SIGTERM, false},
                                           SignalCase{"BrokenPipe", SIGPIPE, false},
                                           SignalCase{"TerminateARender", SIGTERM, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A tone output that cannot be created is a failed run, not a silent success.
TEST(CliOutputFailure, soundDeviceThatCannotBeOpened_exitsOne) {
    TempDir config, logs;
    CliProcess cli(
        {"play", "--config", config.path().string(), "--text", "E", "--audio", "--set", "SndSel=3"},
        logs.path() / "err.txt", {"SDL_AUDIODRIVER=no-such-driver"});
    const int status = cli.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << readFile(logs.path() / "err.txt");
    EXPECT_THAT(readFile(logs.path() / "err.txt"), HasSubstr("tavy-cli: the tone output"));
}

// The survey keeps the sound libraries' own complaints (here alsa-lib's about a broken
// configuration) off standard error; the findings already say what is missing.
TEST(CliSurvey, soundLibrariesChatter_staysOffStandardError) {
    TempDir config, logs;
    const auto bad_config = logs.write("asound.conf", "garbage {{{\n");
    CliProcess cli({"settings", "--config", config.path().string()}, logs.path() / "err.txt",
                   {"ALSA_CONFIG_PATH=" + bad_config.string(), "SDL_AUDIODRIVER=alsa"});
    const int status = cli.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(logs.path() / "err.txt"), "");
}

} // namespace
} // namespace tavy::test
