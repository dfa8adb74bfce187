#pragma once

#include "seqio/sequencefile.h"

#include <QDialog>

#include <vector>

class QTreeView;

// Lists the records of a file (identifier, description, length) to pick the one to open. The
// first is selected; Enter, a double click or OK takes the selected one.
class RecordPicker : public QDialog {
    Q_OBJECT

public:
    RecordPicker(const QString& fileName, const std::vector<helixor::seqio::FileRecord>& records,
                 QWidget* parent = nullptr);

    // The index of the selected record.
    std::size_t selectedRecord() const;
    QTreeView* list() const { return list_; }

private:
    QTreeView* list_ = nullptr;
};
