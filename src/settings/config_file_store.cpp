#include "settings/config_file_store.h"

#include <QFile>
#include <QIODevice>
#include <QMap>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <system_error>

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

} // namespace

ConfigFileStore::ConfigFileStore(std::filesystem::path file)
    : m_file(std::move(file)),
      m_reader(std::make_unique<QSettings>(nativePath(m_file), QSettings::NativeFormat)) {}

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
    // the new values alone, losing every other section.
    QFile existing(nativePath(m_file));
    if (existing.exists() && !existing.open(QIODevice::ReadOnly)) {
        return failure(m_file, existing.errorString());
    }
    existing.close();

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
    if (std::filesystem::exists(target, error)) {
        std::filesystem::copy_file(target, written, error);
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
