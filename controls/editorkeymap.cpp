/*
 * Maps Qt key presses to editor actions through two tables of single-chord key sequences. find
 * looks in the clipboard table first, and only when asked, matching all four chord modifiers
 * exactly. It then looks in the editing table, where only Ctrl and Shift count, so Alt+Left still
 * finds CharLeft. Both tables live in function-local statics, so a returned binding pointer stays
 * valid after the call. isEditingKey, typedText and matchesAny read the event directly, apart from
 * the tables.
 */
#include "controls/editorkeymap.h"

#include <QKeyEvent>

#include <vector>

namespace {

struct Entry {
    QKeySequence keys;
    EditorKeyBinding binding;
};

// Modifiers outside this mask, such as the keypad modifier, are dropped before an exact match.
constexpr Qt::KeyboardModifiers chordModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

QKeySequence chord(Qt::KeyboardModifiers m, Qt::Key k)
{
    return QKeySequence(QKeyCombination(m, k));
}

// Each key with and without Shift; `plain` and `ctrl` are its actions without and with Ctrl.
std::vector<Entry> editingEntries()
{
    std::vector<Entry> out;
    // Each key gets four entries: plain, Ctrl, Shift and Ctrl+Shift, with extend set from Shift
    // alone; Ctrl+Shift+Left, for instance, gives {WordLeft, true}.
    const auto add = [&](Qt::Key k, EditorKey plain, EditorKey ctrl) {
        for (const bool shift : {false, true}) {
            const Qt::KeyboardModifiers s = shift ? Qt::ShiftModifier : Qt::NoModifier;
            out.push_back({chord(s, k), {plain, shift}});
            out.push_back({chord(s | Qt::ControlModifier, k), {ctrl, shift}});
        }
    };
    add(Qt::Key_Left, EditorKey::CharLeft, EditorKey::WordLeft);
    add(Qt::Key_Right, EditorKey::CharRight, EditorKey::WordRight);
    add(Qt::Key_Up, EditorKey::RowUp, EditorKey::RowUp);
    add(Qt::Key_Down, EditorKey::RowDown, EditorKey::RowDown);
    add(Qt::Key_PageUp, EditorKey::PageUp, EditorKey::PageUp);
    add(Qt::Key_PageDown, EditorKey::PageDown, EditorKey::PageDown);
    add(Qt::Key_Home, EditorKey::RowStart, EditorKey::TextStart);
    add(Qt::Key_End, EditorKey::RowEnd, EditorKey::TextEnd);
    add(Qt::Key_Backspace, EditorKey::DeleteBack, EditorKey::DeleteWordBack);
    // Ctrl+Return and Ctrl+Enter are passed on rather than breaking the line.
    add(Qt::Key_Return, EditorKey::LineBreak, EditorKey::PassOn);
    add(Qt::Key_Enter, EditorKey::LineBreak, EditorKey::PassOn);
    add(Qt::Key_Tab, EditorKey::PassOn, EditorKey::PassOn);
    add(Qt::Key_Backtab, EditorKey::PassOn, EditorKey::PassOn);
    add(Qt::Key_Escape, EditorKey::PassOn, EditorKey::PassOn);
    // Shift+Delete deletes nothing (it is Cut elsewhere, which this editor leaves alone).
    out.push_back({chord(Qt::NoModifier, Qt::Key_Delete), {EditorKey::DeleteForward, false}});
    out.push_back(
        {chord(Qt::ControlModifier, Qt::Key_Delete), {EditorKey::DeleteWordForward, false}});
    out.push_back({chord(Qt::ShiftModifier, Qt::Key_Delete), {EditorKey::Swallow, false}});
    out.push_back({chord(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Delete),
                   {EditorKey::Swallow, false}});
    return out;
}

// Matched with exact modifiers, so Ctrl+Shift+C is not Copy.
const std::vector<Entry>& clipboardEntries()
{
    static const std::vector<Entry> entries = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), {EditorKey::Copy, false}},
        {QKeySequence(Qt::CTRL | Qt::Key_X), {EditorKey::Cut, false}},
        {QKeySequence(Qt::CTRL | Qt::Key_V), {EditorKey::Paste, false}},
        {QKeySequence(Qt::CTRL | Qt::Key_A), {EditorKey::SelectAll, false}},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), {EditorKey::Undo, false}},
    };
    return entries;
}

// Reduces the event to a single chord with only the modifiers in mask, for comparison against the
// table entries.
QKeySequence pressed(const QKeyEvent* e, Qt::KeyboardModifiers mask)
{
    return chord(e->modifiers() & mask, Qt::Key(e->key()));
}

} // namespace

namespace editorkeys {

const EditorKeyBinding* find(const QKeyEvent* e, bool clipboardKeys)
{
    if (clipboardKeys) {
        const QKeySequence exact = pressed(e, chordModifiers);
        for (const Entry& entry : clipboardEntries())
            if (entry.keys == exact)
                return &entry.binding;
    }
    // Built on first use and kept, so the address of each binding stays fixed.
    static const std::vector<Entry> entries = editingEntries();
    // Alt and Meta are masked off here: Alt+Home gives RowStart just as Home does.
    const QKeySequence ctrlShift = pressed(e, Qt::ControlModifier | Qt::ShiftModifier);
    for (const Entry& entry : entries)
        if (entry.keys == ctrlShift)
            return &entry.binding;
    return nullptr;
}

// Looks at the key code only, so Delete is claimed even with Alt or Meta held.
bool isEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

QString typedText(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    // Ctrl alone never types, nor Alt alone (Alt+letter is a menu's access key); Ctrl+Alt is
    // AltGr on some platforms and may.
    if (bool(m & Qt::ControlModifier) != bool(m & Qt::AltModifier))
        return {};
    // A press with Meta types nothing.
    if (m & Qt::MetaModifier)
        return {};
    const QString t = e->text();
    if (t.isEmpty())
        return {};
    // A single C0 control or DEL anywhere in the text rejects the whole press, so keys whose text
    // is a control code never insert it.
    for (QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    return t;
}

bool matchesAny(const QKeyEvent* e, const QList<QKeySequence>& sequences)
{
    if (sequences.isEmpty())
        return false;
    // Every modifier in chordModifiers has to agree for a match.
    const QKeySequence exact = pressed(e, chordModifiers);
    for (const QKeySequence& s : sequences)
        if (s == exact)
            return true;
    return false;
}

} // namespace editorkeys
