#include "host/file_name_filter.h"

#include <QRegularExpression>

namespace tavy {

const char* const kOpenDialogFilter =
    "データファイル(*.tvy, *.txt)|*.tvy;*.txt|全てのファイル(*.*)|*.*";
const char* const kSaveDialogFilter =
    "全てのファイル(*.*)|*.*|テキストファイル(*.txt)|*.txt|データファイル(*.tvy)|*.tvy";

FileNameFilter::FileNameFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << (pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*")
                                                                   : pattern.trimmed());
        m_entries.push_back({parts[i], patterns});
    }
}

QStringList FileNameFilter::texts() const {
    QStringList out;
    for (const Entry& entry : m_entries)
        out << entry.text;
    return out;
}

bool FileNameFilter::matches(int index, const QString& file_name) const {
    if (index < 0 || index >= count()) return false;
    for (const QString& pattern : m_entries[static_cast<std::size_t>(index)].patterns) {
        const QRegularExpression expression(
            QRegularExpression::wildcardToRegularExpression(pattern),
            QRegularExpression::CaseInsensitiveOption);
        if (expression.match(file_name).hasMatch()) return true;
    }
    return false;
}

} // namespace tavy
