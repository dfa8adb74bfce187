// The main window's open document and its features on screen: the document follows the
// editor's edits and the commands, the editor paints the features, the Features window lists
// them, and a row selected there selects the feature's bases.

#include "app/mainform.h"

#include "analysiswindows/orfmapwindow.h"
#include "analysiswindows/restrictionwindow.h"
#include "annotation/featuresequence.h"
#include "app/documenteditor.h"
#include "controls/featurecolors.h"
#include "document/document.h"
#include "featurewindow/featureswindow.h"
#include "seqio/location.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTimer>

#include <cstdint>

// The main window keeps its annotated document in step with the sequence editor and shows the
// document's features. createDocument must run first: it builds the document over the editor's
// text and links each editor change to it, which restarts a short single-shot timer whose timeout
// runs refreshFeatures. Commands go through runCommand, which brackets them with beginCommand and
// endCommand and then refreshes at once. refreshFeatures turns the document's bands into editor
// decorations and, while the Features window is visible, reloads its list. Selecting a row in that
// window calls selectFeature. Several steps return early on text that is not annotated.
FeaturesWindow* MainForm::featuresWindow() const
{
    return featuresWindow_;
}

void MainForm::createDocument()
{
    // editor_ is the same object as mlSequence, seen as a DocumentEditor, so the change handler
    // can ask whether the edit is an undo.
    editor_ = static_cast<DocumentEditor*>(mlSequence);
    // The document reads text on demand through this callback, which asks for length characters
    // from start; it captures the editor pointer, not this.
    document_ = std::make_unique<helixor::document::Document>(
        [editor = mlSequence](std::int64_t start, std::int64_t length) {
            return editor->textRange(start, length).toStdU16String();
        });
    connect(mlSequence, &SequenceEditor::contentsChanged, this,
            [this](std::ptrdiff_t position, std::ptrdiff_t removed, std::ptrdiff_t inserted) {
                // Plain text has no features, so its edits are not passed on and no refresh is
                // scheduled.
                if (!document_->isAnnotated())
                    return;
                // The edit kind is taken from whether the editor is undoing at the moment the
                // signal fires.
                document_->textChanged(position, removed, inserted,
                                       editor_->undoing()
                                           ? helixor::document::Document::EditKind::Undo
                                           : helixor::document::Document::EditKind::Edit);
                // Each edit restarts the 150 ms single-shot timer, so a burst of typing leads to
                // one refresh after the last change.
                scheduleFeatureRefresh();
            });

    mFeatures = new QAction(QStringLiteral("Features..."), this);
    mFeatures->setObjectName(QStringLiteral("mFeatures"));
    connect(mFeatures, &QAction::triggered, this, &MainForm::mFeaturesClick);
    featureTimer_ = new QTimer(this);
    featureTimer_->setSingleShot(true);
    featureTimer_->setInterval(150);
    connect(featureTimer_, &QTimer::timeout, this, &MainForm::refreshFeatures);
    featuresSeparator_ = new QAction(this);
    featuresSeparator_->setSeparator(true);
}

void MainForm::runCommand(helixor::annotation::SequenceCommand command,
                          void (*run)(helixor::TextEditor&))
{
    // For plain text the command runs with no bracketing, and nothing is refreshed or updated.
    if (!document_->isAnnotated()) {
        run(*mlSequence);
        return;
    }
    // beginCommand receives the whole text as it was before run changes it. endCommand must follow
    // run, before the refresh reads the features.
    document_->beginCommand(command, mlSequence->text());
    run(*mlSequence);
    document_->endCommand();
    // refreshFeatures stops the timer, so a refresh scheduled by the command's own edits does not
    // run a second time.
    refreshFeatures();
    updateFeatureStatus();
    followRecordTopology();
}

void MainForm::followRecordTopology()
{
    // An annotated record says whether it is circular, as it does for helixor-cli restrict
    // and orfs; for other text the windows keep what the user ticked.
    if (!document_->isAnnotated())
        return;
    // Any topology other than Circular unticks both boxes; a window not yet created is skipped.
    const bool circular = document_->topology() == helixor::seqio::Topology::Circular;
    if (restrictionWindow_ != nullptr)
        restrictionWindow_->chCircular->setChecked(circular);
    if (OrfMap != nullptr)
        OrfMap->cbCircular->setChecked(circular);
}

void MainForm::documentChanged()
{
    const bool annotated = document_->isAnnotated();
    // The separator and mFeatures are always added or removed together, so checking mFeatures
    // alone tells whether both are in the menu and keeps them from being added twice.
    const bool listed = mTools->actions().contains(mFeatures);
    if (annotated && !listed) {
        mTools->addAction(featuresSeparator_);
        mTools->addAction(mFeatures);
    } else if (!annotated && listed) {
        mTools->removeAction(featuresSeparator_);
        mTools->removeAction(mFeatures);
    }
    if (!annotated) {
        // refreshFeatures returns early on plain text, so the old bands are cleared here.
        mlSequence->clearDecorations();
        if (featuresWindow_ != nullptr)
            featuresWindow_->hide();
    }
    refreshFeatures();
    updateFeatureStatus();
}

