/*
 * Gives each caption of a menu its own access key, and writes the results back into the texts of a
 * menu's or menu bar's actions. assignAccessKeys works on plain captions in two passes: kept marks
 * first, then new ones. applyTo cuts each action's text at a tab, passes only the parts before the
 * tab to assignAccessKeys, and joins the tails back on. Separators stand in the caption list as
 * "-", so indexes in the result line up with the action list.
 */
#include "controls/accesskeys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace {

bool isSeparator(const QString& caption)
{
    return caption.isEmpty() || caption == QLatin1String("-");
}

// Index of the character marked with a single &, or -1.
qsizetype markedIndex(const QString& caption)
{
    // Stops one short of the end, so a trailing & marks nothing. "Save&" gives -1, and "A&&B&c"
    // skips the pair and gives 5.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i; // literal ampersand
            continue;
        }
        return i + 1;
    }
    return -1;
}

QString keyOf(QChar c)
{
    return QString(c).toUpper();
}

void applyTo(const QList<QAction*>& actions)
{
    QStringList captions;
    std::vector<QString> tails;
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            captions << QStringLiteral("-");
            tails.emplace_back();
            continue;
        }
        // A caption may carry its shortcut text after a tab; only the part before counts.
        const QString text = a->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        captions << (tab < 0 ? text : text.left(tab));
        tails.push_back(tab < 0 ? QString() : text.mid(tab));
    }
    const QStringList result = assignAccessKeys(captions);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        if (a->isSeparator())
            continue;
        const QString text = result[i] + tails[static_cast<std::size_t>(i)];
        if (a->text() != text)
            a->setText(text);
    }
}

} // namespace

QStringList assignAccessKeys(const QStringList& captions)
{
    QStringList out = captions;
    QStringList used;
    std::vector<bool> hasKey(static_cast<std::size_t>(captions.size()), false);

    for (qsizetype i = 0; i < out.size(); ++i) {
        if (isSeparator(out[i]))
            continue;
        const qsizetype m = markedIndex(out[i]);
        if (m < 0)
            continue;
        const QString key = keyOf(out[i][m]);
        if (used.contains(key)) {
            // m - 1 is the & itself, so a clash drops only the mark and the letter stays as plain
            // text.
            out[i].remove(m - 1, 1);
        } else {
            used << key;
            hasKey[static_cast<std::size_t>(i)] = true;
        }
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (isSeparator(out[i]) || hasKey[static_cast<std::size_t>(i)])
            continue;
        QString& c = out[i];
        for (qsizetype j = 0; j < c.size(); ++j) {
            if (c[j] == QLatin1Char('&')) {
                ++j; // skip the literal ampersand's second half
                continue;
            }
            if (!c[j].isLetterOrNumber())
                continue;
            const QString key = keyOf(c[j]);
            if (used.contains(key))
                continue;
            used << key;
            // The & goes right before the chosen character: "Open" with O already taken becomes
            // "O&pen".
            c.insert(j, QLatin1Char('&'));
            break;
        }
    }
    return out;
}

void applyAccessKeys(QMenu* menu)
{
    if (menu)
        applyTo(menu->actions());
}

void applyAccessKeys(QMenuBar* bar)
{
    if (bar)
        applyTo(bar->actions());
}
