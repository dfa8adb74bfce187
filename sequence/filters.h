#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace helixor {

// The units of `text` that are IUPAC nucleotide codes (ABCDGHKMNRSTUVWY, either case), in
// order and unchanged.
std::u16string CleanDNA(std::u16string_view text);

// The units of `text` that are amino-acid letters (every Latin letter but J and O, either case)
// or '-', in order and unchanged.
std::u16string CleanProtein(std::u16string_view text);

// The same two over n units in place: the units kept move to the front; returns their number.
std::size_t cleanDnaInPlace(char16_t* text, std::size_t n);
std::size_t cleanProteinInPlace(char16_t* text, std::size_t n);

// Positions [from, to) of a text.
struct KeptStretch {
    std::size_t from = 0;
    std::size_t to = 0;

    bool operator==(const KeptStretch&) const = default;
};

// The stretches of positions that CleanDNA and CleanProtein keep, in order, each as long as
// it can be: the filter's result is the text's units over these stretches. For carrying
// positions (features, selections) through the clean-up. Positions count the units of the
// form given: UTF-16 units, or bytes of ASCII text.
std::vector<KeptStretch> stretchesKeptByCleanDNA(std::u16string_view text);
std::vector<KeptStretch> stretchesKeptByCleanDNA(std::string_view ascii);
std::vector<KeptStretch> stretchesKeptByCleanProtein(std::u16string_view text);
std::vector<KeptStretch> stretchesKeptByCleanProtein(std::string_view ascii);

} // namespace helixor
