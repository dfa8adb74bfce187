#include "translate/translateform.h"

#include "controls/editorfont.h"
#include "controls/finddialog.h"
#include "controls/framesize.h"
#include "controls/messagebox.h"
#include "controls/sequenceeditor.h"
#include "sequence/filters.h"
#include "translate/laidouttext.h"
#include "translate/layout.h"
#include "translate/viewsearch.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>

#include <memory>

namespace {

constexpr int kDisplayAminoAcidsOnly = 3;

// The memo's margins to the window's edges; it follows the window when it is resized.
constexpr int kMemoLeft = 8;
constexpr int kMemoTop = 112;
constexpr int kMemoRightMargin = 6;
constexpr int kMemoBottomMargin = 8;

// The smallest size of the whole window, borders and title bar included, as the main window's.
constexpr QSize kMinimumFrameSize(548, 250);

// A check box that takes a click anywhere in its rectangle. Qt's own takes it only on the box
// and the caption's text, which leaves the right end of a box sized wider than its caption
// dead to the mouse.
class WholeAreaCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A font by family and pixel size: the first of `families` that is installed, or else the last,
// which the system's font configuration resolves (Arial is Liberation Sans on most Linux
// systems, close to MS Sans Serif in width). Listing them all as QFont families would not do:
// a missing first family is replaced by the system's default face before the others are tried.
QFont fontByName(const QStringList& families, int pixelSize, QFont::StyleHint hint)
{
    QString family = families.back();
    for (const QString& candidate : families) {
        if (QFontDatabase::hasFamily(candidate)) {
            family = candidate;
            break;
        }
    }
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleHint(hint);
    return font;
}

} // namespace

TranslateForm::TranslateForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTranslate"));
    setWindowTitle(QStringLiteral("Translation"));
    // The owner's icon (the main window's), handed down rather than looked up here.
    if (owner != nullptr)
        setWindowIcon(owner->windowIcon());
    setFont(fontByName({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                        QStringLiteral("Arial")},
                       11, QFont::SansSerif));
    resize(628, 556);
    setMinimumFrameSize(this, kMinimumFrameSize);
    createControls();
}

TranslateForm::~TranslateForm()
{
    // The memo's laid-out view reads DNA where it lies: the memo goes first.
    delete mlTranslate;
}

QGroupBox* TranslateForm::createRadioGroup(const QString& name, const QString& caption,
                                           const QStringList& items, QButtonGroup*& buttons)
{
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(name);
    QFont bold = font();
    bold.setBold(true);
    box->setFont(bold);

    buttons = new QButtonGroup(box);
    buttons->setExclusive(true);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    // Two columns, filled column by column: the first half of the items on the left.
    const int perColumn = static_cast<int>((items.size() + 1) / 2);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        radio->setObjectName(box->objectName() + QString::number(i));
        buttons->addButton(radio, i);
        grid->addWidget(radio, i % perColumn, i / perColumn);
    }
    buttons->button(0)->setChecked(true);
    // Only a change of the selection rebuilds the text: clicking the selected item again
    // toggles nothing, and of the two toggles of a change only the newly checked one counts.
    connect(buttons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            FormShow();
    });
    return box;
}

void TranslateForm::createControls()
{
    rgDisplay =
        createRadioGroup(QStringLiteral("rgDisplay"), QStringLiteral("Display"),
                         {QStringLiteral("Single Strand"), QStringLiteral("Double Strand"),
                          QStringLiteral("Translation"), QStringLiteral("AA sequence only")},
                         rgDisplayItems);
    rgDisplay->setGeometry(40, 8, 289, 65);

    rgReadFrame = createRadioGroup(
        QStringLiteral("rgReadFrame"), QStringLiteral("Reading Frame"),
        {QStringLiteral("All"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
        rgReadFrameItems);
    rgReadFrame->setGeometry(360, 8, 137, 65);

    auto button = [this](const QString& name, const QString& caption, QRect geometry) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(geometry);
        return b;
    };
    btFindDNA = button(QStringLiteral("btFindDNA"), QStringLiteral("Find DNA"), {40, 80, 65, 25});
    btFindProtein =
        button(QStringLiteral("btFindProtein"), QStringLiteral("Find Protein"), {116, 80, 64, 25});
    btUpdate = button(QStringLiteral("btUpdate"), QStringLiteral("Update"), {189, 80, 65, 25});
    btUpdate->setEnabled(false); // has no action
    btClose = button(QStringLiteral("btClose"), QStringLiteral("Close"), {264, 80, 65, 25});
    btClose->setDefault(true);

    cbReadOnly = new WholeAreaCheckBox(QStringLiteral("Read only"), this);
    cbReadOnly->setObjectName(QStringLiteral("cbReadOnly"));
    cbReadOnly->setGeometry(368, 85, 81, 17);
    cbReadOnly->setChecked(true);

    mlTranslate = new SequenceEditor(this);
    mlTranslate->setObjectName(QStringLiteral("mlTranslate"));
    mlTranslate->setFont(sequenceFont());
    mlTranslate->setShortcutMode(SequenceEditor::ShortcutMode::Standalone);
    mlTranslate->setEnterInsertsLineBreak(false); // Enter presses Close
    mlTranslate->setReadOnly(true);
    mlTranslate->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mlTranslate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mlTranslate->setGeometry(kMemoLeft, kMemoTop, width() - kMemoLeft - kMemoRightMargin,
                             height() - kMemoTop - kMemoBottomMargin);

    FindDialogDNA = new FindDialog(this);
    FindDialogDNA->setObjectName(QStringLiteral("FindDialogDNA"));
    FindDialogProtein = new FindDialog(this);
    FindDialogProtein->setObjectName(QStringLiteral("FindDialogProtein"));
    for (FindDialog* dialog : {FindDialogDNA, FindDialogProtein}) {
        connect(dialog, &FindDialog::showing, this, [this, dialog] { FindDialogDNAShow(dialog); });
        connect(dialog, &FindDialog::find, this, [this, dialog] { FindDialogDNAFind(dialog); });
    }

    connect(btFindDNA, &QPushButton::clicked, this, &TranslateForm::btFindDNAClick);
    connect(btFindProtein, &QPushButton::clicked, this, &TranslateForm::btFindProteinClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    // toggled, not clicked: FormShow's re-check must reach the memo as a user's click does.
    connect(cbReadOnly, &QCheckBox::toggled, this, &TranslateForm::cbReadOnlyClick);

    setTabOrder(mlTranslate, rgDisplay);
    setTabOrder(rgDisplay, rgReadFrame);
    setTabOrder(rgReadFrame, btFindDNA);
    setTabOrder(btFindDNA, btFindProtein);
    setTabOrder(btFindProtein, btUpdate);
    setTabOrder(btUpdate, btClose);
    setTabOrder(btClose, cbReadOnly);
    mlTranslate->setFocus();
}

int TranslateForm::displayIndex() const
{
    return rgDisplayItems->checkedId();
}

int TranslateForm::readFrameIndex() const
{
    return rgReadFrameItems->checkedId();
}

QPoint TranslateForm::findDialogPoint() const
{
    return mlTranslate->mapToGlobal(QPoint(mlTranslate->width(), 0));
}

void TranslateForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system knows the frame once the window is on screen.
    setMinimumFrameSize(this, kMinimumFrameSize);
    // Restoring a minimised window is not a new show.
    if (!event->spontaneous())
        FormShow();
}

void TranslateForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    mlTranslate->setGeometry(kMemoLeft, kMemoTop, width() - kMemoLeft - kMemoRightMargin,
                             height() - kMemoTop - kMemoBottomMargin);
}

