#pragma once

#include "sequence/patternmatcher.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::cli {

enum class FindFormat { Bed, Tsv };

// A place in text made before its record's number was known, where the number goes.
struct NumberMark {
    std::size_t at;     // byte offset in the text
    std::size_t record; // the number as counted from the text's first record, 0-based
};

// The hits of a pattern in records' sequences, as BED or TSV lines.
class Finder {
public:
    Finder(const std::string& pattern, bool bothStrands, bool degenerate, FindFormat format);

    std::size_t length() const { return forward_.length(); }

    struct Record {
        std::string_view id;
        bool hasHeader = false;
        unsigned long long number = 0; // 1-based; with `marks`, the 0-based mark instead
    };

    // Appends a line for each hit in seq, a stretch of the record's sequence whose first
    // character is character `offset` of the record; hits that end within the first `context`
    // bytes were found with the stretch before. With `marks`, record numbers are not written
    // but marked.
    void appendHits(const Record& record, std::string_view seq, std::size_t offset,
                    std::size_t context, std::string_view lineBreak, std::string& out,
                    std::vector<NumberMark>* marks = nullptr) const;

private:
    std::string pattern_;
    FindFormat format_;
    PatternMatcher forward_;
    std::optional<PatternMatcher> reverse_;
};

} // namespace helixor::cli
