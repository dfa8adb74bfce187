#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace helixor {

// The bases of an editor's text as the analyses read them (the body after a FASTA header line,
// DNA clean-up applied) with the way back from a base to the editor offset it came from.
class EditorBases {
public:
    EditorBases() = default;
    explicit EditorBases(std::u16string_view editorText);

    const std::string& dna() const { return dna_; }
    // The editor offset of base `index` (index < dna().size()); the text's end for the end.
    std::size_t offsetOf(std::size_t index) const;
    // The editor range (offset, length) that covers bases [start, end) (end within the bases).
    std::pair<std::size_t, std::size_t> editorRange(std::size_t start, std::size_t end) const;
    // The bases [first, last) that an editor range covers, empty where it covers none.
    std::pair<std::size_t, std::size_t> basesIn(std::size_t offset, std::size_t length) const;

private:
    std::string dna_;
    // The start of each run of bases that lie next to each other in the editor: (base index,
    // editor offset), in order.
    std::vector<std::pair<std::size_t, std::size_t>> runs_;
    std::size_t textLength_ = 0;
};

} // namespace helixor
