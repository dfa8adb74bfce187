#pragma once

#include "analysis/editorbases.h"
#include "analysis/orfs.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class SequenceEditor;
class OrfMapPicture;
class OrfTableModel;

// The "ORF Map" window: the open reading frames of the editor's bases in six frames (three
// forward above a ruler, three reverse below), each an arrow in its frame, the stop codons as
// ticks and the editor's selection marked; the list of ORFs beside it. A click on an arrow or a
// row selects the ORF in the editor. Not modal; it follows the editor's text.
class OrfMapWindow : public QWidget {
    Q_OBJECT

public:
    OrfMapWindow(SequenceEditor* editor, QWidget* parent);
    ~OrfMapWindow() override;

    QSpinBox* seMinLength = nullptr;
    QComboBox* cbStartCodons = nullptr; // ATG, the code's own, any
    QComboBox* cbGeneticCode = nullptr; // the NCBI tables, data = number
    QCheckBox* cbNested = nullptr;
    QCheckBox* cbCircular = nullptr;
    QTableView* lvOrfs = nullptr;
    QPushButton* btCopyBases = nullptr;
    QPushButton* btCopyTranslation = nullptr;
    QLabel* lbSummary = nullptr;
    QWidget* pbMap = nullptr; // the picture of the six frames

    const std::vector<helixor::Orf>& orfs() const { return orfs_; }
    const helixor::EditorBases& bases() const { return bases_; }
    helixor::OrfSettings settings() const;
    // Reads the editor's text again and finds the ORFs for the settings shown.
    void refresh();
    // Selects ORF `index` in the list, the picture and the editor.
    void selectOrf(int index);
    int currentOrf() const { return current_; }
    // Where ORF `index` is drawn in the picture's coordinates (its first part for one that
    // crosses the origin).
    QRect arrowRect(int index) const;
    void copyBases();
    void copyTranslation();

private:
    void createControls();
    void scheduleRefresh();

    QPointer<SequenceEditor> editor_;
    helixor::EditorBases bases_;
    std::vector<helixor::Orf> orfs_;
    std::array<std::vector<std::size_t>, 6> stops_;
    OrfTableModel* model_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    OrfMapPicture* picture_ = nullptr;
    int current_ = -1;
    friend class OrfMapPicture;
};
