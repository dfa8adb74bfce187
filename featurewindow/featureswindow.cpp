/*
 * A window of its own that lists the document's features in a sortable table filtered by key,
 * tells its owner which feature the user chose, and copies a feature's sequence or a CDS's
 * translation to the clipboard. FeatureTableModel holds the rows and maps a view row to a feature
 * index (featureAt) and back (rowOf); the window uses both to keep the same feature selected when
 * the features or the filter change. settingCurrent_ is raised around every selection the window
 * makes itself, so those changes are not sent out again as featureSelected. The text to copy comes
 * from providers the owner sets; without one, the matching menu item is disabled and copying does
 * nothing.
 */
#include "featurewindow/featureswindow.h"

#include "controls/messagebox.h"
#include "featurewindow/featuretablemodel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

// Qt::Window makes this a top-level window while the parent still owns it.
FeaturesWindow::FeaturesWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Features"));
    // The model is made before createControls, which hands it to the table and reads its keys and
    // counts.
    model_ = new FeatureTableModel(this);
    createControls();
    resize(700, 420);
}

FeaturesWindow::~FeaturesWindow() = default;

void FeaturesWindow::createControls()
{
    auto* keyLabel = new QLabel(tr("&Key:"), this);
    cbKeys = new QComboBox(this);
    cbKeys->setObjectName(QStringLiteral("cbKeys"));
    cbKeys->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    keyLabel->setBuddy(cbKeys);
    lbCount = new QLabel(this);

    tbFeatures = new QTableView(this);
    tbFeatures->setObjectName(QStringLiteral("tbFeatures"));
    tbFeatures->setModel(model_);
    tbFeatures->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbFeatures->setSelectionMode(QAbstractItemView::SingleSelection);
    tbFeatures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbFeatures->setWordWrap(false);
    tbFeatures->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows of one height and columns of given widths: the view never measures ten thousand
    // rows to lay itself out.
    QHeaderView* rowsHeader = tbFeatures->verticalHeader();
    rowsHeader->hide();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    const QFontMetrics fm(tbFeatures->font());
    rowsHeader->setDefaultSectionSize(fm.height() + 6);
    QHeaderView* columns = tbFeatures->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    // Widths are given in digit advances of the table's font, so they follow the font's size; the
    // last column takes the rest of the width.
    tbFeatures->setColumnWidth(FeatureTableModel::KeyColumn, 14 * digit + 24);
    tbFeatures->setColumnWidth(FeatureTableModel::NameColumn, 16 * digit);
    tbFeatures->setColumnWidth(FeatureTableModel::LocationColumn, 24 * digit);
    tbFeatures->setColumnWidth(FeatureTableModel::LengthColumn, 9 * digit);
    // File order until the user clicks a column's header.
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the indicator's column, so the indicator is cleared to -1
    // first.
    tbFeatures->setSortingEnabled(true);

    auto* top = new QHBoxLayout;
    top->addWidget(keyLabel);
    top->addWidget(cbKeys);
    top->addStretch(1);
    top->addWidget(lbCount);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tbFeatures, 1);

    // activated is sent only for the user's choice, not for the setCurrentIndex calls in fillKeys,
    // so refilling the list does not filter again.
    connect(cbKeys, &QComboBox::activated, this, [this] { keyChosen(); });
    connect(tbFeatures->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Selections the window makes itself, and a cleared current index, are not
                // reported.
                if (settingCurrent_ || !current.isValid())
                    return;
                // featureAt turns the view row, which sorting and filtering move, into the
                // feature's index; a negative result means no feature.
                const int feature = model_->featureAt(current.row());
                if (feature >= 0)
                    emit featureSelected(feature);
            });
    // Enter or a double click on the selected row asks for the feature again (the user may
    // have moved away from it in the editor).
    connect(tbFeatures, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const int feature = model_->featureAt(index.row());
        if (feature >= 0)
            emit featureSelected(feature);
    });
    connect(tbFeatures, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showContextMenu(pos); });

    // Ctrl+C copies the selected feature's sequence, where the list would copy the cell's text.
    tbFeatures->installEventFilter(this);

    // Filled here as well, so the key list and the count show before any features are set.
    fillKeys();
    showCount();
}

bool FeaturesWindow::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is caught as well, so the copy key comes to this filter as a key press
    // instead of firing a shortcut; only the key press copies.
    if (watched == tbFeatures &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            event->accept();
            if (event->type() == QEvent::KeyPress && currentFeature() >= 0)
                copySequence(currentFeature());
            // Returning true keeps the table from copying the cell's text, even when no row is
            // selected.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FeaturesWindow::setFeatures(const std::vector<helixor::seqio::Feature>& features,
                                 std::size_t sequenceLength)
{
    // Taken before the model changes, while the current row still maps to the same feature.
    const int current = currentFeature();
    model_->setFeatures(features, sequenceLength);
    // fillKeys runs after the model has the new features, so the list shows their keys and a
    // filter whose key is gone is cleared before the count is shown.
    fillKeys();
    showCount();
    // The feature is selected again only when it still exists and passes the filter; otherwise
    // nothing is restored.
    if (current >= 0 && static_cast<std::size_t>(current) < features.size() &&
        model_->rowOf(current) >= 0) {
        settingCurrent_ = true;
        const QModelIndex i = model_->index(model_->rowOf(current), 0);
        tbFeatures->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        settingCurrent_ = false;
    }
}

