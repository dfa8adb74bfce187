#pragma once

#include "seqio/recordindex.h"

#include <QDialog>

class QLineEdit;
class QTreeView;

// Lists the records of a file from its record index (identifier, description, length), rows
// made only as they are shown, so a file of millions of records lists them at once. A search
// field finds the next record whose identifier holds the text typed there (Enter there goes
// on to the next, and does not open it). The first record is selected; a double click or Open takes
// the selected one.
class RecordPicker : public QDialog {
    Q_OBJECT

public:
    RecordPicker(const QString& fileName, const helixor::seqio::RecordIndex& index,
                 QWidget* parent = nullptr);

    // The index of the selected record.
    std::size_t selectedRecord() const;
    QTreeView* list() const { return list_; }
    QLineEdit* search() const { return search_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void findNext(bool fromCurrent);

    const helixor::seqio::RecordIndex& index_;
    QTreeView* list_ = nullptr;
    QLineEdit* search_ = nullptr;
};
