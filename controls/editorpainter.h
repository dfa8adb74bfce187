#pragma once

#include "controls/editordecorations.h"
#include "textmodel/textstore.h"
#include "textmodel/wraplayout.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class QPainter;

// Margins of the text inside the editor's viewport, in pixels.
inline constexpr int editorLeftMargin = 2;
inline constexpr int editorRightMargin = 2;
inline constexpr int editorTopMargin = 1;

// The font's measures the layout and the painter share.
struct EditorMetrics {
    double charWidth = 8;
    int lineHeight = 16;
    int ascent = 12;
};

// The units [from, to) of the store as a QString.
QString storeText(const helixor::TextStore& store, std::int64_t from, std::int64_t to);

// Draws the rows on screen. A row goes out as one drawText of its run (the selection as up to
// three runs); only units that are not plain printable ASCII are drawn one by one, control
// units and lone surrogates as U+FFFD.
class EditorPainter {
public:
    // What one paint shows.
    struct Frame {
        helixor::RowPos top;
        int height = 0; // of the viewport
        std::int64_t selStart = 0;
        std::int64_t selEnd = 0;
        bool showSelection = false;
        QRect caret; // empty when the caret is not drawn
        QColor base, text, highlight, highlightedText;
        // Bands under the text, drawn before it; none when null or empty.
        const EditorDecorations* decorations = nullptr;
    };

    EditorPainter(const helixor::TextStore& store, helixor::WrapLayout& layout,
                  const EditorMetrics& metrics);

    void paint(QPainter& p, const QRect& clip, const Frame& frame);

private:
    void drawBands(QPainter& p, const helixor::RowPos& row, int y,
                   const EditorDecorations& decorations);
    double drawRun(QPainter& p, const helixor::RowPos& row, std::int64_t from, std::int64_t to,
                   double x, int y, const QColor& fg, const QColor* bg);

    const helixor::TextStore& store_;
    helixor::WrapLayout& layout_;
    const EditorMetrics& metrics_;

    // Scratch space of drawBands, kept between rows and paints.
    struct Band {
        std::int64_t start;
        std::int64_t end;
        const QColor* color;
    };
    std::vector<Band> bands_;
    std::vector<std::int64_t> edges_;
    std::vector<std::size_t> open_;
};
