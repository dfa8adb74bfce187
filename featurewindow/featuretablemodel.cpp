/*
 * Keeps the rows that featureRows works out once, in rows_ by feature index, and serves them to a
 * Qt view through two index vectors. order_ lists the feature shown in each row after the key
 * filter and the sort, and rowOf_ maps each feature back to its row or -1. setFeatures and
 * setKeyFilter rebuild both inside a model reset. sort reorders them inside a layout change and
 * moves persistent indexes so they follow their features. fillOrder, sortOrder and indexOrder run
 * in that chain, so order_ and rowOf_ are always rebuilt together.
 */
#include "featurewindow/featuretablemodel.h"

#include "controls/featurecolors.h"

#include <QColor>

#include <algorithm>
#include <string_view>

namespace {

QString fromUtf8(const std::string& s)
{
    // Passing the size converts exactly s.size() bytes instead of stopping at a null byte.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Letters compare as their upper case, ASCII only: keys and names are ASCII in practice, and
// the order stays the same on every machine.
int compareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Only a to z are shifted to A to Z; every other byte, including UTF-8 bytes above 127,
        // compares as it is.
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        const char x = up(a[i]);
        const char y = up(b[i]);
        // Bytes compare as unsigned, so bytes above 127 sort after ASCII. For "b" against "C", B
        // is below C and the result is -1.
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    // When one string is a case-blind prefix of the other, the shorter comes first: "CD" sorts
    // before "CDS".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Equal length and equal apart from case falls back to a byte order, so "CDS" comes before
    // "cds" and 0 is returned only for identical strings.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

template <class T> int compareValues(const T& a, const T& b)
{
    // Only operator< is needed; two values that are neither less nor greater count as equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareRows(const helixor::FeatureRow& a, const helixor::FeatureRow& b, int column)
{
    // Returns -1, 0 or 1; an unknown column gives 0, so the caller's tie-break on feature index
    // decides.
    switch (column) {
    case FeatureTableModel::KeyColumn:
        return compareNoCase(a.key, b.key);
    case FeatureTableModel::NameColumn:
        return compareNoCase(a.name, b.name);
    case FeatureTableModel::LocationColumn:
        // Location sorts by first base and then by end base: first and end bases (10,50) come
        // before (10,80), which come before (20,30).
        if (const int c = compareValues(a.firstBase, b.firstBase))
            return c;
        return compareValues(a.endBase, b.endBase);
    case FeatureTableModel::LengthColumn:
        return compareValues(a.length, b.length);
    case FeatureTableModel::StrandColumn:
        // The strand is compared as its character value.
        return compareValues(a.strand, b.strand);
    default:
        return 0;
    }
}

} // namespace

FeatureTableModel::FeatureTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void FeatureTableModel::setFeatures(const std::vector<helixor::seqio::Feature>& features,
                                    std::size_t sequenceLength)
{
    // A reset is needed because the row count and every row may change. filter_ and the sort
    // settings are kept, and fillOrder applies them again to the new rows.
    beginResetModel();
    rows_ = helixor::featureRows(features, sequenceLength);
    fillOrder();
    endResetModel();
}

void FeatureTableModel::setKeyFilter(const QString& key)
{
    // An unchanged key returns without a reset, so the view keeps its selection and scroll
    // position.
    if (key == filter_)
        return;
    beginResetModel();
    filter_ = key;
    fillOrder();
    endResetModel();
}

QStringList FeatureTableModel::keys() const
{
    // The views point into rows_ and live only during this call.
    std::vector<std::string_view> keys;
    for (const helixor::FeatureRow& r : rows_)
        keys.push_back(r.key);
    std::sort(keys.begin(), keys.end(),
              [](std::string_view a, std::string_view b) { return compareNoCase(a, b) < 0; });
    // compareNoCase returns 0 only for identical strings, so the sort puts duplicates next to each
    // other and std::unique with plain equality removes them all, while "CDS" and "cds" stay two
    // entries.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QStringList out;
    out.reserve(static_cast<qsizetype>(keys.size()));
    for (std::string_view k : keys)
        out.append(QString::fromUtf8(k.data(), static_cast<qsizetype>(k.size())));
    return out;
}

int FeatureTableModel::keyCount(const QString& key) const
{
    const QByteArray k = key.toUtf8();
    // The match is exact and case-sensitive, unlike the case-blind order of keys().
    const std::string_view want(k.constData(), static_cast<std::size_t>(k.size()));
    return static_cast<int>(std::count_if(
        rows_.begin(), rows_.end(), [&](const helixor::FeatureRow& r) { return r.key == want; }));
}

int FeatureTableModel::featureAt(int row) const
{
    // Rows out of range give -1, including -1 from an invalid index.
    return row >= 0 && static_cast<std::size_t>(row) < order_.size()
               ? order_[static_cast<std::size_t>(row)]
               : -1;
}

int FeatureTableModel::rowOf(int feature) const
{
    return feature >= 0 && static_cast<std::size_t>(feature) < rowOf_.size()
               ? rowOf_[static_cast<std::size_t>(feature)]
               : -1;
}

const helixor::FeatureRow& FeatureTableModel::featureRow(int feature) const
{
    // at() throws std::out_of_range for a feature outside rows_, unlike featureAt and rowOf, which
    // return -1.
    return rows_.at(static_cast<std::size_t>(feature));
}

// The rows the filter lets through, in the current sort order.
void FeatureTableModel::fillOrder()
{
    order_.clear();
    order_.reserve(rows_.size());
    // The filter is converted to UTF-8 once. An empty filter lets every row through, and any other
    // filter matches keys exactly and case-sensitively.
    const QByteArray k = filter_.toUtf8();
    const std::string_view want(k.constData(), static_cast<std::size_t>(k.size()));
    for (const helixor::FeatureRow& r : rows_)
        if (want.empty() || r.key == want)
            order_.push_back(static_cast<int>(r.feature));
    sortOrder();
}

void FeatureTableModel::sortOrder()
{
    // Column -1, or any out-of-range column, sorts by feature index, which is file order, and the
    // sort order is ignored.
    if (sortColumn_ < 0 || sortColumn_ >= ColumnCount) {
        std::sort(order_.begin(), order_.end());
    } else {
        const int column = sortColumn_;
        const bool descending = sortOrder_ == Qt::DescendingOrder;
        std::sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int c = compareRows(rows_[static_cast<std::size_t>(a)],
                                      rows_[static_cast<std::size_t>(b)], column);
            if (c != 0)
                return descending ? c > 0 : c < 0;
            // The tie-break ignores `descending` and also gives a strict ordering. Keys gene(0),
            // CDS(1), gene(2) sorted descending by key give gene 0, gene 2, CDS 1.
            return a < b; // file order among equals, both ways
        });
    }
    indexOrder();
}

