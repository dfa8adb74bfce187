#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace helixor {

// Counts over a stretch of text.
struct UnitCounts {
    std::int64_t bases = 0;     // code units other than CR and LF
    std::int64_t letters = 0;   // A-Z, a-z, as the Primer Check counts its length
    std::int64_t gc = 0;        // C, G, c, g
    std::int64_t lineFeeds = 0; // LF, to find the end of a header line

    UnitCounts& operator+=(const UnitCounts& other);
    UnitCounts& operator-=(const UnitCounts& other);
    friend bool operator==(const UnitCounts&, const UnitCounts&) = default;
};

// The counts of `text`, one linear pass.
UnitCounts countUnits(std::u16string_view text);

// What the status line shows for the body, the text after the header line.
struct BodyFigures {
    std::int64_t position = 1;      // 1-based: the base after the caret, or the first selected one
    std::int64_t selectedBases = 0; // body units in the selection, line breaks not counted
    std::int64_t letters = 0;       // of the selection's body part, or of the whole body
    std::int64_t gc = 0;
};

// G/C content in percent of the letters counted; 0 when there are none.
double gcPercent(const BodyFigures& figures);

// The three figures as the status line writes them: "Base 12", "Selected 0", "G/C 47.368 %"
// (the percentage in the Primer Check's number format, with `decimalSeparator`; "G/C –" when
// there is no letter to count).
struct StatusTexts {
    std::u16string position;
    std::u16string selection;
    std::u16string gc;
};
StatusTexts statusTexts(const BodyFigures& figures, char16_t decimalSeparator);

// Counts of an editor's text kept per block of a few thousand units and updated from the
// editor's edit notifications, so that the figures for a caret or selection cost a binary
// search and the scan of at most one block, whatever the length of the text. The text itself
// stays in the editor: the counts read the stretches they need through `reader`.
class BodyStats {
public:
    // Returns the units [start, start + length) of the editor's current text.
    using TextReader = std::function<std::u16string(std::ptrdiff_t start, std::ptrdiff_t length)>;

    explicit BodyStats(TextReader reader);

    // After the editor replaced `removed` units at `position` by `inserted` new ones.
    void contentsChanged(std::ptrdiff_t position, std::ptrdiff_t removed, std::ptrdiff_t inserted);

    std::ptrdiff_t length() const { return length_; }
    // The offset just after the header line's LF; 0 when the text has no header.
    std::ptrdiff_t bodyStart() const { return bodyStart_; }
    // The counts of the units [0, offset).
    UnitCounts countsBefore(std::ptrdiff_t offset) const;
    // The figures for a selection (a caret when `selLength` is 0), in editor offsets.
    BodyFigures figures(std::ptrdiff_t selStart, std::ptrdiff_t selLength) const;

    // Blocks are at most this long; an edit recounts the blocks it touches.
    static constexpr std::ptrdiff_t blockLength = 8192;

private:
    struct Block {
        std::ptrdiff_t length = 0;
        UnitCounts counts;
    };

    void rebuildIndex();
    void findBodyStart();

    TextReader reader_;
    std::vector<Block> blocks_;
    std::vector<std::ptrdiff_t> starts_; // start offset of each block
    std::vector<UnitCounts> cumulative_; // counts before each block
    UnitCounts total_;
    std::ptrdiff_t length_ = 0;
    std::ptrdiff_t bodyStart_ = 0;
};

} // namespace helixor
