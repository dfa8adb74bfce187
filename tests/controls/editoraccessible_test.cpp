/*
 * Tests EditorAccessibility, which turns edits of an EditModel into accessibility events passed to
 * a callback. The model calls beforeEdit before each change, so the text about to be removed can
 * be read from the store. afterEdit then receives the EditResult and a flag for whole-text
 * replacement, and emits events. Short changes carry their text; anything past maxEventText
 * produces a single ValueChanged with no text.
 */
#include "controls/editoraccessible.h"

#include "textmodel/editmodel.h"

#include <QAccessible>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

class EditorAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void changeEventsCarryOnlyShortChanges();
};

namespace {

// A text field stays empty when the event type carries no such text.
struct Seen {
    QAccessible::Event type;
    QString removed;
    QString inserted;
};

} // namespace

// Short edits reach the reader with the changed part only; long ones, and the whole text,
// without any text, so that no edit of a genome copies it.
void EditorAccessibleTest::changeEventsCarryOnlyShortChanges()
{
    QWidget widget;
    std::vector<Seen> seen;
    // The callback stands in for the platform sink. It records each event's type and, by casting
    // on that type, the removed and inserted text.
    EditorAccessibility access(&widget, [&](QAccessibleEvent* e) {
        switch (e->type()) {
        case QAccessible::TextInserted:
            seen.push_back(
                {e->type(), {}, static_cast<QAccessibleTextInsertEvent*>(e)->textInserted()});
            break;
        case QAccessible::TextRemoved:
            seen.push_back(
                {e->type(), static_cast<QAccessibleTextRemoveEvent*>(e)->textRemoved(), {}});
            break;
        case QAccessible::TextUpdated: {
            auto* u = static_cast<QAccessibleTextUpdateEvent*>(e);
            seen.push_back({e->type(), u->textRemoved(), u->textInserted()});
            break;
        }
        default:
            seen.push_back({e->type(), {}, {}});
            break;
        }
    });
    helixor::EditModel model;
    // Hooking beforeEdit into the model makes every edit report its position and removed length
    // before the store changes, when the removed letters are still there to read.
    model.setBeforeEdit([&](std::int64_t pos, std::int64_t removed) {
        access.beforeEdit(model.store(), pos, removed);
    });
    // Clears the record, performs the edit, and hands its result to afterEdit, so each call
    // returns only that edit's events.
    const auto run = [&](const std::function<helixor::EditResult()>& edit, bool whole) {
        seen.clear();
        access.afterEdit(model.store(), edit(), whole);
        return seen;
    };
    // longPaste is one unit over maxEventText, the smallest paste that counts as long; big is far
    // past it.
    const std::u16string big(3'000'000, u'A');
    const std::u16string longPaste(EditorAccessibility::maxEventText + 1, u'C');

    // Replacing the whole text with a short one yields one TextUpdated event that carries the new
    // text.
    std::vector<Seen> s = run([&] { return model.setText(u"ACGT"); }, true);
    QCOMPARE(s.size(), std::size_t{1});
    QCOMPARE(s[0].type, QAccessible::TextUpdated);
    QCOMPARE(s[0].inserted, QStringLiteral("ACGT"));

    // Selecting 1..3 of "ACGT" covers "CG"; typing replaces it, giving a removal event and then an
    // insertion event.
    model.setSelection(1, 3);
    s = run([&] { return model.type(u"x"); }, false);
    QCOMPARE(s.size(), std::size_t{2});
    QCOMPARE(s[0].type, QAccessible::TextRemoved);
    QCOMPARE(s[0].removed, QStringLiteral("CG"));
    QCOMPARE(s[1].type, QAccessible::TextInserted);
    QCOMPARE(s[1].inserted, QStringLiteral("x"));

    // Each edit inserts or removes more than maxEventText units. The paste adds maxEventText + 1;
    // setText loads three million units; typing over the full selection removes them; undo puts
    // them back.
    const std::function<helixor::EditResult()> longEdits[] = {
        [&] { return model.paste(longPaste); },
        [&] { return model.setText(big); },
        [&] {
            model.setSelection(0, model.size());
            return model.type(u"T");
        },
        [&] { return model.undo(); },
    };
    for (const auto& edit : longEdits) {
        s = run(edit, false);
        QCOMPARE(s.size(), std::size_t{1});
        // A long edit reaches the reader only as a change of value, with neither text field
        // filled.
        QCOMPARE(s[0].type, QAccessible::ValueChanged);
    }
}

QTEST_MAIN(EditorAccessibleTest)
#include "editoraccessible_test.moc"
