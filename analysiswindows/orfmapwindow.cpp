/*
 * Shows the open reading frames of the editor's bases as arrows in six lanes and as a table, and
 * keeps the editor's selection in step with the chosen ORF. refresh reads the editor text into
 * bases_, runs the ORF and stop-codon searches with settings() built from the controls, resets
 * current_ and points the table model at orfs_. OrfMapPicture reads bases_, orfs_, stops_ and
 * current_ directly, as a friend, each time it paints. A click on an arrow or a row goes to
 * selectOrf, which sets current_, the table row, the copy buttons and the editor's selection. Text
 * edits reach refresh through a 150 ms single-shot timer; setting changes call it at once.
 */
#include "analysiswindows/orfmapwindow.h"

#include "analysiswindows/rulerstep.h"

#include "controls/sequenceeditor.h"
#include "sequence/geneticcodes.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

// The rows of the ORF list.
class OrfTableModel : public QAbstractTableModel {
public:
    explicit OrfTableModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Holds a pointer to the window's orfs_, not a copy. The reset tells the view that every row
    // may have changed, since refresh replaces the whole vector.
    void setOrfs(const std::vector<helixor::Orf>* orfs)
    {
        beginResetModel();
        orfs_ = orfs;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // No rows before setOrfs has been called, and none under any parent, as the list is flat.
        return parent.isValid() || orfs_ == nullptr ? 0 : static_cast<int>(orfs_->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : 6;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || orfs_ == nullptr)
            return {};
        const helixor::Orf& o = (*orfs_)[static_cast<std::size_t>(index.row())];
        switch (index.column()) {
        case 0:
            // Named by row from 1, so an ORF's name follows its place in orfs_ and can change
            // after a refresh.
            return QStringLiteral("ORF%1").arg(index.row() + 1);
        case 1:
            // Forward frames get an explicit plus sign; reverse frames already carry their minus.
            return o.frame > 0 ? QStringLiteral("+%1").arg(o.frame) : QString::number(o.frame);
        case 2:
            // Start is stored from 0 and shown from 1, while end is shown as stored, so an ORF
            // with start 0 and end 9 reads 1 and 9.
            return QString::number(o.start + 1);
        case 3:
            return QString::number(o.end);
        case 4:
            return QString::number(o.lengthNucleotides());
        default:
            // An ORF that runs out without a stop codon is marked partial after its codon count.
            return QString(QString::number(o.codons()) +
                           (o.hasStop ? QString() : QStringLiteral(" (partial)")));
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const names[] = {"ORF", "Frame",       "Start",
                                            "End", "Length (nt)", "Codons"};
        return QString::fromLatin1(names[section]);
    }

private:
    const std::vector<helixor::Orf>* orfs_ = nullptr;
};

// The picture of the six frames.
class OrfMapPicture : public QWidget {
public:
    explicit OrfMapPicture(OrfMapWindow* window) : QWidget(window), window_(window)
    {
        setObjectName(QStringLiteral("pbMap"));
        // Tall enough for six lanes, the ruler between them and both margins: 6 × 18 + 26 + 16 =
        // 150 px.
        setMinimumSize(600, laneHeight * 6 + rulerHeight + 2 * margin);
        setMouseTracking(false);
    }

    static constexpr int margin = 8;
    static constexpr int laneHeight = 18;
    static constexpr int rulerHeight = 26;

