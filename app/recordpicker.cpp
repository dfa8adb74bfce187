#include "app/recordpicker.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <string>

namespace {

// The length in the editor's units: continuation bytes add nothing, a four-byte form is a
// surrogate pair.
std::size_t utf16Length(const std::string& utf8)
{
    std::size_t units = 0;
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

// The records as rows, read straight from the vector, so a file of a million short records
// opens its list at once.
class RecordModel : public QAbstractTableModel {
public:
    explicit RecordModel(const std::vector<helixor::seqio::FileRecord>& records, QObject* parent)
        : QAbstractTableModel(parent), records_(records)
    {
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0
                                : static_cast<int>(std::min<std::size_t>(records_.size(), INT_MAX));
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const helixor::seqio::FileRecord& record = records_[static_cast<std::size_t>(index.row())];
        if (role == Qt::TextAlignmentRole && index.column() == 2)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return QString::fromStdString(record.id);
        case 1:
            return QString::fromStdString(record.description);
        default:
            return QString::number(static_cast<qulonglong>(utf16Length(record.sequence)));
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case 0:
            return QStringLiteral("Identifier");
        case 1:
            return QStringLiteral("Description");
        default:
            return QStringLiteral("Length");
        }
    }

private:
    const std::vector<helixor::seqio::FileRecord>& records_;
};

} // namespace

RecordPicker::RecordPicker(const QString& fileName,
                           const std::vector<helixor::seqio::FileRecord>& records, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RecordPicker"));
    setWindowTitle(QStringLiteral("Open Record"));
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(QStringLiteral("%1 holds %2 records. Choose the one to open:")
                       .arg(fileName, QString::number(static_cast<qulonglong>(records.size()))),
                   this);
    layout->addWidget(label);

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("Records"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setModel(new RecordModel(records, list_));
    list_->header()->resizeSection(0, 160);
    list_->header()->resizeSection(1, 260);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Open)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Enter on the list and a double click take the record.
    connect(list_, &QAbstractItemView::activated, this, &QDialog::accept);

    if (list_->model()->rowCount() > 0)
        list_->setCurrentIndex(list_->model()->index(0, 0));
    list_->setFocus();
    resize(580, 360);
}

std::size_t RecordPicker::selectedRecord() const
{
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? static_cast<std::size_t>(current.row()) : 0;
}
