/*
 * Settles the receive mode and the path of a data file, whether it came from a list, the command
 * line or a drop. Names are worked out as text, without looking whether the file exists.
 */
#include "host/data_file_names.h"

#include "practice/data_path.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

namespace tavy {

namespace {
constexpr int kTextFileMode = 3;
}

int receiveModeAfterLoad(int file_mode) {
    return file_mode > 0 ? file_mode : kTextFileMode;
}

std::string nameFromProgramFolder(const std::string& name, const std::string& exe_dir) {
    if (!hasFolderPart(name) || name.starts_with('/')) return name;
    // Joined without a separator, so exe_dir must end in a slash.
    return exe_dir + name;
}

std::string commandLineDataFile(const std::string& argument, const std::string& current_dir) {
    if (argument.empty() || argument.starts_with('/')) return argument;
    // From /home/u, ../a.txt becomes /home/a.txt; symbolic links are not resolved.
    return (std::filesystem::path(current_dir) / argument).lexically_normal().string();
}

std::vector<std::string> droppedLocalFiles(const QMimeData& data) {
    std::vector<std::string> files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return files;
}

} // namespace tavy