    // Top of the lane of a frame: 3, 2, 1 above the ruler (frame 1 next to it), -1, -2, -3
    // below.
    int laneTop(int frame) const
    {
        // Forward lanes stack upward from the ruler, so frame 1 is at 8 + 36 = 44 and frame 3 is
        // at 8. Reverse lanes start under the ruler, at 8 + 54 + 26 = 88 for frame -1, down to 124
        // for frame -3.
        if (frame > 0)
            return margin + (3 - frame) * laneHeight;
        return margin + 3 * laneHeight + rulerHeight + (-frame - 1) * laneHeight;
    }
    double xOf(std::size_t base) const
    {
        // The whole sequence spans the width inside the margins, and n is kept at 1 or more so an
        // empty sequence does not divide by zero. With 600 px inside and 1200 bases, base 300
        // lands at 8 + 150 = 158.
        const std::size_t n = std::max<std::size_t>(1, window_->bases_.dna().size());
        return margin + static_cast<double>(base) * (width() - 2 * margin) / static_cast<double>(n);
    }
    std::size_t baseAt(int x) const
    {
        const std::size_t n = window_->bases_.dna().size();
        // Inverse of xOf, clamped to 0..n, so a point in a margin maps to the first base or to n.
        // The width is kept at 1 or more.
        const double f = (x - margin) / static_cast<double>(std::max(1, width() - 2 * margin));
        return static_cast<std::size_t>(std::clamp(f, 0.0, 1.0) * static_cast<double>(n));
    }
    QRect rectOf(const helixor::Orf& o) const
    {
        const std::size_t n = window_->bases_.dna().size();
        // An ORF ends past n when it crosses the origin. Only the part up to n is placed here;
        // callers draw the tail separately from base 0.
        const std::size_t end = std::min(o.end, n);
        const int x0 = static_cast<int>(std::floor(xOf(o.start)));
        // Floor and ceiling make the rectangle cover every pixel its bases touch. The 2 px minimum
        // keeps a short ORF on a long sequence visible.
        const int x1 = std::max(x0 + 2, static_cast<int>(std::ceil(xOf(end))));
        // Inset 3 px at the top and bottom of its lane, which leaves 12 px of height.
        return QRect(x0, laneTop(o.frame) + 3, x1 - x0, laneHeight - 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        const std::size_t n = window_->bases_.dna().size();
        const int left = margin;
        const int right = width() - margin;
        // Lanes and their names.
        p.setPen(palette().color(QPalette::Mid));
        for (const int frame : {3, 2, 1, -1, -2, -3})
            p.drawLine(left, laneTop(frame) + laneHeight / 2, right,
                       laneTop(frame) + laneHeight / 2);
        // The editor's selection.
        if (window_->editor_ && window_->editor_->selLength() > 0 && n > 0) {
            // basesIn turns the editor's selection offsets into a range of base indexes [a, b).
            // The shade spans every lane and is at least 1 px wide.
            const auto [a, b] =
                window_->bases_.basesIn(static_cast<std::size_t>(window_->editor_->selStart()),
                                        static_cast<std::size_t>(window_->editor_->selLength()));
            if (b > a) {
                const int x0 = static_cast<int>(xOf(a));
                const int x1 = std::max(x0 + 1, static_cast<int>(xOf(b)));
                QColor c = palette().color(QPalette::Highlight);
                c.setAlpha(60);
                p.fillRect(QRect(x0, margin, x1 - x0, height() - 2 * margin), c);
            }
        }
        // Stop codons: a tick in every pixel column that holds one.
        p.setPen(palette().color(QPalette::Dark));
        // stops_[f] is drawn in the lane of frames[f], so this order has to match the order of the
        // lists in stops_.
        const std::array<int, 6> frames = {1, 2, 3, -1, -2, -3};
        for (std::size_t f = 0; f < 6; ++f) {
            const std::vector<std::size_t>& stops = window_->stops_[f];
            const int top = laneTop(frames[f]);
            // Each list must be ascending for lower_bound. After a tick at x, the search jumps to
            // the first stop at or after the base under pixel x + 1. The work therefore follows
            // the number of pixel columns, not the number of stops.
            auto it = stops.begin();
            while (it != stops.end()) {
                const int x = static_cast<int>(xOf(*it));
                p.drawLine(x, top + 1, x, top + 5);
                it = std::lower_bound(it, stops.end(), baseAt(x + 1));
                // baseAt truncates, so the search can land on the stop just drawn. Stepping past
                // it while it still falls in column x keeps the loop moving.
                if (it != stops.end() && static_cast<int>(xOf(*it)) <= x)
                    ++it;
            }
        }
        // ORFs as arrows pointing to their stop codon. On a long sequence many ORFs share a
        // pixel column: one already covered by its lane is not drawn again, so that painting
        // follows the width of the picture rather than the number of ORFs.
        const QColor fill(70, 130, 180);
        const QColor chosen(220, 90, 30);
        // The right edge drawn so far in each lane, indexed by frame + 3 (0..6, with index 3
        // unused). Starting at the smallest int lets the first ORF of every lane through.
        std::array<int, 7> coveredTo;
        coveredTo.fill(std::numeric_limits<int>::min());
        const auto lane = [](int frame) { return static_cast<std::size_t>(frame + 3); };
        p.setPen(Qt::NoPen);
        const auto draw = [&](const helixor::Orf& o, bool current) {
            const QRect r = rectOf(o);
            // A non-current ORF is skipped when its right edge does not pass the furthest edge
            // already drawn in its lane.
            if (!current && r.right() <= coveredTo[lane(o.frame)])
                return;
            coveredTo[lane(o.frame)] = std::max(coveredTo[lane(o.frame)], r.right());
            p.setBrush(current ? chosen : fill);
            // Under 12 px there is little room for an arrow head, so a plain bar is drawn instead.
            if (r.width() < 12)
                p.fillRect(r, current ? chosen : fill);
            else
                drawArrow(p, r, o.frame > 0, o.hasStop);
        };
        for (std::size_t k = 0; k < window_->orfs_.size(); ++k) {
            const helixor::Orf& o = window_->orfs_[k];
            const bool current = static_cast<int>(k) == window_->current_;
            draw(o, current);
            // An ORF ending past n crosses the origin, so its tail is drawn again from base 0.
            // With n = 1000, start 950 and end 1030, the parts are 950–1000 and 0–30.
            if (o.end > n && n > 0) {
                helixor::Orf rest = o;
                rest.start = 0;
                rest.end = o.end - n;
                draw(rest, current);
            }
        }
        // Drawn again after the loop so that no later ORF in its lane covers it. This pass ignores
        // coveredTo because current is true.
        if (window_->current_ >= 0) // on top of its neighbours
            draw(window_->orfs_[static_cast<std::size_t>(window_->current_)], true);
        // The ruler.
        const int rulerTop = margin + 3 * laneHeight;
        p.setPen(palette().color(QPalette::Text));
        p.drawLine(left, rulerTop + 4, right, rulerTop + 4);
        if (n > 0) {
            // rulerStep picks the tick spacing in bases from the sequence length and the pixel
            // width. Each label is 80 px wide, centred on its tick.
            const double step = rulerStep(n, right - left);
            for (double b = 0; b <= static_cast<double>(n); b += step) {
                const int x = static_cast<int>(xOf(static_cast<std::size_t>(b)));
                p.drawLine(x, rulerTop + 1, x, rulerTop + 8);
                p.drawText(QRect(x - 40, rulerTop + 8, 80, rulerHeight - 8), Qt::AlignHCenter,
                           QString::number(static_cast<qulonglong>(b)));
            }
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint at = e->position().toPoint();
        int best = -1;
        for (std::size_t k = 0; k < window_->orfs_.size(); ++k) {
            const helixor::Orf& o = window_->orfs_[k];
            // Hit boxes are padded by 2 px on each side and 3 px above and below, so thin bars
            // stay clickable. The tail of an ORF crossing the origin is tested as well.
            QRect r = rectOf(o).adjusted(-2, -3, 2, 3);
            bool hit = r.contains(at);
            if (!hit && o.end > window_->bases_.dna().size()) {
                helixor::Orf rest = o;
                rest.start = 0;
                rest.end = o.end - window_->bases_.dna().size();
                hit = rectOf(rest).adjusted(-2, -3, 2, 3).contains(at);
            }
            // Among overlapping hits the shortest ORF wins, so a click on an ORF nested inside
            // another picks the inner one. On equal lengths, the first hit in orfs_ is kept.
            if (hit && (best < 0 ||
                        o.lengthNucleotides() <
                            window_->orfs_[static_cast<std::size_t>(best)].lengthNucleotides()))
                best = static_cast<int>(k);
        }
        if (best >= 0)
            window_->selectOrf(best);
    }

private:
    static void drawArrow(QPainter& p, const QRect& r, bool forward, bool pointed)
    {
        // The head is 8 px, or half the width when that is less. An ORF without a stop codon gets
        // no head, so its path is a plain box.
        const int head = pointed ? std::min(8, r.width() / 2) : 0;
        QPainterPath path;
        if (forward) {
            path.moveTo(r.left(), r.top());
            path.lineTo(r.right() - head, r.top());
            path.lineTo(r.right(), r.center().y());
            path.lineTo(r.right() - head, r.bottom());
            path.lineTo(r.left(), r.bottom());
        } else {
            path.moveTo(r.right(), r.top());
            path.lineTo(r.left() + head, r.top());
            path.lineTo(r.left(), r.center().y());
            path.lineTo(r.left() + head, r.bottom());
            path.lineTo(r.right(), r.bottom());
        }
        path.closeSubpath();
        p.drawPath(path);
    }

    OrfMapWindow* window_;
};

OrfMapWindow::OrfMapWindow(SequenceEditor* editor, QWidget* parent)
    : QWidget(parent, Qt::Window), editor_(editor)
{
    setObjectName(QStringLiteral("OrfMapWindow"));
    setWindowTitle(QStringLiteral("ORF Map"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    createControls();
    // Each edit restarts this single-shot timer, so a burst of typing yields one refresh 150 ms
    // after the last change.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(150);
    connect(refreshTimer_, &QTimer::timeout, this, &OrfMapWindow::refresh);
    if (editor_) {
        connect(editor_, &SequenceEditor::textChanged, this, &OrfMapWindow::scheduleRefresh);
        // A selection change only repaints the shading, since the ORFs do not depend on the
        // selection.
        connect(editor_, &SequenceEditor::selectionChanged, pbMap, qOverload<>(&QWidget::update));
    }
    // Runs after the controls and the model exist, because refresh reads the former and resets the
    // latter.
    refresh();
}

OrfMapWindow::~OrfMapWindow() = default;

void OrfMapWindow::createControls()
{
    seMinLength = new QSpinBox(this);
    seMinLength->setObjectName(QStringLiteral("seMinLength"));
    seMinLength->setRange(3, 1000000);
    seMinLength->setValue(75);
    seMinLength->setSuffix(QStringLiteral(" nt"));
    cbStartCodons = new QComboBox(this);
    cbStartCodons->setObjectName(QStringLiteral("cbStartCodons"));
    cbStartCodons->addItems({QStringLiteral("ATG only"), QStringLiteral("The code's start codons"),
                             QStringLiteral("Any codon after a stop")});
    cbGeneticCode = new QComboBox(this);
    cbGeneticCode->setObjectName(QStringLiteral("cbGeneticCode"));
    cbGeneticCode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbGeneticCode->setMinimumContentsLength(24);
    // Each item's data holds the table's id, and settings() reads that id back rather than the row
    // index.
    for (const helixor::CodonTable& t : helixor::codonTables())
        cbGeneticCode->addItem(
            QStringLiteral("%1. ").arg(t.id) +
                QString::fromUtf8(t.name.data(), static_cast<qsizetype>(t.name.size())),
            t.id);
    cbNested = new QCheckBox(QStringLiteral("Nested"), this);
    cbNested->setObjectName(QStringLiteral("cbNested"));
    // Until records carry their topology, the window asks; a circular record's topology will
    // set this box when the document knows it.
    cbCircular = new QCheckBox(QStringLiteral("Circular"), this);
    cbCircular->setObjectName(QStringLiteral("cbCircular"));
    btCopyBases = new QPushButton(QStringLiteral("Copy Bases"), this);
    btCopyBases->setObjectName(QStringLiteral("btCopyBases"));
    btCopyTranslation = new QPushButton(QStringLiteral("Copy Translation"), this);
    btCopyTranslation->setObjectName(QStringLiteral("btCopyTranslation"));
    lbSummary = new QLabel(this);
    lbSummary->setObjectName(QStringLiteral("lbSummary"));
    picture_ = new OrfMapPicture(this);
    // pbMap and picture_ are the same widget; picture_ keeps the concrete type that arrowRect
    // needs for rectOf.
    pbMap = picture_;
    lvOrfs = new QTableView(this);
    lvOrfs->setObjectName(QStringLiteral("lvOrfs"));
    model_ = new OrfTableModel(this);
    lvOrfs->setModel(model_);
    lvOrfs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvOrfs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvOrfs->verticalHeader()->hide();
    lvOrfs->verticalHeader()->setDefaultSectionSize(20);
    lvOrfs->horizontalHeader()->setStretchLastSection(true);

    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(new QLabel(QStringLiteral("Minimum length:"), this));
    settingsRow->addWidget(seMinLength);
    settingsRow->addWidget(new QLabel(QStringLiteral("Start codons:"), this));
    settingsRow->addWidget(cbStartCodons);
    settingsRow->addWidget(new QLabel(QStringLiteral("Genetic code:"), this));
    settingsRow->addWidget(cbGeneticCode, 1);
    settingsRow->addWidget(cbNested);
    settingsRow->addWidget(cbCircular);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbSummary, 1);
    buttons->addWidget(btCopyBases);
    buttons->addWidget(btCopyTranslation);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settingsRow);
    layout->addWidget(pbMap);
    layout->addWidget(lvOrfs, 1);
    layout->addLayout(buttons);
    resize(860, 560);

    // Signals are connected only after every control has its items and initial value. Otherwise,
    // filling the genetic-code box would call refresh while the window is still being built.
    connect(seMinLength, qOverload<int>(&QSpinBox::valueChanged), this, &OrfMapWindow::refresh);
    connect(cbStartCodons, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OrfMapWindow::refresh);
    connect(cbGeneticCode, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OrfMapWindow::refresh);
    connect(cbNested, &QCheckBox::toggled, this, &OrfMapWindow::refresh);
    connect(cbCircular, &QCheckBox::toggled, this, &OrfMapWindow::refresh);
    // selectRow inside selectOrf does not emit clicked, so selecting from code does not come back
    // here.
    connect(lvOrfs, &QTableView::clicked, this,
            [this](const QModelIndex& index) { selectOrf(index.row()); });
    connect(btCopyBases, &QPushButton::clicked, this, &OrfMapWindow::copyBases);
    connect(btCopyTranslation, &QPushButton::clicked, this, &OrfMapWindow::copyTranslation);
}

helixor::OrfSettings OrfMapWindow::settings() const
{
    helixor::OrfSettings s;
    s.minLengthNucleotides = static_cast<std::size_t>(seMinLength->value());
    // Combo rows 1 and 2 choose the code's start codons and any codon; row 0, or any other index,
    // means ATG only.
    s.starts = cbStartCodons->currentIndex() == 1   ? helixor::StartCodonMode::Alternative
               : cbStartCodons->currentIndex() == 2 ? helixor::StartCodonMode::Any
                                                    : helixor::StartCodonMode::Atg;
    s.nested = cbNested->isChecked();
    s.circular = cbCircular->isChecked();
    s.table = helixor::codonTable(cbGeneticCode->currentData().toInt());
    return s;
}

void OrfMapWindow::scheduleRefresh()
{
    refreshTimer_->start();
}

void OrfMapWindow::refresh()
{
    // Stopping the timer drops any refresh still pending from an edit, since this one already
    // reads the current text.
    refreshTimer_->stop();
    // The editor is held by a QPointer, so once the editor is destroyed the window shows an empty
    // sequence.
    bases_ = helixor::EditorBases(editor_ ? editor_->text() : std::u16string());
    const helixor::OrfSettings s = settings();
    orfs_ = helixor::findOrfs(bases_.dna(), s);
    // Stops are found for all six frames under the chosen table only. They feed the ticks and
    // nothing else.
    stops_ = helixor::stopCodonPositions(bases_.dna(), *s.table);
    // Old indexes point into the replaced orfs_. The selection is therefore dropped, and the copy
    // buttons stay disabled until a new ORF is chosen.
    current_ = -1;
    model_->setOrfs(&orfs_);
    lbSummary->setText(
        QStringLiteral("%1 ORFs in %2 bases").arg(orfs_.size()).arg(bases_.dna().size()));
    btCopyBases->setEnabled(false);
    btCopyTranslation->setEnabled(false);
    pbMap->update();
}

void OrfMapWindow::selectOrf(int index)
{
    // Out-of-range indexes, -1 among them, are ignored and leave the current selection as it was.
    if (index < 0 || index >= static_cast<int>(orfs_.size()))
        return;
    current_ = index;
    lvOrfs->selectRow(index);
    btCopyBases->setEnabled(true);
    btCopyTranslation->setEnabled(true);
    const helixor::Orf& o = orfs_[static_cast<std::size_t>(index)];
    if (editor_) {
        // An ORF across the origin is selected up to the end of the sequence.
        const auto [offset, length] =
            bases_.editorRange(o.start, std::min(o.end, bases_.dna().size()));
        editor_->setSelStart(static_cast<std::ptrdiff_t>(offset));
        editor_->setSelLength(static_cast<std::ptrdiff_t>(length));
        editor_->scrollToOffset(static_cast<std::ptrdiff_t>(offset));
    }
    pbMap->update();
}

QRect OrfMapWindow::arrowRect(int index) const
{
    if (index < 0 || index >= static_cast<int>(orfs_.size()))
        return {};
    // Uses the same rectOf as painting, so the rectangle matches the drawn arrow at the picture's
    // present size.
    return picture_->rectOf(orfs_[static_cast<std::size_t>(index)]);
}

void OrfMapWindow::copyBases()
{
    if (current_ < 0)
        return;
    // bases_ and orfs_ come from the same refresh, so the ORF's coordinates fit the bases they are
    // cut from.
    const std::string b =
        helixor::orfBases(bases_.dna(), orfs_[static_cast<std::size_t>(current_)]);
    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(b.data(), static_cast<qsizetype>(b.size())));
}

void OrfMapWindow::copyTranslation()
{
    if (current_ < 0)
        return;
    // The table is read from the controls at copy time. Changing the genetic code runs refresh,
    // which clears current_, so a selected ORF was found with this same table.
    const std::string t = helixor::orfProtein(
        bases_.dna(), orfs_[static_cast<std::size_t>(current_)], *settings().table);
    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())));
}
