/*
 * Covers how EditorLauncher picks an editor for a data file and builds its command line. Most
 * tests ask commandFor, with FakeDesktop's tables answering for the environment, the installed
 * programs and the desktop files. The cases go down the order of choice: the desktop's default for
 * text, then VISUAL, then EDITOR, then a list of common editors. The last test calls start for
 * real, with a shell script in the editor's place, and reads the record that the script leaves.
 */
#include "host/editor_launcher.h"

#include "common/temp_dir_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace tavy {
namespace {

using Args = std::vector<std::string>;

// A desktop described by tables: installed programs live in /usr/bin.
class FakeDesktop final : public DesktopLookup {
public:
    std::map<std::string, std::string> variables;
    std::vector<std::string> installed;
    std::string text_default;                         // desktop id for text/plain
    std::map<std::string, std::string> desktop_files; // id -> text

    std::string environment(const char* name) const override {
        const auto it = variables.find(name);
        return it == variables.end() ? "" : it->second;
    }
    std::string findProgram(const std::string& name) const override {
        // For a bare name rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept. A
        // name with a leading slash is answered as it stands, which lets the last test run its
        // script from a temporary folder; a bare "gedit" becomes "/usr/bin/gedit".
        const std::string base = name.substr(name.rfind('/') + 1);
        for (const std::string& program : installed) {
            if (program == base) return name.starts_with('/') ? name : "/usr/bin/" + name;
        }
        return {};
    }
    std::string defaultApplication(const std::string& mime_type) const override {
        return mime_type == "text/plain" ? text_default : "";
    }
    std::string desktopFileText(const std::string& id) const override {
        const auto it = desktop_files.find(id);
        return it == desktop_files.end() ? "" : it->second;
    }
};

class EditorLauncherTest : public testing::Test {
protected:
    std::optional<EditorCommand> commandFor(const std::string& file) {
        // A new launcher is made for each call, so a test can change the tables between two calls.
        return EditorLauncher(desktop, "/usr/bin/tavy").commandFor(file, "/home/ham/DATA/");
    }
    FakeDesktop desktop;
};

TEST_F(EditorLauncherTest, desktopDefaultForText_isStartedWithTheFileAndTheEncoding) {
    desktop.installed = {"gedit", "xterm"};
    desktop.text_default = "org.gnome.gedit.desktop";
    desktop.desktop_files["org.gnome.gedit.desktop"] =
        "[Desktop Entry]\nName=Text Editor\nExec=gedit %U\nTerminal=false\n"
        "[Desktop Action new-window]\nExec=gedit --new-window\n";
    // %U asks for a URL, so the relative name is first joined to the data folder. With %F, below,
    // the path is passed plain, its blank unescaped and still within one argument.
    EXPECT_EQ(commandFor("SAMPLE1.TVY"),
              (EditorCommand{"/usr/bin/gedit",
                             {"--encoding=SHIFT_JIS", "file:///home/ham/DATA/SAMPLE1.TVY"}}));
    desktop.desktop_files["org.gnome.gedit.desktop"] = "[Desktop Entry]\nExec=gedit %F\n";
    EXPECT_EQ(commandFor("/tmp/a b.tvy"),
              (EditorCommand{"/usr/bin/gedit", {"--encoding=SHIFT_JIS", "/tmp/a b.tvy"}}));
}

TEST_F(EditorLauncherTest, thisProgramAsTheTextDefault_isPassedOver) {
    desktop.installed = {"tavy", "mousepad"};
    desktop.text_default = "tavy.desktop";
    desktop.desktop_files["tavy.desktop"] = "[Desktop Entry]\nExec=tavy %f\n";
    // tavy is installed and named by its entry, but it would only open the file in this program
    // again, so the choice moves on to the common editors.
    EXPECT_EQ(commandFor("X.TVY"), (EditorCommand{"/usr/bin/mousepad", {"X.TVY"}}));
}

TEST_F(EditorLauncherTest, terminalEntryOrEditorVariable_runsInATerminal) {
    desktop.installed = {"vim", "nano", "x-terminal-emulator", "xterm", "gedit"};
    desktop.text_default = "vim.desktop";
    desktop.desktop_files["vim.desktop"] = "[Desktop Entry]\nExec=vim %F\nTerminal=true\n";
    // Terminal=true puts a terminal and -e in front of the editor; x-terminal-emulator is
    // preferred to xterm, which is installed too. vim learns the encoding from a command after -c,
    // ahead of the file name.
    EXPECT_EQ(commandFor("X.TVY"),
              (EditorCommand{"/usr/bin/x-terminal-emulator",
                             {"-e", "/usr/bin/vim", "-c", "e ++enc=cp932", "X.TVY"}}));

    desktop.text_default.clear();
    // The variable's value is split into words, so -w becomes an argument of its own before the
    // file. The variable also comes before gedit, which is installed.
    desktop.variables["EDITOR"] = "nano -w";
    EXPECT_EQ(commandFor("X.TVY"), (EditorCommand{"/usr/bin/x-terminal-emulator",
                                                  {"-e", "/usr/bin/nano", "-w", "X.TVY"}}));
    // EDITOR is still set to nano here, so this shows that VISUAL comes first.
    desktop.variables["VISUAL"] = "vim";
    EXPECT_EQ(commandFor("X.TVY")->arguments,
              (Args{"-e", "/usr/bin/vim", "-c", "e ++enc=cp932", "X.TVY"}));
}

TEST_F(EditorLauncherTest, withoutDefaultOrVariable_theFirstCommonEditorInstalled) {
    desktop.installed = {"leafpad", "kate"};
    // A variable naming a missing program is passed over and does not end the search. kate then
    // wins although leafpad stands first in the table, so the launcher's own order decides.
    desktop.variables["EDITOR"] = "not-installed";
    EXPECT_EQ(commandFor("X.TVY"),
              (EditorCommand{"/usr/bin/kate", {"--encoding", "Shift-JIS", "X.TVY"}}));
    desktop.installed = {};
    EXPECT_EQ(commandFor("X.TVY"), std::nullopt);
}

TEST_F(EditorLauncherTest, aNameLikeAnOption_isNotTakenForOne) {
    desktop.installed = {"mousepad"};
    // The ./ in front names the same file in the working folder, but no longer begins with a dash.
    EXPECT_EQ(commandFor("-rf.tvy")->arguments, Args{"./-rf.tvy"});
}

// The real start: a stand-in editor records its arguments and its working folder.
TEST(EditorLauncherStart, passesTheNameAsOneArgument_inTheDataFolder_withoutAShell) {
    // QCoreApplication keeps a reference to argc and uses argv while it lives, so both are
    // declared before it and outlive it.
    int argc = 1;
    char name[] = "test_host";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    test::TempDir dir;
    const auto record = dir.path() / "record.txt";
    // The script writes its working folder and then one line per argument to a .part file, and
    // renames it at the end. record.txt therefore appears complete, and the loop below cannot read
    // half of it. The script is named gedit so that gedit's encoding option is expected too.
    const auto editor =
        dir.write("gedit", "#!/bin/sh\n"
                           "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                               record.string() +
                               ".part'\n"
                               "mv '" +
                               record.string() + ".part' '" + record.string() + "'\n");
    std::filesystem::permissions(editor, std::filesystem::perms(0755));
    std::filesystem::create_directory(dir.path() / "DATA");
    FakeDesktop desktop;
    desktop.installed = {"gedit"};
    desktop.text_default = "stand-in.desktop";
    desktop.desktop_files["stand-in.desktop"] =
        "[Desktop Entry]\nExec=" + editor.string() + " %f\n";

    // A shell would split this name at its blanks and run the $(...) part, which would create a
    // file called pwned; the checks at the end look for it in both folders where it could land.
    const std::string file = "my \"data\" $(touch pwned) 'x'.tvy";
    const std::string data_dir = (dir.path() / "DATA").string() + "/";
    ASSERT_TRUE(EditorLauncher(desktop, "tavy").start(file, data_dir));
    // The record comes from another process, so wait up to 500 times 10 ms, 5 s in all. If it
    // never appears, no lines are read and the comparison fails.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (Args{(dir.path() / "DATA").string(), "--encoding=SHIFT_JIS", file}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "DATA" / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

} // namespace
} // namespace tavy
