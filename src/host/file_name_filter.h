#pragma once
// The file dialogs' type filters, written as the program's filter strings
// ("text|patterns|text|patterns", patterns separated by ";"). The texts are shown as they stand;
// the patterns are matched here, without regard to case (sample files are named SAMPLE1.TVY), and
// "*.*" matches every name, also one without a dot, as it did where those filters were written.

#include <QString>
#include <QStringList>

#include <vector>

namespace tavy {

// "データファイル(*.tvy, *.txt)|*.tvy;*.txt|全てのファイル(*.*)|*.*"
extern const char* const kOpenDialogFilter;
// "全てのファイル(*.*)|*.*|テキストファイル(*.txt)|*.txt|データファイル(*.tvy)|*.tvy"
extern const char* const kSaveDialogFilter;

class FileNameFilter {
public:
    // Parses a filter string; a text without its patterns is dropped.
    explicit FileNameFilter(const QString& filter);

    // The texts shown in the dialog's type list, in order.
    QStringList texts() const;
    int count() const { return static_cast<int>(m_entries.size()); }
    // Whether the file name (without its folder) matches the patterns of entry `index`.
    bool matches(int index, const QString& file_name) const;

private:
    struct Entry {
        QString text;
        QStringList patterns;
    };
    std::vector<Entry> m_entries;
};

} // namespace tavy
