#pragma once

#include "analysis/restrictionsearch.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GelView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class RestrictionMapView;
class SequenceEditor;

// The restriction window ("Restriction Sites"): where REBASE's enzymes cut the body of the
// editor's text, as a map and a table with filters, and a digest of the chosen enzymes with a
// virtual gel. It is not modal, follows the editor's edits, and selects a site in the editor
// when an enzyme's row or label is clicked (the next site on the next click).
class RestrictionWindow : public QWidget {
    Q_OBJECT

public:
    explicit RestrictionWindow(SequenceEditor* editor, QWidget* owner = nullptr);
    ~RestrictionWindow() override;

    // Enzymes that cut more often than this are counted up to it and shown as "more than"; their
    // sites are found again when one is clicked.
    static constexpr std::uint64_t countLimit = 1000;

    RestrictionMapView* map = nullptr;
    QCheckBox* chCircular = nullptr;
    QComboBox* cbCuts = nullptr;       // any number, single, double
    QComboBox* cbSiteLength = nullptr; // any, 4, 5, 6, 8 and more
    QCheckBox* chSoldOnly = nullptr;
    QLineEdit* edNames = nullptr;
    QComboBox* cbSets = nullptr;
    QPushButton* btSaveSet = nullptr;
    QPushButton* btDeleteSet = nullptr;
    QTabWidget* tabs = nullptr;
    QTableWidget* tbEnzymes = nullptr;
    QTableWidget* tbFragments = nullptr;
    QComboBox* cbLadder = nullptr;
    GelView* gel = nullptr;
    QPushButton* btCopyTable = nullptr;
    QPushButton* btCopyGel = nullptr;
    QLabel* lStatus = nullptr;

    // Reads the editor again and redraws everything.
    void recompute();
    // Keeps the names in the name box as an enzyme set under `name` in the user's settings.
    void saveSet(const QString& name);
    // The enzyme of a table row clicked, or of a map label: selects its next site.
    void selectNextSite(int enzyme);
    // The digest's fragments as TSV, as Copy Table puts them on the clipboard.
    std::string fragmentsTsv() const;

private:
    void createControls();
    void loadSets();
    void refreshTable();
    void refreshDigest();
    // The names typed in the name box (each picks the enzymes whose names start with it).
    QStringList pickedNames() const;
    bool passes(std::size_t enzyme, const QStringList& picked) const;
    std::vector<std::uint64_t> sitesOf(std::size_t enzyme) const;
    // The cuts of the enzymes selected in the table; `complete` is false when one of them cut
    // too often for its cuts to be kept.
    helixor::analysis::RestrictionResult chosenCuts(QStringList& names, bool& complete) const;

    QPointer<SequenceEditor> editor_;
    std::unique_ptr<helixor::analysis::RestrictionSearch> search_;
    helixor::analysis::RestrictionResult result_;
    std::vector<std::uint8_t> letters_;
    std::size_t headerLength_ = 0;
    std::u16string body_;
    std::string id_;
    std::vector<std::vector<std::size_t>> cutsOf_; // indexes into result_.cuts per enzyme
    std::vector<std::size_t> nextSite_;            // per enzyme, the site the next click selects
    QStringList setNames_;
    QTimer* pending_ = nullptr;
};
