#pragma once

#include "analysis/primeranalysis.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class SequenceEditor;

// The "Primer Analysis" window: the figures of the editor's selection, or of the whole body
// when nothing is selected, or of a primer typed into its box. The conditions are editable and
// shown beside the figures that depend on them; hairpin and dimers are drawn as two aligned
// strands. Not modal; it follows the editor's selection and text.
class PrimerAnalysisWindow : public QWidget {
    Q_OBJECT

public:
    PrimerAnalysisWindow(SequenceEditor* editor, QWidget* parent);
    ~PrimerAnalysisWindow() override;

    QLineEdit* edPrimer = nullptr; // a typed primer; empty: the editor's
    QDoubleSpinBox* seMonovalent = nullptr;
    QDoubleSpinBox* seMagnesium = nullptr;
    QDoubleSpinBox* seDntp = nullptr;
    QDoubleSpinBox* seOligo = nullptr;
    QComboBox* cbSaltCorrection = nullptr;
    QLabel* lbSource = nullptr;
    QPlainTextEdit* mlFigures = nullptr;

    helixor::DuplexConditions conditions() const;
    const helixor::PrimerFigures& figures() const { return figures_; }
    // Reads the primer again and shows its figures.
    void refresh();

private:
    void createControls();

    QPointer<SequenceEditor> editor_;
    helixor::PrimerFigures figures_;
    QTimer* refreshTimer_ = nullptr;
};
