/*
 * Turns a list of confusions into a dense grid of counts for a table view. setConfusions() gathers
 * and orders the row and column names, then adds every count into one flat vector and notes the
 * largest cell. data() reads a cell back by the same row-by-row formula and shades it relative to
 * that largest cell. Names and counts change together inside a model reset, so an index taken
 * before the reset must not be used after it.
 */
#include "ui/confusion_model.h"

#include <QColor>

#include <algorithm>

namespace tavy {
namespace {

const QString kNone = QStringLiteral("（なし）");

QString shown(const QString& character) {
    return character.isEmpty() ? kNone : character;
}

// Characters in order, the empty one (nothing) last.
QStringList ordered(QStringList names) {
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // When exactly one side is empty, emptiness decides and puts "" after every character;
        // otherwise the plain string order applies.
        if (a.isEmpty() != b.isEmpty()) return b.isEmpty();
        return a < b;
    });
    return names;
}

} // namespace

void ConfusionModel::setConfusions(const std::vector<Confusion>& confusions) {
    beginResetModel();
    QStringList sent, copied;
    for (const Confusion& confusion : confusions) {
        sent << confusion.sent;
        copied << confusion.copied;
    }
    m_sent = ordered(sent);
    m_copied = ordered(copied);
    m_counts.assign(static_cast<std::size_t>(m_sent.size() * m_copied.size()), 0);
    m_top = 0;
    for (const Confusion& confusion : confusions) {
        // Both indexOf() calls succeed, since the lists were built from these same entries. With 4
        // columns, row 2 and column 1 give cell 2 * 4 + 1 = 9; a pair listed twice adds up in one
        // cell.
        const auto cell =
            m_sent.indexOf(confusion.sent) * m_copied.size() + m_copied.indexOf(confusion.copied);
        m_counts[static_cast<std::size_t>(cell)] += confusion.count;
        m_top = std::max(m_top, m_counts[static_cast<std::size_t>(cell)]);
    }
    endResetModel();
}

int ConfusionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_sent.size());
}

int ConfusionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_copied.size());
}

int ConfusionModel::count(const QModelIndex& index) const {
    return m_counts[static_cast<std::size_t>(index.row() * m_copied.size() + index.column())];
}

QVariant ConfusionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int times = count(index);
    // m_top stays 0 when all counts are 0, and the division must then be skipped.
    const double share = m_top ? static_cast<double>(times) / m_top : 0.0;
    switch (role) {
    case Qt::DisplayRole: return times ? QString::number(times) : QString();
    case Qt::BackgroundRole: {
        // The most frequent pair has share 1 and fades to 0.15; half as many give 0.575, and a
        // count of 0 gives 1.0, plain white.
        const float fade = static_cast<float>(1.0 - 0.85 * share);
        return QColor::fromRgbF(1.0f, fade, fade);
    }
    case Qt::ForegroundRole: return QColor(share > 0.6 ? Qt::white : Qt::black);
    case Qt::TextAlignmentRole: return Qt::AlignCenter;
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return QStringLiteral("送信 %1 → 受信 %2: %3 回")
            .arg(shown(m_sent[index.row()]), shown(m_copied[index.column()]))
            .arg(times);
    default: return {};
    }
}

QVariant ConfusionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    return shown(orientation == Qt::Vertical ? m_sent.value(section) : m_copied.value(section));
}

} // namespace tavy
