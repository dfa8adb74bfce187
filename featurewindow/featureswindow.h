#pragma once

#include "seqio/feature.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

class FeatureTableModel;
class QComboBox;
class QContextMenuEvent;
class QLabel;
class QTableView;

// The "Features" window: a list of the record's features (key, name, location, length,
// strand), sortable by any column and filtered by key, beside the main window and not modal.
// It holds no sequence: the owner hands in the features, hears which one the user selects,
// and answers the context menu's copies through providers.
class FeaturesWindow : public QWidget {
    Q_OBJECT

public:
    // What a provider gives for a copy: the text, or a message for the user in `error`.
    struct CopyText {
        QString text;
        QString error;
    };
    using TextProvider = std::function<CopyText(int feature)>;

    explicit FeaturesWindow(QWidget* parent = nullptr);
    ~FeaturesWindow() override;

    // Fills the list afresh (after an open or an edit); the key filter, the sort order and the
    // selected feature stay where they can.
    void setFeatures(const std::vector<helixor::seqio::Feature>& features,
                     std::size_t sequenceLength);

    // "Copy Sequence" for every feature; "Copy Translation" for a CDS. Without a provider the
    // entry is disabled.
    void setSequenceProvider(TextProvider provider);
    void setTranslationProvider(TextProvider provider);

    // The selected feature (its index in the features), or -1.
    int currentFeature() const;
    // Selects the feature's row and scrolls to it (clearing a key filter that hides it);
    // -1 clears the selection. Does not emit featureSelected.
    void setCurrentFeature(int feature);

    FeatureTableModel* model() const { return model_; }
    QTableView* tbFeatures = nullptr;
    QComboBox* cbKeys = nullptr; // "All keys", then one entry per key; its data is the key
    QLabel* lbCount = nullptr;

    // The context menu's actions, for the row of `feature`.
    void copySequence(int feature);
    void copyTranslation(int feature);

signals:
    // The user selected the row of `feature` (its index in the features), or pressed Enter or
    // double-clicked on it.
    void featureSelected(int feature);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void fillKeys();
    void keyChosen();
    void showCount();
    void showContextMenu(const QPoint& pos);
    void copyFrom(const TextProvider& provider, int feature);

    FeatureTableModel* model_ = nullptr;
    TextProvider sequenceProvider_;
    TextProvider translationProvider_;
    bool settingCurrent_ = false;
};
