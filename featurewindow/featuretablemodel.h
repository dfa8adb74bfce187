#pragma once

#include "featurewindow/featurerows.h"
#include "seqio/feature.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

// The rows of the feature list: one per feature, optionally only those of one key, in the
// order of a column or in file order. Sorting and the key filter work on the rows worked out
// when the features were set, so neither asks the view for its data.
class FeatureTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { KeyColumn, NameColumn, LocationColumn, LengthColumn, StrandColumn, ColumnCount };

    explicit FeatureTableModel(QObject* parent = nullptr);

    // Fills the list afresh; the key filter and the sort order stay as they were.
    void setFeatures(const std::vector<helixor::seqio::Feature>& features,
                     std::size_t sequenceLength);
    std::size_t featureCount() const { return rows_.size(); }

    // Shows only the features of `key` (as the file writes it); an empty key shows all.
    void setKeyFilter(const QString& key);
    QString keyFilter() const { return filter_; }
    // The keys of the features, each once, sorted without regard to case.
    QStringList keys() const;
    // How many features have `key`.
    int keyCount(const QString& key) const;

    // The feature shown in `row` (its index in the features), or -1.
    int featureAt(int row) const;
    // The row showing feature `feature`, or -1 when it is filtered out or does not exist.
    int rowOf(int feature) const;
    const helixor::FeatureRow& featureRow(int feature) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Column -1 goes back to file order. Equal rows keep their file order either way.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void fillOrder();
    void sortOrder();
    void indexOrder();

    std::vector<helixor::FeatureRow> rows_; // by feature index
    std::vector<int> order_;                // the features shown, row by row
    std::vector<int> rowOf_;                // per feature: its row, or -1
    QString filter_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
