/*
 * Builds the dialog for choosing one record of a file. IndexModel answers each visible cell
 * straight from the RecordIndex it holds by reference, so the index must outlive the dialog. The
 * constructor wires the search field, the list and the buttons. Typing calls findNext from the
 * current row, and the event filter turns Enter in the field into findNext from the row after.
 * selectedRecord reads the list's current row, which is also the point findNext starts from.
 */
#include "app/recordpicker.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

QString fromUtf8(std::string_view text)
{
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class IndexModel : public QAbstractTableModel {
public:
    IndexModel(const helixor::seqio::RecordIndex& index, QObject* parent)
        : QAbstractTableModel(parent), index_(index)
    {
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // Qt counts rows in int, so only the first INT_MAX records can be listed; a valid parent
        // gets no rows, keeping the model a flat table.
        return parent.isValid() ? 0
                                : static_cast<int>(std::min<std::size_t>(index_.size(), INT_MAX));
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Alignment is answered before the DisplayRole check because it is a role of its own; only
        // the length column is right-aligned.
        if (role == Qt::TextAlignmentRole && index.column() == 2)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // The entry is fetched on every call and nothing is cached.
        const auto entry = index_.entry(static_cast<std::size_t>(index.row()));
        switch (index.column()) {
        case 0:
            return fromUtf8(entry.id);
        case 1:
            return fromUtf8(entry.description);
        default:
            return QString::number(static_cast<qulonglong>(entry.length));
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Vertical headers and any role but display get an empty value.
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
    const helixor::seqio::RecordIndex& index_;
};

} // namespace

RecordPicker::RecordPicker(const QString& fileName, const helixor::seqio::RecordIndex& index,
                           QWidget* parent)
    : QDialog(parent), index_(index)
{
    setObjectName(QStringLiteral("RecordPicker"));
    setWindowTitle(QStringLiteral("Open Record"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("%1 holds %2 records. Choose the one to open:")
                       .arg(fileName, QString::number(static_cast<qulonglong>(index.size()))),
                   this));

    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("&Find identifier:"), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("FindIdentifier"));
    searchLabel->setBuddy(search_);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_);
    layout->addLayout(searchRow);

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("Records"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Parented to the list, so the model is deleted with it.
    list_->setModel(new IndexModel(index, list_));
    list_->header()->resizeSection(0, 160);
    list_->header()->resizeSection(1, 260);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Activating a row accepts the dialog just as Open does.
    connect(list_, &QAbstractItemView::activated, this, &QDialog::accept);
    // Typing finds from the selected record on; Enter in the field goes on to the next.
    connect(search_, &QLineEdit::textEdited, this, [this] { findNext(true); });
    // Enter there is taken before the dialog sees it, which would open the record.
    search_->installEventFilter(this);

    // With an empty index no row is current, and selectedRecord then gives 0.
    if (list_->model()->rowCount() > 0)
        list_->setCurrentIndex(list_->model()->index(0, 0));
    list_->setFocus();
    resize(580, 400);
}

bool RecordPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter go to findNext, and returning true keeps
        // the key from the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            findNext(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecordPicker::findNext(bool fromCurrent)
{
    const std::string text = search_->text().toStdString();
    // An empty index also returns here, which keeps the modulo below from dividing by zero.
    if (text.empty() || index_.size() == 0)
        return;
    // Typing searches from the current row, so it can keep matching as the text grows; Enter
    // starts one past it. With 5 records and row 4 current, Enter gives from = 5, and 5 % 5 = 0
    // wraps the search to the first record.
    const std::size_t from = selectedRecord() + (fromCurrent ? 0 : 1);
    const std::size_t found = index_.find(text, from % index_.size());
    // A result at or past the size means nothing was found; a row past INT_MAX cannot be a model
    // row.
    if (found >= index_.size() || found > static_cast<std::size_t>(INT_MAX))
        return;
    const QModelIndex row = list_->model()->index(static_cast<int>(found), 0);
    list_->setCurrentIndex(row);
    list_->scrollTo(row);
}

std::size_t RecordPicker::selectedRecord() const
{
    const QModelIndex current = list_->currentIndex();
    // No current row gives 0, the same as the first record.
    return current.isValid() ? static_cast<std::size_t>(current.row()) : 0;
}