void TranslateForm::FormShow()
{
    const int d = displayIndex();
    const int f = readFrameIndex();
    const bool aminoAcidsOnly = d == kDisplayAminoAcidsOnly;

    btFindDNA->setEnabled(!aminoAcidsOnly);
    btFindProtein->setEnabled(aminoAcidsOnly);
    rgReadFrame->setEnabled(d > 1);
    cbReadOnly->setEnabled(aminoAcidsOnly);
    // Only the amino-acid view may be edited; leaving it makes the memo read-only again.
    if (!aminoAcidsOnly)
        cbReadOnly->setChecked(true);
    mlTranslate->setReadOnly(cbReadOnly->isChecked());

    if (DNA.empty() && !OrigDNA.empty()) {
        // The body handed over serves only to make DNA, so it is cleaned where it lies: a
        // genome then costs no second buffer of its size, nor the fresh memory one would take.
        DNA = std::move(OrigDNA);
        OrigDNA = std::u16string();
        DNA.resize(helixor::cleanDnaInPlace(DNA.data(), DNA.size()));
    }

    if (aminoAcidsOnly) {
        mlTranslate->setText(helixor::aminoAcidViewText(DNA, f));
    } else {
        mlTranslate->setSelStart(0);
        // The laid-out views of a genome run to hundreds of megabytes: the memo reads them
        // from the sequence as it shows them, and reads DNA where it lies (a view made again
        // at every rebuild, so that it always lays out DNA as it is), not a copy of it.
        laidOutDNA_ = std::shared_ptr<const std::u16string>(std::shared_ptr<const void>(), &DNA);
        mlTranslate->setTextSource(std::make_shared<const helixor::LaidOutText>(
            laidOutDNA_, static_cast<helixor::DisplayView>(d), f));
    }
}

void TranslateForm::cbReadOnlyClick()
{
    mlTranslate->setReadOnly(cbReadOnly->isChecked());
}

void TranslateForm::openFindDialog(FindDialog* dialog, FindDialog* other, bool findDNA)
{
    FindDNA = findDNA;
    Search.reset();
    if (other->isOpen())
        other->requestClose();
    dialog->setPosition(findDialogPoint());
    dialog->execute();
}

void TranslateForm::btFindDNAClick()
{
    openFindDialog(FindDialogDNA, FindDialogProtein, true);
}

void TranslateForm::btFindProteinClick()
{
    openFindDialog(FindDialogProtein, FindDialogDNA, false);
}

void TranslateForm::FindDialogDNAShow(FindDialog* dialog)
{
    dialog->setWindowTitle(FindDNA ? QStringLiteral("Find DNA") : QStringLiteral("Find Protein"));
}

void TranslateForm::FindDialogDNAFind(FindDialog* dialog)
{
    helixor::viewSearchCommonStart(Search, mlTranslate->selStart());
    const std::u16string pattern = dialog->findText().toStdU16String();

    helixor::FindHit hit;
    const int d = displayIndex();
    if (d == kDisplayAminoAcidsOnly) {
        // The memo's own text, edits included.
        hit = helixor::findInAminoAcidView(Search, mlTranslate->text(), pattern);
    } else if (FindDNA) {
        hit = helixor::findInLaidOutView(Search, DNA, static_cast<helixor::DisplayView>(d),
                                         readFrameIndex(), pattern);
    } else {
        return; // a protein dialog left open over a laid-out view has nothing to search
    }

    if (!hit.found) {
        showMessage(QStringLiteral("Find Error"), QStringLiteral("Searchstring not found."));
        return;
    }
    mlTranslate->takeFocus();
    mlTranslate->setSelStart(hit.start);
    mlTranslate->setSelLength(hit.length);
}
