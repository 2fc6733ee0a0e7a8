#include "settings/config_file_store.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QMap>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavy {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString nativePath(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

QString keyOf(std::string_view section, std::string_view name) {
    return fromUtf8(section) + QLatin1Char('/') + fromUtf8(name);
}

std::string failure(const std::filesystem::path& path, const QString& reason) {
    return path.string() + ": " + reason.toStdString();
}

// Whether the file can be read as settings, without blocking: QSettings would wait for ever on a
// FIFO and silently read nothing from a folder or a file it may not read.
std::optional<SettingsFileProblem> probeReadable(const std::filesystem::path& file,
                                                 FileOpener open_file) {
    const int fd = open_file(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt; // no file yet
        return SettingsFileProblem{file, std::strerror(errno)};
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!known) return SettingsFileProblem{file, std::strerror(errno)};
    if (S_ISDIR(st.st_mode)) return SettingsFileProblem{file, "フォルダです"};
    if (!S_ISREG(st.st_mode))
        return SettingsFileProblem{file, "通常のファイルではありません（FIFO やデバイスなど）"};
    return std::nullopt;
}

// True when the file has a line that is not blank, a comment or a [section]: text that is not
// settings.
bool holdsOtherLines(const std::filesystem::path& file) {
    QFile text(nativePath(file));
    if (!text.open(QIODevice::ReadOnly)) return false;
    while (!text.atEnd()) {
        const QByteArray line = text.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) continue;
        return true;
    }
    return false;
}

// QSettings keeps the files it has read for the process's life and reads one again only when its
// size or modification time changed. The kernel stamps files with a coarse clock (a few ms), so
// a save of the same size soon after another would look unchanged and the next read in this
// process would give the old values. The new file is stamped later than the one it replaces.
void stampLater(const std::filesystem::path& file, const std::filesystem::path& replaced) {
    struct stat old_st {};
    struct stat new_st {};
    if (::stat(replaced.c_str(), &old_st) != 0 || ::stat(file.c_str(), &new_st) != 0) return;
    constexpr long kNsPerS = 1'000'000'000;
    const auto ns = [](const timespec& t) { return t.tv_sec * kNsPerS + t.tv_nsec; };
    // One ms: the finest step QFileInfo::lastModified tells.
    const long long later = ns(old_st.st_mtim) + 1'000'000;
    if (ns(new_st.st_mtim) >= later) return;
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(later / kNsPerS), later % kNsPerS}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

} // namespace

std::string describe(const SettingsFileProblem& problem) {
    return problem.path.string() + ": " + problem.reason;
}

ConfigFileStore::ConfigFileStore(std::filesystem::path file, FileOpener open_file)
    : m_file(std::move(file)), m_open_file(open_file),
      m_read_problem(probeReadable(m_file, m_open_file)) {
    if (m_read_problem) return;
    m_reader = std::make_unique<QSettings>(nativePath(m_file), QSettings::NativeFormat);
    // A file with some lines that are not settings still gives the values it holds (the others
    // read as missing); one with none at all but such lines is not a settings file.
    if (m_reader->allKeys().isEmpty() && holdsOtherLines(m_file)) {
        m_read_problem = SettingsFileProblem{m_file, "設定ファイルの形式ではありません"};
        m_reader.reset();
    } else if (m_reader->status() == QSettings::AccessError) {
        m_read_problem = SettingsFileProblem{m_file, "読み取れません"};
        m_reader.reset();
    }
}

ConfigFileStore::~ConfigFileStore() = default;

std::filesystem::path
ConfigFileStore::fileFor(const std::optional<std::filesystem::path>& config_dir) {
    const std::filesystem::path base =
        config_dir
            ? *config_dir
            : std::filesystem::path(QFile::encodeName(QStandardPaths::writableLocation(
                                                          QStandardPaths::GenericConfigLocation))
                                        .toStdString());
    return base / "TESSIL" / "TAVY.conf";
}

std::optional<std::string> ConfigFileStore::readText(std::string_view section,
                                                     std::string_view name) const {
    if (!m_reader) return std::nullopt;
    const QVariant value = m_reader->value(keyOf(section, name));
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString().toStdString();
    // A hand-written value with unquoted commas reads as a list; its text is the items joined.
    case QMetaType::QStringList:
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    case QMetaType::QByteArray: return value.toByteArray().toStdString();
    default: return std::nullopt; // missing, or stored as some other type
    }
}

void ConfigFileStore::writeText(std::string_view section, std::string_view name,
                                std::string_view text) {
    m_pending.emplace_back(std::string(section) + "/" + std::string(name), std::string(text));
}

