#pragma once
// The confusions as a table for a heat map: a row for each character sent, a column for each
// character copied, "（なし）" last on both sides (copied with nothing sent; sent and not copied).
// A cell holds how often that pair happened and is shaded from white (never) to a deep red (the
// most frequent pair). A model, not a table of items: ten years of practice confuse some seventy
// characters with seventy others, thousands of cells the view draws only when seen.

#include "history/history_statistics.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace tavy {

class ConfusionModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setConfusions(const std::vector<Confusion>& confusions);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int count(const QModelIndex& index) const;

    QStringList m_sent;        // row names, "" for nothing sent
    QStringList m_copied;      // column names, "" for nothing copied
    std::vector<int> m_counts; // row by row
    int m_top = 0;
};

} // namespace tavy
