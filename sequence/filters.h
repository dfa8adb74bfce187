#pragma once

#include <string>
#include <string_view>

namespace helixor {

// The units of `text` that are IUPAC nucleotide codes (ABCDGHKMNRSTUVWY, either case), in
// order and unchanged.
std::u16string CleanDNA(std::u16string_view text);

// The units of `text` that are amino-acid letters (every Latin letter but J and O, either case)
// or '-', in order and unchanged.
std::u16string CleanProtein(std::u16string_view text);

} // namespace helixor