// QSettings replaces its file atomically but does not notice a short write (a full disk): it
// would put a cut file in place and report success. So the new file is built beside the old one
// under a temporary name, read back under a second name (which QSettings has never cached), and
// only a file that reads back whole replaces the old one.
std::optional<std::string> ConfigFileStore::flush() {
    if (m_pending.empty()) return std::nullopt;
    const auto pending = std::move(m_pending);
    m_pending.clear();
    // Writing merges with what the file holds; a file that cannot be read would be replaced by
    // the new values alone, losing every other section (or what the user keeps there).
    if (m_read_problem) {
        return failure(m_file, QStringLiteral("読み込めなかった設定ファイルは上書きしません（") +
                                   QString::fromStdString(m_read_problem->reason) +
                                   QStringLiteral("）"));
    }
    if (auto problem = probeReadable(m_file, m_open_file)) return describe(*problem);

    std::error_code error;
    const std::filesystem::path target = realFile();
    const std::filesystem::path folder = target.parent_path();
    std::filesystem::create_directories(folder, error);
    if (error) return failure(folder, QString::fromStdString(error.message()));
    static int attempt = 0; // saves run on the main thread
    // Appended piece by piece: a chain of `+` on strings trips GCC 12's -Wrestrict false positive
    // at -O3.
    std::string stem = ".";
    stem += target.filename().string();
    stem += '.';
    stem += std::to_string(::getpid());
    stem += '.';
    stem += std::to_string(++attempt);
    const std::filesystem::path written = folder / (stem + ".new");
    const std::filesystem::path checked = folder / (stem + ".check");
    const auto discard = [&] {
        std::error_code ignored;
        std::filesystem::remove(written, ignored);
        std::filesystem::remove(checked, ignored);
    };
    // The copy is created first, and only if no file has its name: a folder the user may not
    // write to is said with the system's reason.
    const int fd = m_open_file(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return failure(folder, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    if (std::filesystem::exists(target, error)) {
        std::filesystem::copy_file(target, written,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            discard();
            return failure(folder, QString::fromStdString(error.message()));
        }
    }

    QMap<QString, QVariant> expected;
    QSettings::Status status = QSettings::NoError;
    {
        QSettings writer(nativePath(written), QSettings::NativeFormat);
        for (const auto& [key, text] : pending)
            writer.setValue(fromUtf8(key), fromUtf8(text));
        writer.sync();
        status = writer.status();
        for (const QString& key : writer.allKeys())
            expected.insert(key, writer.value(key));
    }
    // A format error only means the file held lines that were not settings; they are dropped.
    if (status == QSettings::AccessError) {
        discard();
        return writeError();
    }
    std::filesystem::rename(written, checked, error);
    if (error) {
        discard();
        return failure(folder, QString::fromStdString(error.message()));
    }
    bool whole = false;
    {
        const QSettings reader(nativePath(checked), QSettings::NativeFormat);
        QMap<QString, QVariant> found;
        for (const QString& key : reader.allKeys())
            found.insert(key, reader.value(key));
        whole = found == expected;
    }
    if (!whole) {
        discard();
        return failure(
            m_file,
            QStringLiteral("書き込みが途中で失敗しました（ディスクの空きを確認してください）"));
    }
    stampLater(checked, target);
    std::filesystem::rename(checked, target, error);
    if (error) {
        discard();
        return failure(m_file, QString::fromStdString(error.message()));
    }
    return std::nullopt;
}

// The key is deleted by leaving an empty file in its place, written as a whole.
std::optional<std::string> ConfigFileStore::eraseAll() {
    m_pending.clear();
    const std::filesystem::path target = realFile();
    QSaveFile empty(nativePath(target));
    if (!empty.open(QIODevice::WriteOnly) || !empty.commit()) {
        return failure(target, empty.errorString());
    }
    return std::nullopt;
}

// A linked file (kept with the user's other configuration) is replaced where it really lies.
std::filesystem::path ConfigFileStore::realFile() const {
    std::error_code error;
    if (!std::filesystem::is_symlink(m_file, error)) return m_file;
    return std::filesystem::weakly_canonical(m_file, error);
}

// QSettings reports only that the file could not be written; the platform's reason is found by
// trying the same steps again: the folder, then a replacement file beside the old one.
std::optional<std::string> ConfigFileStore::writeError() const {
    const std::filesystem::path target = realFile();
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) return failure(target.parent_path(), QString::fromStdString(error.message()));
    QSaveFile probe(nativePath(target));
    if (!probe.open(QIODevice::WriteOnly)) return failure(target, probe.errorString());
    probe.cancelWriting();
    return failure(target, QStringLiteral("書き込みに失敗しました"));
}

} // namespace tavy
