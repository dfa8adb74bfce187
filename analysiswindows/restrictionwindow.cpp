/*
 * Finds restriction sites in the editor's body and shows them as a table, a map and a simulated
 * digest. The constructor keeps only enzymes with known cuts and wraps them in one
 * RestrictionSearch. recompute runs it on the body, with the header split off, when the Circular
 * box changes, and 300 ms after the last edit of the editor's text. recompute then calls
 * refreshTable, which filters the enzymes and fills the Sites table and the map. refreshTable in
 * turn calls refreshDigest, which digests the enzymes selected in the table and fills the fragment
 * table and the gel. The other filter controls rerun only refreshTable, so they never repeat the
 * search. Named enzyme sets are kept in QSettings under one group, each set a key whose value is a
 * list of names.
 */
#include "analysiswindows/restrictionwindow.h"

#include "analysis/digest.h"
#include "analysis/enzymes.h"
#include "analysis/gel.h"
#include "analysis/restrictiontext.h"
#include "analysiswindows/gelview.h"
#include "analysiswindows/restrictionmapview.h"
#include "controls/sequenceeditor.h"
#include "sequence/header.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using namespace helixor::analysis;

const QString setsGroup = QStringLiteral("RestrictionSets");

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Cells are selectable but not editable; number cells are right-aligned.
QTableWidgetItem* cell(const QString& s, bool number = false)
{
    auto* item = new QTableWidgetItem(s);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

RestrictionWindow::RestrictionWindow(SequenceEditor* editor, QWidget* owner)
    : QWidget(owner, Qt::Window), editor_(editor)
{
    setObjectName(QStringLiteral("RestrictionWindow"));
    setWindowTitle(QStringLiteral("Restriction Sites"));
    resize(900, 700);
    // Enzymes without cuts are left out. Every enzyme index in this window — the table's UserRole,
    // map labels, cutsOf_ and nextSite_ — is an index into search_->enzymes(), not into
    // rebaseEnzymes().
    std::vector<const Enzyme*> withCuts;
    for (const Enzyme& e : rebaseEnzymes())
        if (!e.cuts.empty())
            withCuts.push_back(&e);
    search_ = std::make_unique<RestrictionSearch>(std::move(withCuts));
    // loadSets needs cbSets, so it runs after createControls.
    createControls();
    loadSets();
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    pending_->setInterval(300);
    connect(pending_, &QTimer::timeout, this, &RestrictionWindow::recompute);
    // Only text changes rerun the search; the selection does not affect it.
    if (editor_ != nullptr)
        connect(editor_, &SequenceEditor::textChanged, pending_, qOverload<>(&QTimer::start));
    // pending_ must exist before this first call, since recompute stops it.
    recompute();
}

RestrictionWindow::~RestrictionWindow() = default;

void RestrictionWindow::createControls()
{
    auto* layout = new QVBoxLayout(this);
    map = new RestrictionMapView(this);
    // A click on a map label does the same as a click on the enzyme's row: it selects that
    // enzyme's next site.
    connect(map, &RestrictionMapView::labelClicked, this, &RestrictionWindow::selectNextSite);

    auto* filters = new QHBoxLayout;
    chCircular = new QCheckBox(QStringLiteral("Circular"), this);
    chCircular->setObjectName(QStringLiteral("chCircular"));
    cbCuts = new QComboBox(this);
    cbCuts->setObjectName(QStringLiteral("cbCuts"));
    cbCuts->addItems({QStringLiteral("Any number of cuts"), QStringLiteral("Single cutters"),
                      QStringLiteral("Double cutters")});
    cbSiteLength = new QComboBox(this);
    cbSiteLength->setObjectName(QStringLiteral("cbSiteLength"));
    cbSiteLength->addItems({QStringLiteral("Any site length"), QStringLiteral("4 bases"),
                            QStringLiteral("5 bases"), QStringLiteral("6 bases"),
                            QStringLiteral("8 and more")});
    chSoldOnly = new QCheckBox(QStringLiteral("Sold only"), this);
    chSoldOnly->setObjectName(QStringLiteral("chSoldOnly"));
    // Checked before the toggled connection below, so refreshTable does not run before recompute
    // has filled result_, which passes indexes.
    chSoldOnly->setChecked(true);
    edNames = new QLineEdit(this);
    edNames->setObjectName(QStringLiteral("edNames"));
    edNames->setPlaceholderText(QStringLiteral("Enzymes: EcoRI, BamHI, Bsa..."));
    edNames->setClearButtonEnabled(true);
    cbSets = new QComboBox(this);
    cbSets->setObjectName(QStringLiteral("cbSets"));
    btSaveSet = new QPushButton(QStringLiteral("Save Set..."), this);
    btSaveSet->setObjectName(QStringLiteral("btSaveSet"));
    btDeleteSet = new QPushButton(QStringLiteral("Delete Set"), this);
    btDeleteSet->setObjectName(QStringLiteral("btDeleteSet"));
    filters->addWidget(chCircular);
    filters->addWidget(cbCuts);
    filters->addWidget(cbSiteLength);
    filters->addWidget(chSoldOnly);
    filters->addWidget(edNames, 1);
    filters->addWidget(cbSets);
    filters->addWidget(btSaveSet);
    filters->addWidget(btDeleteSet);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tbEnzymes = new QTableWidget(0, 4, this);
    tbEnzymes->setObjectName(QStringLiteral("tbEnzymes"));
    tbEnzymes->setHorizontalHeaderLabels({QStringLiteral("Enzyme"), QStringLiteral("Site"),
                                          QStringLiteral("Cuts"), QStringLiteral("Positions")});
    tbEnzymes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbEnzymes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tbEnzymes->verticalHeader()->hide();
    tbEnzymes->setTabKeyNavigation(false);
    tbEnzymes->horizontalHeader()->setStretchLastSection(true);
    tbEnzymes->setColumnWidth(0, 100);
    tbEnzymes->setColumnWidth(1, 190);
    tbEnzymes->setColumnWidth(2, 60);
    tbEnzymes->setToolTip(QStringLiteral(
        "Click an enzyme to select its site in the editor, again for the next site; the "
        "enzymes selected here make the digest"));
    tabs->addTab(tbEnzymes, QStringLiteral("Sites"));

    auto* digestPage = new QWidget(this);
    auto* digestLayout = new QHBoxLayout(digestPage);
    auto* left = new QVBoxLayout;
    tbFragments = new QTableWidget(0, 5, digestPage);
    tbFragments->setObjectName(QStringLiteral("tbFragments"));
    tbFragments->setHorizontalHeaderLabels({QStringLiteral("Start"), QStringLiteral("End"),
                                            QStringLiteral("Length"), QStringLiteral("From"),
                                            QStringLiteral("To")});
    tbFragments->verticalHeader()->hide();
    tbFragments->setTabKeyNavigation(false);
    btCopyTable = new QPushButton(QStringLiteral("Copy Table"), digestPage);
    btCopyTable->setObjectName(QStringLiteral("btCopyTable"));
    btCopyGel = new QPushButton(QStringLiteral("Copy Gel"), digestPage);
    btCopyGel->setObjectName(QStringLiteral("btCopyGel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btCopyTable);
    buttons->addWidget(btCopyGel);
    buttons->addStretch(1);
    left->addWidget(tbFragments, 1);
    left->addLayout(buttons);
    auto* right = new QVBoxLayout;
    cbLadder = new QComboBox(digestPage);
    cbLadder->setObjectName(QStringLiteral("cbLadder"));
    // Filled in the order of ladders(), which refreshDigest indexes with the combo's current
    // index.
    for (const Ladder& l : ladders())
        cbLadder->addItem(text(l.name));
    gel = new GelView(digestPage);
    right->addWidget(cbLadder);
    right->addWidget(gel, 1);
    digestLayout->addLayout(left, 3);
    digestLayout->addLayout(right, 2);
    tabs->addTab(digestPage, QStringLiteral("Digest"));

    lStatus = new QLabel(this);
    lStatus->setObjectName(QStringLiteral("lStatus"));
    lStatus->setWordWrap(true);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(map);
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(filters);
    lowerLayout->addWidget(tabs, 1);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 370});
    layout->addWidget(splitter, 1);
    layout->addWidget(lStatus);

    // Topology changes the search itself, so Circular reruns recompute; the other filters only
    // redo the table.
    connect(chCircular, &QCheckBox::toggled, this, &RestrictionWindow::recompute);
    connect(cbCuts, &QComboBox::currentIndexChanged, this, &RestrictionWindow::refreshTable);
    connect(cbSiteLength, &QComboBox::currentIndexChanged, this, &RestrictionWindow::refreshTable);
    connect(chSoldOnly, &QCheckBox::toggled, this, &RestrictionWindow::refreshTable);
    connect(edNames, &QLineEdit::textChanged, this, &RestrictionWindow::refreshTable);
    // activated fires only on a user's choice. Index 0 is the "Enzyme sets" caption and is
    // ignored. Otherwise the set's names are joined into edNames, whose textChanged refreshes the
    // table.
    connect(cbSets, &QComboBox::activated, this, [this](int index) {
        if (index <= 0)
            return;
        QSettings settings;
        settings.beginGroup(setsGroup);
        edNames->setText(
            settings.value(cbSets->itemText(index)).toStringList().join(QStringLiteral(", ")));
    });
    // Cancel, or a blank or all-space name, saves nothing; the name is trimmed before saving.
    connect(btSaveSet, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("Save Enzyme Set"),
                                                   QStringLiteral("Name of the set:"),
                                                   QLineEdit::Normal, QString(), &ok);
        if (ok && !name.trimmed().isEmpty())
            saveSet(name.trimmed());
    });
    // The caption at index 0 is not a set. The key is removed and the list reloaded, which puts
    // the combo back on the caption.
    connect(btDeleteSet, &QPushButton::clicked, this, [this] {
        if (cbSets->currentIndex() <= 0)
            return;
        QSettings settings;
        settings.beginGroup(setsGroup);
        settings.remove(cbSets->currentText());
        settings.endGroup();
        loadSets();
    });
    // A click in any column uses the enzyme index stored in column 0.
    connect(tbEnzymes, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (QTableWidgetItem* item = tbEnzymes->item(row, 0))
            selectNextSite(item->data(Qt::UserRole).toInt());
    });
    // The digest follows the selected rows, so every change of selection redraws it.
    connect(tbEnzymes, &QTableWidget::itemSelectionChanged, this,
            &RestrictionWindow::refreshDigest);
    connect(cbLadder, &QComboBox::currentIndexChanged, this, &RestrictionWindow::refreshDigest);
    connect(btCopyTable, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(text(fragmentsTsv())); });
    connect(btCopyGel, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setPixmap(gel->grab()); });
}

