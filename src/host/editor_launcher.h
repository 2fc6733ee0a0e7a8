#pragma once
// Starting the user's plain-text editor on a data file, the way Notepad was started: not waited
// for, in the data folder, with the file name as one argument of its own (never through a shell,
// so blanks, quotes and "$(...)" in a name stay part of the name).
//
// The editor, in this order:
// 1. the desktop's default application for text/plain, unless that is this program itself;
// 2. $VISUAL, else $EDITOR, inside a terminal emulator;
// 3. the first installed of the common desktop editors.
// Data files are Shift-JIS: editors that take an encoding on their command line are given it.
//
// Main thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

// What the launcher needs to know of the desktop; the real one asks the system, tests fake it.
class DesktopLookup {
public:
    virtual ~DesktopLookup() = default;
    // The variable's value; empty when it is unset.
    virtual std::string environment(const char* name) const = 0;
    // The full path of an installed program found on PATH; empty when there is none.
    virtual std::string findProgram(const std::string& name) const = 0;
    // The desktop file id ("org.gnome.gedit.desktop") of the default application for a MIME type;
    // empty when the desktop names none.
    virtual std::string defaultApplication(const std::string& mime_type) const = 0;
    // The text of the desktop file with that id in the applications folders; empty when none.
    virtual std::string desktopFileText(const std::string& id) const = 0;
};

// The desktop as it is: the environment, PATH, xdg-mime (or gio) and the XDG data folders.
class SystemDesktopLookup final : public DesktopLookup {
public:
    std::string environment(const char* name) const override;
    std::string findProgram(const std::string& name) const override;
    std::string defaultApplication(const std::string& mime_type) const override;
    std::string desktopFileText(const std::string& id) const override;
};

struct EditorCommand {
    std::string program; // a full path
    std::vector<std::string> arguments;
    bool operator==(const EditorCommand&) const = default;
};

class EditorLauncher {
public:
    // `own_program`: the file name of this program, whose desktop entry is never taken as an
    // editor (it may claim text files too).
    EditorLauncher(const DesktopLookup& desktop, std::string own_program);

    // The command that opens `file` (the data-file box's text, as typed) with `data_dir` as the
    // working folder; std::nullopt when no editor can be found.
    std::optional<EditorCommand> commandFor(const std::string& file,
                                            const std::string& data_dir) const;

    // Starts the editor and does not wait for it. False when none was found or it could not start.
    bool start(const std::string& file, const std::string& data_dir) const;

private:
    std::optional<EditorCommand> defaultApplication(const std::string& file,
                                                    const std::string& path_in_folder) const;
    std::optional<EditorCommand> inTerminal(std::vector<std::string> command) const;
    std::optional<EditorCommand> commonEditor(const std::string& file) const;

    const DesktopLookup& m_desktop;
    std::string m_own_program;
};

// The arguments that make a known editor read the file as Shift-JIS, placed before the file name;
// empty for an editor that takes no encoding on its command line.
std::vector<std::string> shiftJisArguments(std::string_view program);

} // namespace tavy