// The filter's entries follow the keys of the features; a key that went away leaves all shown.
void FeaturesWindow::fillKeys()
{
    const QString chosen = model_->keyFilter();
    const QStringList keys = model_->keys();
    cbKeys->clear();
    // The first entry carries empty data, which the model takes as no filter and keyChosen passes
    // on as it is.
    cbKeys->addItem(tr("All keys"), QString());
    for (const QString& k : keys)
        cbKeys->addItem(k, k);
    // findData gives -1 when the chosen key is no longer among the features; the list then shows
    // All keys and the model's filter is cleared to match.
    const int at = chosen.isEmpty() ? 0 : cbKeys->findData(chosen);
    cbKeys->setCurrentIndex(at < 0 ? 0 : at);
    if (at < 0)
        model_->setKeyFilter(QString());
}

void FeaturesWindow::keyChosen()
{
    // Taken before the filter changes; afterwards the same feature stays selected and is scrolled
    // to if it still passes.
    const int current = currentFeature();
    model_->setKeyFilter(cbKeys->currentData().toString());
    showCount();
    const int row = model_->rowOf(current);
    if (row >= 0) {
        settingCurrent_ = true;
        const QModelIndex i = model_->index(row, 0);
        tbFeatures->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        tbFeatures->scrollTo(i);
        settingCurrent_ = false;
    }
}

void FeaturesWindow::showCount()
{
    const int total = static_cast<int>(model_->featureCount());
    const int shown = model_->rowCount();
    const QString features = total == 1 ? tr("1 feature") : tr("%1 features").arg(total);
    // With 3 of 10 features shown this reads "3 of 10 features".
    lbCount->setText(shown == total ? features : tr("%1 of %2").arg(shown).arg(features));
}

int FeaturesWindow::currentFeature() const
{
    const QModelIndex i = tbFeatures->selectionModel()->currentIndex();
    // A current index whose row is not selected counts as no feature, so Ctrl+C and setFeatures
    // act only on a row the user sees selected.
    if (!i.isValid() || !tbFeatures->selectionModel()->isRowSelected(i.row(), {}))
        return -1;
    return model_->featureAt(i.row());
}

void FeaturesWindow::setCurrentFeature(int feature)
{
    settingCurrent_ = true;
    // A valid feature hidden by the key filter drops the filter to All keys, so that it can be
    // shown and selected.
    if (feature >= 0 && static_cast<std::size_t>(feature) < model_->featureCount() &&
        model_->rowOf(feature) < 0) {
        cbKeys->setCurrentIndex(0);
        model_->setKeyFilter(QString());
        showCount();
    }
    const int row = model_->rowOf(feature);
    // A feature out of range, or -1, clears the selection.
    if (row < 0) {
        tbFeatures->selectionModel()->clear();
    } else {
        const QModelIndex i = model_->index(row, 0);
        tbFeatures->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        tbFeatures->scrollTo(i);
    }
    settingCurrent_ = false;
}

void FeaturesWindow::setSequenceProvider(TextProvider provider)
{
    sequenceProvider_ = std::move(provider);
}

void FeaturesWindow::setTranslationProvider(TextProvider provider)
{
    translationProvider_ = std::move(provider);
}

void FeaturesWindow::showContextMenu(const QPoint& pos)
{
    const QModelIndex at = tbFeatures->indexAt(pos);
    // A click outside every row opens no menu.
    if (!at.isValid())
        return;
    const int feature = model_->featureAt(at.row());
    if (feature < 0)
        return;
    // The menu is for the row under the pointer, which becomes the selected one.
    tbFeatures->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    QMenu menu(this);
    // Items are disabled, not hidden, when the owner has set no provider.
    menu.addAction(tr("Copy &Sequence"), this, [this, feature] { copySequence(feature); })
        ->setEnabled(bool(sequenceProvider_));
    // The translation item is offered only for a CDS, the only key copyTranslation acts on.
    if (model_->featureRow(feature).key == "CDS")
        menu.addAction(tr("Copy &Translation"), this, [this, feature] { copyTranslation(feature); })
            ->setEnabled(bool(translationProvider_));
    menu.exec(tbFeatures->viewport()->mapToGlobal(pos));
}

void FeaturesWindow::copySequence(int feature)
{
    copyFrom(sequenceProvider_, feature);
}

void FeaturesWindow::copyTranslation(int feature)
{
    // The index and the key are checked here as well as in the menu, so no caller gets a
    // translation of a feature that is not a CDS.
    if (feature >= 0 && static_cast<std::size_t>(feature) < model_->featureCount() &&
        model_->featureRow(feature).key == "CDS")
        copyFrom(translationProvider_, feature);
}

void FeaturesWindow::copyFrom(const TextProvider& provider, int feature)
{
    // No provider, or an index outside the model, copies nothing.
    if (!provider || feature < 0 || static_cast<std::size_t>(feature) >= model_->featureCount())
        return;
    const CopyText result = provider(feature);
    // A provider that fails puts its reason in error; the message is shown and the clipboard is
    // left as it was.
    if (!result.error.isEmpty()) {
        showMessage(windowTitle(), result.error);
        return;
    }
    QGuiApplication::clipboard()->setText(result.text);
}
