#pragma once

#include "textmodel/editmodel.h"
#include "textmodel/textstore.h"

#include <QString>

#include <cstdint>
#include <functional>

class QAccessibleEvent;
class QWidget;

// What a screen reader learns of SequenceEditor: the accessible interface (an editable
// multi-line text with its caret and selection, installed once as a factory) and the change
// events. An event carries the changed part only and only while it is short; a longer change
// is announced without its text, so an edit of a genome costs no copy of it.
class EditorAccessibility {
public:
    // Longest stretch, in units, that a change event carries.
    static constexpr std::int64_t maxEventText = 4096;

    // Where the events go; the default is Qt's accessibility bridge, while one is active.
    using Sink = std::function<void(QAccessibleEvent*)>;

    explicit EditorAccessibility(QWidget* editor, Sink sink = {});

    // Around an edit of the store (the whole text for a replacement of it).
    void beforeEdit(const helixor::TextStore& store, std::int64_t pos, std::int64_t removed);
    void afterEdit(const helixor::TextStore& store, const helixor::EditResult& edit,
                   bool wholeText);
    void caretMoved(std::int64_t anchor, std::int64_t caret);

private:
    bool active() const;
    void send(QAccessibleEvent* e) const;

    QWidget* editor_;
    Sink sink_;
    QString removed_;
    bool removedKept_ = false;
};
