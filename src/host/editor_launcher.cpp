#include "host/editor_launcher.h"

#include "host/desktop_entry.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdlib>

namespace tavy {
namespace {

constexpr const char* kTextMimeType = "text/plain";
constexpr int kQueryTimeoutMs = 3000;

struct Terminal {
    const char* program;
    std::vector<std::string> before_command; // the option after which the command follows
};

// Debian's alternative first: it names the terminal the user or the desktop chose.
const std::vector<Terminal>& terminals() {
    static const std::vector<Terminal> list{
        {"x-terminal-emulator", {"-e"}},
        {"gnome-terminal", {"--"}},
        {"konsole", {"-e"}},
        {"xfce4-terminal", {"-x"}},
        {"mate-terminal", {"-x"}},
        {"kitty", {}},
        {"alacritty", {"-e"}},
        {"foot", {}},
        {"xterm", {"-e"}},
    };
    return list;
}

constexpr const char* kCommonEditors[] = {"gnome-text-editor", "gedit", "kate", "kwrite",
                                          "mousepad",          "pluma", "xed",  "featherpad",
                                          "leafpad",           "geany"};

std::string baseName(std::string_view program) {
    const std::size_t slash = program.rfind('/');
    return std::string(slash == std::string_view::npos ? program : program.substr(slash + 1));
}

// Blanks separate the words of $VISUAL and $EDITOR ("emacs -nw"); no shell reads them.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        if (end > i) out.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

std::string runQuery(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kQueryTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(kQueryTimeoutMs);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
}

} // namespace

std::vector<std::string> shiftJisArguments(std::string_view program) {
    const std::string name = baseName(program);
    if (name == "gedit" || name == "pluma" || name == "xed") return {"--encoding=SHIFT_JIS"};
    if (name == "kate" || name == "kwrite") return {"--encoding", "Shift-JIS"};
    if (name == "leafpad") return {"--codeset=SHIFT_JIS"};
    // Vim reads the file again as code page 932 and writes it back the same way.
    if (name == "vim" || name == "gvim" || name == "nvim") return {"-c", "e ++enc=cp932"};
    return {};
}

std::string SystemDesktopLookup::environment(const char* name) const {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string SystemDesktopLookup::findProgram(const std::string& name) const {
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

std::string SystemDesktopLookup::defaultApplication(const std::string& mime_type) const {
    const QString type = QString::fromStdString(mime_type);
    const QString xdg_mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdg_mime.isEmpty()) {
        const std::string id =
            runQuery(xdg_mime, {QStringLiteral("query"), QStringLiteral("default"), type});
        if (!id.empty()) return id;
    }
    // "Default application for “text/plain”: org.gnome.gedit.desktop"
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) return {};
    const std::string answer = runQuery(gio, {QStringLiteral("mime"), type});
    const std::size_t first_line_end = answer.find('\n');
    const std::string first = answer.substr(0, first_line_end);
    const std::size_t colon = first.rfind(": ");
    if (colon == std::string::npos || !first.ends_with(".desktop")) return {};
    return first.substr(colon + 2);
}

std::string SystemDesktopLookup::desktopFileText(const std::string& id) const {
    const QString path =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QString::fromStdString(id));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

EditorLauncher::EditorLauncher(const DesktopLookup& desktop, std::string own_program)
    : m_desktop(desktop), m_own_program(baseName(own_program)) {}

std::optional<EditorCommand> EditorLauncher::commandFor(const std::string& file,
                                                        const std::string& data_dir) const {
    // A name beginning with "-" would be read as an option.
    const std::string name = file.starts_with('-') ? "./" + file : file;
    if (auto command = defaultApplication(name, file.starts_with('/') ? file : data_dir + file))
        return command;
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        std::vector<std::string> command = words(m_desktop.environment(variable));
        if (command.empty()) continue;
        command[0] = m_desktop.findProgram(command[0]);
        if (command[0].empty()) continue;
        const std::vector<std::string> encoding = shiftJisArguments(command[0]);
        command.insert(command.end(), encoding.begin(), encoding.end());
        command.push_back(name);
        if (auto in_terminal = inTerminal(std::move(command))) return in_terminal;
        break;
    }
    return commonEditor(name);
}

bool EditorLauncher::start(const std::string& file, const std::string& data_dir) const {
    const std::optional<EditorCommand> command = commandFor(file, data_dir);
    if (!command) return false;
    QStringList arguments;
    for (const std::string& argument : command->arguments)
        arguments << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(command->program), arguments,
                                   QString::fromStdString(data_dir));
}

std::optional<EditorCommand>
EditorLauncher::defaultApplication(const std::string& file,
                                   const std::string& path_in_folder) const {
    const std::string id = m_desktop.defaultApplication(kTextMimeType);
    if (id.empty()) return std::nullopt;
    const std::optional<DesktopEntry> entry = parseDesktopEntry(m_desktop.desktopFileText(id));
    if (!entry || baseName(entry->exec.front()) == m_own_program) return std::nullopt;
    const std::string url =
        QUrl::fromLocalFile(QString::fromStdString(path_in_folder)).toString().toStdString();
    std::vector<std::string> command = execArguments(*entry, file, url);
    command[0] = m_desktop.findProgram(command[0]);
    if (command[0].empty()) return std::nullopt;
    const std::vector<std::string> encoding = shiftJisArguments(command[0]);
    command.insert(command.begin() + 1, encoding.begin(), encoding.end());
    if (entry->terminal) return inTerminal(std::move(command));
    return EditorCommand{command[0], {command.begin() + 1, command.end()}};
}

std::optional<EditorCommand> EditorLauncher::inTerminal(std::vector<std::string> command) const {
    for (const Terminal& terminal : terminals()) {
        const std::string program = m_desktop.findProgram(terminal.program);
        if (program.empty()) continue;
        std::vector<std::string> arguments = terminal.before_command;
        arguments.insert(arguments.end(), command.begin(), command.end());
        return EditorCommand{program, std::move(arguments)};
    }
    return std::nullopt;
}

std::optional<EditorCommand> EditorLauncher::commonEditor(const std::string& file) const {
    for (const char* editor : kCommonEditors) {
        const std::string program = m_desktop.findProgram(editor);
        if (program.empty()) continue;
        std::vector<std::string> arguments = shiftJisArguments(program);
        arguments.push_back(file);
        return EditorCommand{program, std::move(arguments)};
    }
    return std::nullopt;
}

} // namespace tavy