// The user's enzyme sets are read here, when the window opens, and not before.
void RestrictionWindow::loadSets()
{
    // childKeys gives the set names; with the caption first, set k sits at combo index k + 1.
    QSettings settings;
    settings.beginGroup(setsGroup);
    setNames_ = settings.childKeys();
    cbSets->clear();
    cbSets->addItem(QStringLiteral("Enzyme sets"));
    cbSets->addItems(setNames_);
}

// Splits on any run of commas, semicolons or whitespace and drops empty parts. For example,
// "EcoRI, BamHI;Bsa" gives three prefixes, and an empty box gives an empty list.
QStringList RestrictionWindow::pickedNames() const
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return edNames->text().split(separators, Qt::SkipEmptyParts);
}

// setValue overwrites a set of the same name, and an empty box saves an empty list.
void RestrictionWindow::saveSet(const QString& name)
{
    const QStringList names = pickedNames();
    QSettings settings;
    settings.beginGroup(setsGroup);
    settings.setValue(name, names);
    settings.endGroup();
    loadSets();
    // After the reload the combo is put on the set just saved.
    cbSets->setCurrentIndex(cbSets->findText(name));
}

void RestrictionWindow::recompute()
{
    // A direct call, from the Circular box, cancels an edit-driven search still pending.
    pending_->stop();
    const std::u16string all = editor_ != nullptr ? editor_->text() : std::u16string();
    const helixor::HeaderSplit split = helixor::splitHeaderView(all);
    // Kept so selectNextSite can turn letter positions in the body into positions in the editor's
    // whole text.
    headerLength_ = split.header.size();
    body_ = std::u16string(split.body);
    id_.clear();
    // The id is the header's characters after its first one, up to the first space, tab or line
    // break; any non-ASCII character becomes '_'. For example, a header whose characters after the
    // first are "seq1 linear" gives "seq1".
    for (std::size_t i = 1; i < split.header.size(); ++i) {
        const char16_t c = split.header[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            break;
        id_ += c < 0x80 ? static_cast<char>(c) : '_';
    }
    // The id names the sequence column of the copied fragment table.
    if (id_.empty())
        id_ = "sequence";
    // Kept so sitesOf can rerun the search for one enzyme on the same letters.
    letters_ = siteLetters(std::u16string_view(body_));
    const Topology topology = chCircular->isChecked() ? Topology::Circular : Topology::Linear;
    // The search is capped at countLimit. Enzymes whose count exceeds it show "> countLimit" in
    // the table, and sitesOf searches them again on their own.
    result_ = search_->run(letters_, topology, countLimit);
    // cutsOf_ lists each enzyme's cut indices in result_.cuts. nextSite_ is reset so that site
    // cycling starts again at the first site after every search.
    cutsOf_.assign(search_->enzymes().size(), {});
    for (std::size_t i = 0; i < result_.cuts.size(); ++i)
        cutsOf_[result_.cuts[i].enzyme].push_back(i);
    nextSite_.assign(search_->enzymes().size(), 0);
    refreshTable();
}

// An enzyme is dropped if it has no cuts or, with Sold only checked, is not sold. The cut combo
// then keeps exactly 1 or 2 cuts, and the length combo keeps sites of 4, 5 or 6 bases or of 8 and
// more. Last, the enzyme must have a name that starts with one of the typed parts, ignoring case,
// so "Bsa" keeps every name beginning with Bsa. With no parts typed, every enzyme that gets this
// far passes.
bool RestrictionWindow::passes(std::size_t e, const QStringList& picked) const
{
    const Enzyme& enzyme = *search_->enzymes()[e];
    const std::uint64_t n = result_.counts[e];
    if (n == 0 || (chSoldOnly->isChecked() && !enzyme.sold()))
        return false;
    if ((cbCuts->currentIndex() == 1 && n != 1) || (cbCuts->currentIndex() == 2 && n != 2))
        return false;
    const std::size_t site = enzyme.site.size();
    switch (cbSiteLength->currentIndex()) {
    case 1:
        if (site != 4)
            return false;
        break;
    case 2:
        if (site != 5)
            return false;
        break;
    case 3:
        if (site != 6)
            return false;
        break;
    case 4:
        if (site < 8)
            return false;
        break;
    default:
        break;
    }
    if (picked.isEmpty())
        return true;
    const QString name = text(enzyme.name);
    for (const QString& p : picked)
        if (name.startsWith(p, Qt::CaseInsensitive))
            return true;
    return false;
}

void RestrictionWindow::refreshTable()
{
    // Positions are worked out once per refresh for all enzymes, whether shown or not.
    const std::vector<std::vector<std::uint64_t>> positions = cutPositions(*search_, result_);
    const QStringList picked = pickedNames();
    std::vector<std::size_t> shown;
    for (std::size_t e = 0; e < search_->enzymes().size(); ++e)
        if (passes(e, picked))
            shown.push_back(e);
    // Painting is held off while every row is replaced.
    tbEnzymes->setUpdatesEnabled(false);
    tbEnzymes->clearContents();
    tbEnzymes->setRowCount(static_cast<int>(shown.size()));
    std::vector<RestrictionMapView::Label> labels;
    for (std::size_t r = 0; r < shown.size(); ++r) {
        const std::size_t e = shown[r];
        const int row = static_cast<int>(r);
        const Enzyme& enzyme = *search_->enzymes()[e];
        const std::uint64_t n = result_.counts[e];
        const bool over = n > countLimit;
        QString where;
        // At most 20 positions are listed, with "..." added when there are more or the count
        // exceeds the limit. For example, 25 positions show the first 20 and then ", ...".
        for (std::size_t i = 0; i < positions[e].size() && i < 20; ++i)
            where += (i > 0 ? QStringLiteral(", ") : QString()) +
                     QString::number(static_cast<qulonglong>(positions[e][i]));
        if (over || positions[e].size() > 20)
            where += where.isEmpty() ? QStringLiteral("...") : QStringLiteral(", ...");
        QTableWidgetItem* name = cell(text(enzyme.name));
        // The enzyme's index is read back by table clicks and by chosenCuts.
        name->setData(Qt::UserRole, static_cast<int>(e));
        tbEnzymes->setItem(row, 0, name);
        tbEnzymes->setItem(row, 1, cell(text(markedSite(enzyme))));
        tbEnzymes->setItem(row, 2,
                           cell(over ? QStringLiteral("> %1").arg(countLimit)
                                     : QString::number(static_cast<qulonglong>(n)),
                                true));
        tbEnzymes->setItem(row, 3, cell(where));
        // Only enzymes that cut once or twice get map labels, one per cut, each placed at the
        // cut's top-strand position.
        if (n <= 2) {
            for (const std::size_t i : cutsOf_[e])
                labels.push_back({text(enzyme.name), result_.cuts[i].top, static_cast<int>(e)});
        }
    }
    tbEnzymes->setUpdatesEnabled(true);
    // The map takes the length and topology of the search that was run, not the current state of
    // the checkbox.
    map->setMap(result_.length, result_.topology == Topology::Circular, std::move(labels));
    lStatus->setText(QStringLiteral("%1 enzymes shown, %2 bases. Enzymes: ")
                         .arg(shown.size())
                         .arg(result_.length) +
                     QStringLiteral("REBASE release 205, rebase.neb.com (Roberts et al., Nucleic "
                                    "Acids Res. 43: D298-D299, 2015)."));
    // The rows the digest reads from have just been replaced.
    refreshDigest();
}

// Returns the sorted site starts of one enzyme, with duplicates removed. Above countLimit the
// stored cuts are not used: a search with that enzyme alone, run without a limit, finds its sites.
std::vector<std::uint64_t> RestrictionWindow::sitesOf(std::size_t e) const
{
    std::vector<std::uint64_t> starts;
    if (result_.counts[e] <= countLimit) {
        for (const std::size_t i : cutsOf_[e])
            starts.push_back(
                search_->place(result_.cuts[i], result_.length, result_.topology).siteStart);
    } else {
        const RestrictionSearch one({search_->enzymes()[e]});
        const RestrictionResult r = one.run(letters_, result_.topology);
        for (const Cut& c : r.cuts)
            starts.push_back(one.place(c, r.length, r.topology).siteStart);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

void RestrictionWindow::selectNextSite(int enzyme)
{
    if (enzyme < 0 || static_cast<std::size_t>(enzyme) >= search_->enzymes().size() ||
        editor_ == nullptr)
        return;
    const auto e = static_cast<std::size_t>(enzyme);
    const std::vector<std::uint64_t> starts = sitesOf(e);
    if (starts.empty())
        return;
    // Each call moves on by one and wraps, so with 3 sites successive clicks select sites 0, 1, 2,
    // 0.
    const std::uint64_t start = starts[nextSite_[e] % starts.size()];
    nextSite_[e] = (nextSite_[e] + 1) % starts.size();
    const std::uint64_t n = search_->enzymes()[e]->site.size();
    // For example, with a circular length of 100, a site start of 98 and a 6-base site, last is
    // 99.
    const std::uint64_t last = std::min(start + n, result_.length) - 1; // a site over the origin
                                                                        // is selected to the end
    const std::size_t from = headerLength_ + textOffsetOfLetter(body_, start);
    const std::size_t to = headerLength_ + textOffsetOfLetter(body_, last) + 1;
    editor_->setSelStart(static_cast<std::ptrdiff_t>(from));
    editor_->setSelLength(static_cast<std::ptrdiff_t>(to - from));
}

// The selected rows choose the enzymes. part keeps only their cuts, with the full length and
// topology and per-enzyme counts recounted from those cuts. The names come in enzyme order.
// complete turns false when any chosen enzyme's count exceeds countLimit.
RestrictionResult RestrictionWindow::chosenCuts(QStringList& names, bool& complete) const
{
    std::vector<bool> chosen(search_->enzymes().size(), false);
    for (const QModelIndex& index : tbEnzymes->selectionModel()->selectedRows())
        chosen[static_cast<std::size_t>(
            tbEnzymes->item(index.row(), 0)->data(Qt::UserRole).toInt())] = true;
    RestrictionResult part;
    part.length = result_.length;
    part.topology = result_.topology;
    part.counts.assign(chosen.size(), 0);
    complete = true;
    for (std::size_t e = 0; e < chosen.size(); ++e) {
        if (!chosen[e])
            continue;
        names << text(search_->enzymes()[e]->name);
        complete = complete && result_.counts[e] <= countLimit;
    }
    for (const Cut& c : result_.cuts) {
        if (chosen[c.enzyme]) {
            part.cuts.push_back(c);
            ++part.counts[c.enzyme];
        }
    }
    return part;
}

void RestrictionWindow::refreshDigest()
{
    QStringList names;
    bool complete = true;
    const RestrictionResult part = chosenCuts(names, complete);
    const std::vector<Fragment> fragments =
        names.isEmpty() || !complete ? std::vector<Fragment>{} : digest(part);
    tbFragments->setUpdatesEnabled(false);
    // The table stops at 5000 rows, but every fragment's length still goes to the gel.
    tbFragments->setRowCount(static_cast<int>(std::min<std::size_t>(fragments.size(), 5000)));
    std::vector<std::uint64_t> sizes;
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        const Fragment& f = fragments[i];
        sizes.push_back(f.length);
        if (i >= 5000)
            continue;
        const int row = static_cast<int>(i);
        tbFragments->setItem(
            row, 0, cell(QString::number(static_cast<qulonglong>(fragmentFirst(f))), true));
        tbFragments->setItem(
            row, 1,
            cell(QString::number(static_cast<qulonglong>(fragmentLast(f, result_.length))), true));
        tbFragments->setItem(row, 2,
                             cell(QString::number(static_cast<qulonglong>(f.length)), true));
        tbFragments->setItem(row, 3, cell(text(endEnzymes(*search_, f.leftEnzymes))));
        tbFragments->setItem(row, 4, cell(text(endEnzymes(*search_, f.rightEnzymes))));
    }
    tbFragments->setUpdatesEnabled(true);
    // An index of -1, from an empty combo, is clamped to the first ladder.
    const Ladder& ladder =
        ladders()[static_cast<std::size_t>(std::max(0, cbLadder->currentIndex()))];
    // The lane is labelled with a prompt when no enzyme is chosen, a count above three enzymes,
    // and otherwise the names joined, e.g. "EcoRI + BamHI".
    gel->setGel(QStringLiteral("Ladder"), ladder.sizes,
                names.isEmpty()    ? QStringLiteral("(choose enzymes)")
                : names.size() > 3 ? QStringLiteral("%1 enzymes").arg(names.size())
                                   : names.join(QStringLiteral(" + ")),
                sizes);
    // The tooltip explains a missing digest and is cleared otherwise.
    gel->setToolTip(complete ? QString()
                             : QStringLiteral("An enzyme chosen cuts more than %1 times: no "
                                              "digest is drawn")
                                   .arg(countLimit));
}

// The heading row is always written; fragment rows are added only under the same conditions in
// which refreshDigest draws a digest.
std::string RestrictionWindow::fragmentsTsv() const
{
    std::string out = "sequence\tstart\tend\tlength\tfrom\tto\n";
    QStringList names;
    bool complete = true;
    const RestrictionResult part = chosenCuts(names, complete);
    if (!names.isEmpty() && complete)
        appendDigestTsv(out, id_, *search_, digest(part), result_.length);
    return out;
}
