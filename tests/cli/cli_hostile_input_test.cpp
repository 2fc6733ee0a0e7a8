// tavy-cli probed as a careless user or an attacker would: special files, huge files, full disks,
// outputs that are inputs, absurd numbers, broken settings. Every case must end with a clear
// message and lose nothing.

#include "cli/cli_app.h"
#include "cli/settings_command.h"
#include "cli_run_support.h"
#include "common/failing_allocation_support.h"
#include "platform/device_survey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace tavy::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads in binary, so the bytes compare exactly. A path that cannot be opened gives an empty
// string: a lost file shows up as a failed comparison with its expected contents, not as an
// exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Nobody ever writes to the pipe. Opening it for reading in the ordinary blocking way would wait
// for a writer, so a run that did this would hang instead of failing. The name is appended
// directly, which relies on folder() ending in a separator.
std::string makeFifo(const TempDir& dir, const std::string& name) {
    const std::string path = dir.folder() + name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

// The settings file of `config`, with these bytes.
void writeSettings(const TempDir& config, std::string_view bytes) {
    fs::create_directories(config.path() / "TESSIL");
    config.write("TESSIL/TAVY.conf", bytes);
}

// The names in a folder: what a run left behind.
std::vector<std::string> namesIn(const TempDir& dir) {
    // Lists one level only, but with hidden files, so a temporary file whose name starts with a
    // dot would be seen too.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets the cases compare with a literal list
    // in alphabetical order.
    std::sort(names.begin(), names.end());
    return names;
}

// One row of the suites below. The rows are filled by position, so a row that sets one of the last
// fields must also give the ones before it: DataFileWithoutMemory passes {} and true only to reach
// fail_allocations_from.
struct HostileCase {
    const char* name;
    // The arguments, with the files they need made in the case's folder; the case's config folder
    // is the run's --config.
    std::function<std::vector<std::string>(const TempDir& dir, const TempDir& config)> args;
    // In these suites 2 goes with an argument or a named file that is refused, 1 with a run that
    // fails while opening, reading or writing, and 0 with a run that finishes, even if it had
    // something to report.
    int status;
    std::vector<std::string> err_has; // each must be in the run's standard error
    // Further checks on the folder and the run.
    std::function<void(const TempDir& dir, const CliRun& run)> check = {};
    // Makes runTavyCli add "--events -", which fills run.events. Cases that pass their own
    // --events set it to false, so that the option is not given twice.
    bool timeline_to_out = true;
    // Handed to FailLargeAllocations as its threshold for the time of the run.
    std::size_t fail_allocations_from = 0; // 0: allocations never fail
};

class CliHostileInput : public ::testing::TestWithParam<HostileCase> {};

// The one body shared by the suites below: it lets the case make its files, runs the command line
// in this process, compares status and messages, and finally lets the case look at its folder and
// at the run.
TEST_P(CliHostileInput, endsWithAClearMessageAndLosesNothing) {
    const HostileCase& c = GetParam();
    // Two folders, so that namesIn(dir) shows only the case's own files and what the run left
    // there, with no settings among them.
    TempDir dir;
    TempDir config;
    // Must come before the allocation limit: DataFileWithoutMemory builds a string of 8 MiB here,
    // which is itself over its limit.
    const auto args = c.args(dir, config);
    CliRun run;
    {
        // The optional is filled only for a case that asks for it, and the block ends right after
        // the run, so the checks and their failure texts can allocate as usual.
        std::optional<FailLargeAllocations> no_memory;
        if (c.fail_allocations_from != 0) no_memory.emplace(c.fail_allocations_from);
        run = runTavyCli(args, {config.path(), c.timeline_to_out});
    }
    EXPECT_EQ(run.status, c.status) << run.err;
    // The parts are looked for one by one and in no order; a case that cares about order puts the
    // text into a single part.
    for (const std::string& part : c.err_has)
        EXPECT_THAT(run.err, HasSubstr(part));
    EXPECT_THAT(run.err, Not(HasSubstr("\x1b"))); // no raw escape ever reaches the terminal
    // An empty std::function throws when called, so cases without further checks are skipped here.
    if (c.check) c.check(dir, run);
}

// The first line is the message itself and the second begins with the program's name. Cases append
// the file and the reason to it, so a match across the line break proves that the reason follows
// directly.
const std::string kCannotOpen = "データファイルがオープン出来ません！\ntavy-cli: ";

INSTANTIATE_TEST_SUITE_P(
    Memory, CliHostileInput,
    ::testing::Values(
        // A data file of short lines is held close to its size; when even that memory cannot be
        // had, the run says so instead of aborting.
        HostileCase{"DataFileWithoutMemory",
                    [](const TempDir& dir, const TempDir&) {
                        // 4 << 20 is 4,194,304 lines of two bytes, a file of 8,388,608 bytes. That
                        // is four times the 2 << 20 = 2,097,152 given below as the limit, so the
                        // text cannot be held in one block.
                        std::string lines;
                        for (int i = 0; i < (4 << 20); ++i)
                            lines += "E\n";
                        return std::vector<std::string>{"play", "--mode", "3", "--set",
                                                        "DataFile=" +
                                                            dir.write("BIG.TVY", lines).string()};
                    },
                    1,
                    {kCannotOpen, "BIG.TVY: 読み込むメモリが足りません"},
                    {},
                    true,
                    2 << 20},
        HostileCase{"KeysFromAnEndlessDevice",
                    [](const TempDir&, const TempDir&) {
                        // Reading /dev/zero to its end would never return. A device reports a size
                        // of 0, so a size limit alone would let it pass; the refusal has to come
                        // from the file type.
                        return std::vector<std::string>{"decode", "--keys", "/dev/zero"};
                    },
                    2,
                    {"--keys: /dev/zero: 通常のファイルではありません"}},
        HostileCase{"RepeatFromAnEndlessDevice",
                    [](const TempDir&, const TempDir&) {
                        // The same rule for the other option that reads a script, so neither of
                        // them may open its file without looking at the type.
                        return std::vector<std::string>{"play", "--mode", "-1", "--repeat-file",
                                                        "/dev/zero"};
                    },
                    2,
                    {"--repeat-file: /dev/zero: 通常のファイルではありません"}},
        HostileCase{"KeysOverTheSizeLimit",
                    [](const TempDir& dir, const TempDir&) {
                        // The content is a valid script, the same one other cases use, so only the
                        // size can be the reason for the refusal.
                        const auto keys = dir.write("keys.txt", "0 1\n");
                        // 64 << 20 is 67,108,864, and the file is made one byte longer to test
                        // just past the limit. resize_file fills the gap with zeros, which on most
                        // Linux file systems takes no disk space.
                        fs::resize_file(keys, (64 << 20) + 1);
                        return std::vector<std::string>{"decode", "--keys", keys.string()};
                    },
                    2,
                    {"keys.txt: 大きすぎます"}},
        // A read error is no end of the script.
        HostileCase{"KeysThatCannotBeRead",
                    [](const TempDir&, const TempDir&) {
                        // This file counts as a regular one, so it passes the type check that
                        // stops /dev/zero. Reading then fails at offset 0, where nothing is
                        // mapped. Hence status 1 for a failed read, where a refused file gives 2.
                        return std::vector<std::string>{"decode", "--keys", "/proc/self/mem"};
                    },
                    1,
                    {"--keys: /proc/self/mem: 読み取れません"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Fifos, CliHostileInput,
    ::testing::Values(
        HostileCase{
            "KeyScript",
            [](const TempDir& dir, const TempDir&) {
                return std::vector<std::string>{"decode", "--keys", makeFifo(dir, "keys.fifo")};
            },
            2,
            {"keys.fifo: 通常のファイルではありません"}},
        HostileCase{"RepeatFile",
                    [](const TempDir& dir, const TempDir&) {
                        return std::vector<std::string>{"play", "--mode", "-1", "--repeat-file",
                                                        makeFifo(dir, "memo.fifo")};
                    },
                    2,
                    {"memo.fifo: 通常のファイルではありません"}},
        HostileCase{"SettingsFile",
                    [](const TempDir&, const TempDir& config) {
                        // The run reads its settings from this path without being told to by an
                        // option. An unreadable settings file does not refuse the run: it is
                        // reported with its reason, the defaults apply and the text is played,
                        // hence status 0.
                        fs::create_directories(config.path() / "TESSIL");
                        EXPECT_EQ(::mkfifo((config.path() / "TESSIL/TAVY.conf").c_str(), 0600), 0);
                        return std::vector<std::string>{"play", "--text", "E"};
                    },
                    0,
                    {"設定ファイルを読み込めなかったため、既定の設定を使います。",
                     "TAVY.conf: 通常のファイルではありません"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Outputs, CliHostileInput,
    ::testing::Values(
        // A refused run leaves an existing timeline as it was, and no temporary file behind.
        HostileCase{"EventsFileOfARefusedRun",
                    [](const TempDir& dir, const TempDir&) {
                        // The bad --speed is found only if the arguments are checked, and the old
                        // text survives only if that happens before the events file is opened for
                        // writing. The file list then shows that no temporary was left beside it.
                        dir.write("events.jsonl", "OLD\n");
                        return std::vector<std::string>{"play",
                                                        "--text",
                                                        "E",
                                                        "--speed",
                                                        "abc",
                                                        "--events",
                                                        dir.folder() + "events.jsonl"};
                    },
                    2,
                    {"--speed"},
                    [](const TempDir& dir, const CliRun&) {
                        EXPECT_EQ(readFile(dir.path() / "events.jsonl"), "OLD\n");
                        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"events.jsonl"});
                    },
                    false},
        HostileCase{"EventsOverTheDataFile",
                    [](const TempDir& dir, const TempDir&) {
                        // One path serves as input and output. Opening it for writing first would
                        // empty the lesson before it was read, so the run must notice the clash up
                        // front and leave the bytes alone.
                        const std::string data = dir.write("LESSON.TVY", "CQ\n").string();
                        return std::vector<std::string>{
                            "play", "--mode", "3", "--set", "DataFile=" + data, "--events", data};
                    },
                    2,
                    {"--events: ", "LESSON.TVY は入力ファイル"},
                    [](const TempDir& dir, const CliRun&) {
                        EXPECT_EQ(readFile(dir.path() / "LESSON.TVY"), "CQ\n");
                        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"LESSON.TVY"});
                    },
                    false},
        HostileCase{"MemoOverTheKeyScript",
                    [](const TempDir& dir, const TempDir&) {
                        // The same clash between the key script and the memo. The case does not
                        // use --events itself, so the timeline may go to standard output as usual.
                        const std::string keys = dir.write("keys.txt", "0 1\n").string();
                        return std::vector<std::string>{"decode", "--keys", keys, "--memo", keys};
                    },
                    2,
                    {"--memo: "},
                    [](const TempDir& dir, const CliRun&) {
                        EXPECT_EQ(readFile(dir.path() / "keys.txt"), "0 1\n");
                    }},
        HostileCase{
            "EventsOnAFullDisk",
            [](const TempDir&, const TempDir&) {
                // /dev/full can be opened, but writing to it fails with ENOSPC. The error
                // therefore appears only when the timeline is written or flushed, after the
                // arguments were accepted, which makes the status 1 and not 2.
                return std::vector<std::string>{"play", "--text", "PARIS", "--events", "/dev/full"};
            },
            1,
            {"--events /dev/full: No space left on device"},
            {},
            false},
        // A symlink is followed to its file, which is replaced where it lies.
        HostileCase{"MemoThroughASymlink",
                    [](const TempDir& dir, const TempDir&) {
                        // Renaming a finished temporary file onto link.txt would turn the link
                        // into a plain file and leave real.txt at OLD. The checks want the link
                        // still there, the new memo in real.txt and no third name in the folder.
                        dir.write("real.txt", "OLD\n");
                        fs::create_symlink(dir.path() / "real.txt", dir.path() / "link.txt");
                        return std::vector<std::string>{"play", "--text", "E", "--memo",
                                                        dir.folder() + "link.txt"};
                    },
                    0,
                    {},
                    [](const TempDir& dir, const CliRun&) {
                        EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
                        EXPECT_THAT(readFile(dir.path() / "real.txt"),
                                    HasSubstr(";***Complete***"));
                        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"link.txt", "real.txt"}));
                    }},
        HostileCase{
            "WavThroughASymlink",
            [](const TempDir& dir, const TempDir&) {
                // Here real.wav does not exist yet, so the link points nowhere. The run has to
                // accept that and create the file at the link's target.
                fs::create_symlink(dir.path() / "real.wav", dir.path() / "link.wav");
                return std::vector<std::string>{
                    "play", "--text", "E", "--set", "SndSel=3", "--wav", dir.folder() + "link.wav"};
            },
            0,
            {},
            [](const TempDir& dir, const CliRun&) {
                EXPECT_TRUE(fs::is_symlink(dir.path() / "link.wav"));
                // The usual header of a PCM WAV file takes 44 bytes, so a larger file holds sound
                // data as well.
                EXPECT_GT(fs::file_size(dir.path() / "real.wav"), 44u);
            }},
        // A device is written directly, never replaced.
        HostileCase{
            "MemoToADevice",
            [](const TempDir&, const TempDir&) {
                // Replacing the target by a rename would, with enough rights, put a regular file
                // in place of /dev/null for the whole system. The check makes sure that it is
                // still a character device.
                return std::vector<std::string>{"play", "--text", "E", "--memo", "/dev/null"};
            },
            0,
            {},
            [](const TempDir&, const CliRun&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        // A render is moved over its target, so a device there is refused.
        HostileCase{
            "WavToADevice",
            [](const TempDir& dir, const TempDir&) {
                // The link gives the device a name inside the case's folder. The type that counts
                // is that of the link's target, and the refusal must leave the link itself as it
                // was, with no temporary next to it.
                fs::create_symlink("/dev/null", dir.path() / "null.wav");
                return std::vector<std::string>{
                    "play", "--text", "E", "--set", "SndSel=3", "--wav", dir.folder() + "null.wav"};
            },
            2,
            {"--wav: ", "null.wav: 通常のファイルではない"},
            [](const TempDir& dir, const CliRun&) {
                EXPECT_TRUE(fs::is_symlink(dir.path() / "null.wav"));
                EXPECT_EQ(namesIn(dir), std::vector<std::string>{"null.wav"});
            }},
        // A render records what sounds in the mixer only.
        HostileCase{
            "RenderOfThePcSpeaker",
            [](const TempDir& dir, const TempDir&) {
                // The message must name the refused setting and also the two that can be rendered,
                // so the user learns what to choose. The empty folder shows that neither out.wav
                // nor a temporary was begun.
                return std::vector<std::string>{
                    "play", "--text", "E", "--set", "SndSel=1", "--wav", dir.folder() + "out.wav"};
            },
            2,
            {"--wav: SndSel=1", "SndSel=2 (MIDI)", "SndSel=3 (WAVE)"},
            [](const TempDir& dir, const CliRun&) { EXPECT_TRUE(namesIn(dir).empty()); }},
        HostileCase{
            "RenderOfNoOutput",
            [](const TempDir& dir, const TempDir&) {
                // With no output selected there is nothing to record either, so this is refused in
                // the same way instead of leaving a silent file.
                return std::vector<std::string>{
                    "play", "--text", "E", "--set", "SndSel=0", "--wav", dir.folder() + "out.wav"};
            },
            2,
            {"--wav: SndSel=0"}},
        // A folder as an output is refused before anything runs.
        HostileCase{"WavIntoAFolder",
                    [](const TempDir& dir, const TempDir&) {
                        // The timeline goes to standard output in this case, so a single played
                        // event would land in run.events. Its being empty proves that the refusal
                        // came before the playing, not when the finished render was to be moved
                        // into place.
                        return std::vector<std::string>{
                            "play",  "--text",           "PARIS", "--set", "SndSel=3",
                            "--wav", dir.path().string()};
                    },
                    2,
                    {"--wav: ", "フォルダです"},
                    [](const TempDir&, const CliRun& run) { EXPECT_TRUE(run.events.empty()); }},
        HostileCase{"MemoIntoAFolder",
                    [](const TempDir& dir, const TempDir&) {
                        // The memo follows the same rule: the empty run.events shows that the text
                        // was not played first and its memo then lost.
                        return std::vector<std::string>{"play", "--text", "PARIS", "--memo",
                                                        dir.path().string()};
                    },
                    2,
                    {"--memo: ", "フォルダです"},
                    [](const TempDir&, const CliRun& run) { EXPECT_TRUE(run.events.empty()); }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(Numbers, CliHostileInput,
                         ::testing::Values(HostileCase{"StopAfterPastADay",
                                                       [](const TempDir&, const TempDir&) {
                                                           // The limit 86400000 is 24 * 60 * 60 * 1000, a day
                                                           // in milliseconds. The value here times 1,000,000 is
                                                           // 9,223,372,036,855,000,000, just above the largest
                                                           // signed 64-bit number, so turning it into
                                                           // nanoseconds would overflow; it has to be refused
                                                           // before such a conversion.
                                                           return std::vector<std::string>{
                                                               "play", "--text", "E",
                                                               "--stop-after", "9223372036855"};
                                                       },
                                                       2,
                                                       {"--stop-after", "86400000"},
                                                       [](const TempDir&, const CliRun& run) {
                                                           // The limit must be printed in plain digits. A
                                                           // floating-point number in default stream format
                                                           // would come out as 8.64e+07, which nobody could
                                                           // copy back into the option.
                                                           EXPECT_THAT(run.err,
                                                                       Not(HasSubstr("e+")));
                                                       }},
                                           HostileCase{"TailPastADay",
                                                       [](const TempDir& dir, const TempDir&) {
                                                           // One above the limit of 86400000, so the case fails
                                                           // if the bound is even slightly looser. The script
                                                           // is valid and leaves --tail as the only thing to
                                                           // refuse.
                                                           return std::vector<std::string>{
                                                               "decode", "--keys",
                                                               dir.write("k.txt", "0 1\n").string(),
                                                               "--tail", "86400001"};
                                                       },
                                                       2,
                                                       {"--tail", "86400000"}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Messages, CliHostileInput,
    ::testing::Values(
        // The message keeps its text; a second line names the file and the reason.
        HostileCase{"MissingDataFile",
                    [](const TempDir&, const TempDir&) {
                        // The expected text runs through both lines up to the final line break, so
                        // nothing may stand between the message and the reason, or after the
                        // reason on its line.
                        return std::vector<std::string>{"play", "--mode", "3", "--set",
                                                        "DataFile=/nonexistent/NOPE.TVY"};
                    },
                    1,
                    {kCannotOpen + "/nonexistent/NOPE.TVY: ファイルがありません\n"}},
        HostileCase{
            "NoDataFile",
            [](const TempDir&, const TempDir&) {
                // An empty value leaves no file name to print, so the reason stands alone after
                // the program's name and says that no file was given.
                return std::vector<std::string>{"play", "--mode", "3", "--set", "DataFile="};
            },
            1,
            {kCannotOpen + "データファイルが指定されていません\n"}},
        HostileCase{"DataFileIsAFolder",
                    [](const TempDir& dir, const TempDir&) {
                        // folder() ends in a separator and the name is reported as it was given,
                        // which is why the expected part starts with a slash.
                        return std::vector<std::string>{"play", "--mode", "3", "--set",
                                                        "DataFile=" + dir.folder()};
                    },
                    1,
                    {kCannotOpen, "/: フォルダです\n"}},
        // A stored data folder without its separator still finds its files.
        HostileCase{"DataDirWithoutSeparator",
                    [](const TempDir& dir, const TempDir& config) {
                        // DataDir is stored without a final slash. Simply joining it to LESSON.TVY
                        // would glue the file name to the folder's name and find nothing, ending
                        // with status 1, so status 0 is the whole proof here.
                        dir.write("LESSON.TVY", "E\n");
                        writeSettings(config, "[ENV]\nDataDir=" + dir.path().string() + "\n");
                        return std::vector<std::string>{"play", "--mode", "3", "--set",
                                                        "DataFile=LESSON.TVY"};
                    },
                    0,
                    {}},
        // Escape sequences from a file name never reach the terminal raw.
        HostileCase{"EscapeSequenceInAName",
                    [](const TempDir&, const TempDir&) {
                        // The bytes ESC ]0; up to BEL tell many terminals to change the window
                        // title. In the message both control bytes must appear as a backslash, an
                        // x and two upper-case hex digits, while the printable text between them
                        // stays as it is.
                        return std::vector<std::string>{"play", "--mode", "3", "--set",
                                                        "DataFile=/x/\x1b]0;owned\x07.TVY"};
                    },
                    1,
                    {"/x/\\x1B]0;owned\\x07.TVY"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// `settings` on a settings file that cannot be read: it says so where the messages go, on
// standard error too, and prints the defaults.
struct UnreadableSettings {
    const char* name;
    // Called when the TESSIL folder already exists; it only has to put something unreadable at
    // TAVY.conf.
    std::function<void(const TempDir& config)> make;
    // The text expected after the file's path, up to the end of the line. The English ones are the
    // system's own error texts, the Japanese one comes from the program.
    std::string reason;
};

class SettingsUnreadable : public ::testing::TestWithParam<UnreadableSettings> {};

TEST_P(SettingsUnreadable, isSaidAndTheDefaultsAreInForce) {
    TempDir config;
    fs::create_directories(config.path() / "TESSIL");
    GetParam().make(config);
    // runTavyCli adds --config only for play and decode, so settings has to be given it here.
    const CliRun run = runTavyCli({"settings", "--config", config.path().string()});
    EXPECT_EQ(run.status, 0);
    // The doubled backslash expects the two characters \n in the output: the notice has two lines,
    // but as a value of message= it is printed on one.
    const std::string message =
        "message=設定ファイルを読み込めなかったため、既定の設定を使います。\\n" +
        (config.path() / "TESSIL/TAVY.conf").string() + ": " + GetParam().reason + "\n";
    EXPECT_THAT(run.out, HasSubstr(message));
    EXPECT_THAT(run.err, HasSubstr("tavy-cli: 設定ファイルを読み込めなかった"));
    // The line break in front ties the match to the start of a line. The NoPermission case stores
    // 120 for a user other than root, so 50 also shows that nothing was taken from that file.
    EXPECT_THAT(run.out, HasSubstr("\nToneSpd=50\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsUnreadable,
    ::testing::Values(
        UnreadableSettings{
            "Folder",
            [](const TempDir& config) { fs::create_directory(config.path() / "TESSIL/TAVY.conf"); },
            "フォルダです"},
        UnreadableSettings{"LoopOfLinks",
                           [](const TempDir& config) {
                               // The link points to itself, so following it never reaches a file
                               // and the system gives up with ELOOP.
                               fs::create_symlink(config.path() / "TESSIL/TAVY.conf",
                                                  config.path() / "TESSIL/TAVY.conf");
                           },
                           "Too many levels of symbolic links"},
        UnreadableSettings{"NoPermission",
                           [](const TempDir& config) {
                               // The file is valid and differs from the defaults, so only its
                               // permissions stand between the run and a speed of 120.
                               writeSettings(config, "[ENV]\nToneSpd=120\n");
                               // Root can read a file of mode 0, so for root the case falls back
                               // to a folder in its place. The expected reason below is chosen by
                               // the same test of the user id, and the two must stay in step.
                               if (::geteuid() != 0)
                                   ::chmod((config.path() / "TESSIL/TAVY.conf").c_str(), 0);
                               else
                                   fs::remove(config.path() / "TESSIL/TAVY.conf"),
                                       fs::create_directory(config.path() / "TESSIL/TAVY.conf");
                           },
                           ::geteuid() != 0 ? "Permission denied" : "フォルダです"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A value holding a line break prints as one line: it cannot pose as another setting.
TEST(SettingsOutput, escapesControlCharactersInValues) {
    TempDir config;
    // The file holds the escapes \n and \x1b as text inside quotes; the settings reader turns them
    // into a real line break and ESC. The output shows \x1B with a capital B, so the value was
    // decoded and escaped anew, not copied from the file.
    writeSettings(config, "[ENV]\nKbdMem1=\"CQ\\nFonName=X\\x1b[2J\"\nDataDir=/srv/tavy\n");
    const CliRun run = runTavyCli({"settings", "--config", config.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\nKbdMem1=CQ\\nFonName=X\\x1B[2J\n"));
    // An unescaped break would start a new line here that reads like a genuine FonName setting.
    EXPECT_THAT(run.out, Not(HasSubstr("\nFonName=X")));
    // The folder was stored without its final slash and is shown with one, in the form in which it
    // is used.
    EXPECT_THAT(run.out, HasSubstr("\nDataDir=/srv/tavy/\n"));
}

// A stream that takes `room` bytes and then fails, as a full disk or a closed pipe does.
class FullBuffer final : public std::streambuf {
public:
    explicit FullBuffer(std::size_t room) : m_room(room) {}

protected:
    // The class sets up no buffer of its own, so the bytes written to the stream arrive here one
    // at a time and the room is counted exactly.
    int_type overflow(int_type c) override {
        if (m_room == 0) {
            // A stream only remembers that it failed, not why. Setting errno, as a failed system
            // write does, gives the command a reason to report.
            errno = ENOSPC;
            // Returning eof makes the ostream go bad, which is how the writing code can notice the
            // loss.
            return traits_type::eof();
        }
        --m_room;
        return c;
    }

private:
    // Bytes still accepted; once at 0 it stays there, so later writes fail too.
    std::size_t m_room;
};

// Finds nothing and touches no device, so the settings test does not depend on the machine it runs
// on.
class NoSurvey final : public DeviceSurvey {
public:
    DeviceFindings survey() override { return {}; }
};

TEST(CheckedWrites, settingsOnAFullDisk_exitsOneNamingTheOutputAndTheReason) {
    TempDir config;
    // Room for 100 bytes lets the output start and then fail partway, so the loss shows only if
    // the stream is checked after writing.
    FullBuffer full(100);
    std::ostream out(&full);
    std::ostringstream err;
    NoSurvey survey;
    // Called directly because runTavyCli collects its output in a string stream and offers no way
    // to pass one that fails.
    EXPECT_EQ(runSettingsCommand({config.path()}, survey, out, err), 1);
    EXPECT_THAT(err.str(), HasSubstr("standard output: No space left on device"));
}

TEST(CheckedWrites, timelineToAFullStandardOutput_exitsOne) {
    TempDir config;
    FullBuffer full(100);
    std::ostream out(&full);
    std::ostringstream err;
    // Built by hand for the same reason: the arguments have to go to runCli together with the
    // failing stream.
    const std::vector<const char*> argv{
        "tavy-cli", "play", "--text", "PARIS", "--config", config.path().c_str(), "--events", "-"};
    EXPECT_EQ(runCli(static_cast<int>(argv.size()), argv.data(), out, err), 1);
    EXPECT_THAT(err.str(), HasSubstr("--events -: No space left on device"));
}

} // namespace
} // namespace tavy::test
