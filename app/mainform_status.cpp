// The main window's status bar: where the caret is, what is selected and its GC content, and
// for an annotated record its topology and the innermost feature under the caret.

#include "app/mainform.h"

#include "annotation/featuresequence.h"
#include "controls/sequenceeditor.h"
#include "document/document.h"
#include "sequence/bodystats.h"
#include "textmodel/textstore.h"

#include <QLabel>
#include <QLocale>
#include <QStatusBar>

#include <algorithm>

// An empty decimal point falls back to '.', and of a longer one only the first UTF-16 code unit is
// kept, because the status texts take a single char16_t.
char16_t MainForm::systemDecimalSeparator()
{
    // Read anew for every report, so that a change of the regional settings applies at once.
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? u'.' : static_cast<char16_t>(point.at(0).unicode());
}

void MainForm::createStatusBar()
{
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(statusBarHeight);
    // Each field is parented to the status bar and added in call order, so the five labels run
    // left to right in the order made below.
    const auto makeField = [this](const char* name) {
        auto* label = new QLabel(StatusBar);
        label->setObjectName(QLatin1String(name));
        label->setContentsMargins(4, 0, 16, 0);
        StatusBar->addWidget(label);
        return label;
    };
    lBasePosition = makeField("lBasePosition");
    lSelectedBases = makeField("lSelectedBases");
    lGC = makeField("lGC");
    lTopology = makeField("lTopology");
    lFeature = makeField("lFeature");
    // The topology and feature fields stay hidden until updateFeatureStatus finds an annotated
    // record.
    lTopology->hide();
    lFeature->hide();

    // The counts follow the editor's edits; a caret move or a selection only reads them.
    bodyStats_ = std::make_unique<helixor::BodyStats>(
        [editor = mlSequence](std::ptrdiff_t start, std::ptrdiff_t length) {
            const helixor::TextStore& store = editor->textStore();
            // The requested range is clamped to the store and a negative length counts as 0; with
            // a 100-base text, start 90 and length 20 give a = 90, b = 100 and a read of 10 bases.
            const std::int64_t a = std::clamp<std::int64_t>(start, 0, store.size());
            const std::int64_t b =
                std::clamp<std::int64_t>(a + std::max<std::ptrdiff_t>(0, length), a, store.size());
            return store.substr(a, b - a);
        });
    connect(mlSequence, &SequenceEditor::contentsChanged, this,
            [this](std::ptrdiff_t position, std::ptrdiff_t removed, std::ptrdiff_t inserted) {
                // Passes on where each edit happened and how much it removed and inserted.
                bodyStats_->contentsChanged(position, removed, inserted);
            });
    connect(mlSequence, &SequenceEditor::selectionChanged, this, &MainForm::updateStatusBar);
    connect(mlSequence, &SequenceEditor::textChanged, this, [this] {
        // Only a document with a file is marked modified; an untitled text just gets its status
        // refreshed.
        if (document_->hasFile()) {
            document_->setModified(true);
            setWindowModified(true);
        }
        updateStatusBar();
    });
    // The text already in the editor is fed in as one insertion at 0, since no contentsChanged has
    // reported it, so the counts start from it and not from an empty text.
    bodyStats_->contentsChanged(0, 0, mlSequence->textLength());
    updateStatusBar();
}

void MainForm::updateStatusBar()
{
    // Figures for the selection from its start and length; with no selection the length is
    // presumably 0 and the caret position is what is reported.
    const helixor::BodyFigures figures =
        bodyStats_->figures(mlSequence->selStart(), mlSequence->selLength());
    const helixor::StatusTexts texts = helixor::statusTexts(figures, systemDecimalSeparator());
    lBasePosition->setText(QString::fromStdU16String(texts.position));
    lSelectedBases->setText(QString::fromStdU16String(texts.selection));
    lGC->setText(QString::fromStdU16String(texts.gc));
    updateFeatureStatus();
}

void MainForm::updateFeatureStatus()
{
    const helixor::document::Document& doc = *document_;
    lTopology->setVisible(doc.isAnnotated());
    lFeature->setVisible(doc.isAnnotated());
    if (!doc.isAnnotated())
        return;
    lTopology->setText(doc.topology() == helixor::seqio::Topology::Circular
                           ? QStringLiteral("circular")
                           : QStringLiteral("linear"));
    // Looks up the feature at the selection start; when there is none the label is emptied but
    // stays visible.
    const std::optional<std::size_t> at = doc.featureAt(mlSequence->selStart());
    if (!at) {
        lFeature->clear();
        return;
    }
    const helixor::seqio::Feature& feature = doc.featureBody(*at);
    const std::string_view name = helixor::annotation::featureName(feature);
    QString text = QString::fromStdString(feature.key);
    // The name is appended only when it differs from the key: key "gene" with name "lacZ" shows
    // "gene lacZ", and a feature whose name is its key shows just the key.
    if (name != feature.key)
        text +=
            QLatin1Char(' ') + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    lFeature->setText(text);
}