void MainForm::scheduleFeatureRefresh()
{
    // Until the timer runs out the editor moves its bands with the text itself, by the same
    // rule at a band's edges as the features' own; the exact ones then replace them.
    // The status bar follows with textChanged.
    featureTimer_->start();
}

void MainForm::refreshFeatures()
{
    // The timer is stopped first, so a pending timeout does not repeat this work.
    featureTimer_->stop();
    const helixor::document::Document& doc = *document_;
    if (!doc.isAnnotated())
        return;
    std::vector<EditorDecoration> bands;
    // This is only a first size: a feature with several bands pushes more entries, and the vector
    // grows.
    bands.reserve(doc.featureCount());
    // SIZE_MAX matches no feature index, so the first band always looks up a colour. Consecutive
    // bands of one feature reuse it, e.g. three adjacent bands of feature 4 cost one lookup.
    std::size_t colored = SIZE_MAX;
    QColor color;
    doc.forEachBand([&](std::size_t feature, std::int64_t from, std::int64_t to) {
        if (feature != colored) {
            color = featureColor(doc.featureBody(feature).key);
            colored = feature;
        }
        bands.push_back({from, to, color, static_cast<int>(feature)});
    });
    mlSequence->setDecorations(std::move(bands));
    // A hidden window is left stale; mFeaturesClick loads the list again before showing it.
    if (featuresWindow_ != nullptr && featuresWindow_->isVisible())
        featuresWindow_->setFeatures(doc.features(), doc.bases().baseCount());
}

void MainForm::mFeaturesClick()
{
    if (!document_->isAnnotated())
        return;
    if (featuresWindow_ == nullptr) {
        // The window is created on the first click with this as its parent; later clicks only
        // reload, show and raise it.
        featuresWindow_ = new FeaturesWindow(this);
        featuresWindow_->setObjectName(QStringLiteral("FeaturesWindow"));
        connect(featuresWindow_, &FeaturesWindow::featureSelected, this, &MainForm::selectFeature);
        // Each format gets its own callable, so both providers share the remote-part check and the
        // error handling.
        const auto provider = [this](helixor::annotation::FeatureFormat format) {
            return [this, format](int feature) {
                FeaturesWindow::CopyText copy;
                for (const helixor::seqio::LocationPart& part : helixor::seqio::partsOf(
                         document_->location(static_cast<std::size_t>(feature)))) {
                    // A part on a remote entry ends the copy with an error before any text is
                    // built.
                    if (!part.span.remote.empty()) {
                        copy.error = QStringLiteral("The feature has parts on another entry "
                                                    "(%1), whose bases this file does not hold.")
                                         .arg(QString::fromStdString(part.span.remote));
                        return copy;
                    }
                }
                // Translation and write failures become the copy's error text instead of leaving
                // the handler.
                try {
                    copy.text = QString::fromStdString(document_->featureText(
                        mlSequence->text(), static_cast<std::size_t>(feature), format));
                } catch (const helixor::annotation::TranslationError& error) {
                    copy.error = QStringLiteral("The CDS cannot be translated: %1.")
                                     .arg(QString::fromUtf8(error.what()));
                } catch (const helixor::document::UnwritableRecord& error) {
                    copy.error = QString::fromUtf8(error.what());
                }
                return copy;
            };
        };
        featuresWindow_->setSequenceProvider(provider(helixor::annotation::FeatureFormat::Fasta));
        featuresWindow_->setTranslationProvider(
            provider(helixor::annotation::FeatureFormat::Protein));
        // Beside the main window, where there is room on its right.
        featuresWindow_->move(frameGeometry().topRight() + QPoint(8, 0));
    }
    featuresWindow_->setFeatures(document_->features(), document_->bases().baseCount());
    featuresWindow_->show();
    featuresWindow_->raise();
    featuresWindow_->activateWindow();
}

void MainForm::selectFeature(int feature)
{
    // Rows coming from the window are checked against the current count, so a negative or
    // out-of-range index does nothing.
    if (feature < 0 || static_cast<std::size_t>(feature) >= document_->featureCount())
        return;
    const auto [start, end] = document_->featureSpan(static_cast<std::size_t>(feature));
    mlSequence->setSelStart(start);
    // The length is end minus start, so a span from 100 to 250 selects 150 characters starting at
    // 100.
    mlSequence->setSelLength(end - start);
    // The selection's start in view, also for a feature longer than the screen.
    mlSequence->scrollToOffset(start);
}