void FeatureTableModel::indexOrder()
{
    // Features the filter drops keep -1. This must run after every change to order_, or rowOf
    // would name stale rows.
    rowOf_.assign(rows_.size(), -1);
    for (std::size_t row = 0; row < order_.size(); ++row)
        rowOf_[static_cast<std::size_t>(order_[row])] = static_cast<int>(row);
}

void FeatureTableModel::sort(int column, Qt::SortOrder order)
{
    // No layout change is announced when nothing would move.
    if (column == sortColumn_ && order == sortOrder_)
        return;
    // Qt requires this order: announce the change, remap the persistent indexes, then announce the
    // end of the change.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> features;
    features.reserve(static_cast<std::size_t>(before.size()));
    // Persistent indexes, such as the view's selection and current index, are remembered as
    // features before the rows move.
    for (const QModelIndex& i : before)
        features.push_back(featureAt(i.row()));
    sortColumn_ = column;
    sortOrder_ = order;
    sortOrder();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(rowOf(features[static_cast<std::size_t>(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FeatureTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invalid root has children.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int FeatureTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FeatureTableModel::data(const QModelIndex& index, int role) const
{
    const int feature = featureAt(index.row());
    // An invalid index gives row -1, and featureAt turns that into -1 and an empty value.
    if (feature < 0)
        return {};
    const helixor::FeatureRow& r = rows_[static_cast<std::size_t>(feature)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Key, name and location give the same text for display and tooltip; length and strand
        // give no tooltip.
        switch (index.column()) {
        case KeyColumn:
            return fromUtf8(r.key);
        case NameColumn:
            return fromUtf8(r.name);
        case LocationColumn:
            return fromUtf8(r.location);
        case LengthColumn:
            return role == Qt::DisplayRole ? QVariant(static_cast<qulonglong>(r.length))
                                           : QVariant();
        case StrandColumn:
            // The strand is a single char, converted as Latin-1.
            return role == Qt::DisplayRole ? QVariant(QString(QChar::fromLatin1(r.strand)))
                                           : QVariant();
        }
        break;
    case Qt::DecorationRole:
        // The key cell shows the colour that featureColor gives for that key.
        if (index.column() == KeyColumn)
            return featureColor(r.key);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == LengthColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == StrandColumn)
            return QVariant(Qt::AlignCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant FeatureTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case KeyColumn:
        return tr("Key");
    case NameColumn:
        return tr("Name");
    case LocationColumn:
        return tr("Location");
    case LengthColumn:
        return tr("Length");
    case StrandColumn:
        return tr("Strand");
    default:
        return {};
    }
}
