#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::document {

// Reads [start, start + length) of the editor's text as it is now.
using TextReader = std::function<std::u16string(std::int64_t start, std::int64_t length)>;

// An edit in bases: `removed` bases at `position` replaced by `inserted` bases.
struct BaseEdit {
    std::size_t position = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;

    bool changed() const { return removed != 0 || inserted != 0; }
    bool operator==(const BaseEdit&) const = default;
};

// Where a record's bases are in the editor's text: the one place that turns editor offsets
// (the header line and the line breaks counted) into base positions (neither counted) and
// back. The header line is the editor's: a text that begins with '>' and holds an LF has one,
// up to and including that LF. Every other unit after it that is not a CR or an LF is a base.
//
// It keeps the offsets of the line-break units, so an edit costs a search and a shift of the
// breaks after it, never a pass over the text.
class EditorBases {
public:
    // Takes the whole text anew.
    void reset(std::u16string_view text);

    // Follows an edit of the editor (`removed` units at `position` replaced by `inserted`; the
    // text already holds the new units, read through `reader`) and says what it did to the
    // bases. An edit that touches the header line or makes or unmakes one is told as a change
    // at base 0 up to the first base that stays a base on both sides.
    BaseEdit edit(std::int64_t position, std::int64_t removed, std::int64_t inserted,
                  const TextReader& reader);

    std::int64_t textLength() const { return s_.length; }
    std::int64_t headerEnd() const { return s_.headerEnd; }
    std::size_t baseCount() const { return baseAt(s_, s_.length); }

    // The number of bases before `offset`.
    std::size_t baseAt(std::int64_t offset) const;
    // The offset of base `base` (of the text's end for baseCount()).
    std::int64_t offsetOfBase(std::size_t base) const;

private:
    struct State {
        std::int64_t length = 0;
        std::int64_t headerEnd = 0;
        bool startsWithMark = false; // the first unit is '>'
        // Each CR or LF unit as offset * 2 + 1 for an LF, + 0 for a CR, in rising order.
        std::vector<std::int64_t> breaks;
    };
    static std::size_t baseAt(const State& state, std::int64_t offset);
    // The breaks at offsets before `offset`.
    static std::size_t breaksBefore(const State& state, std::int64_t offset);
    static void findHeader(State& state);

    State s_;
};

} // namespace helixor::document
