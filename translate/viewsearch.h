#pragma once

#include "sequence/findnext.h"
#include "translate/layout.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace helixor {

// The step every search of the translation window starts with: capture the caret and resume
// one unit after the previous hit when the caret still stands on it.
void viewSearchCommonStart(FindState& state, std::ptrdiff_t selStart);

// Display offset -> sequence offset the DNA search starts from: the base at or after the
// caret's column on whichever line of its block the caret stands; a caret on the empty line
// between blocks starts at the next block, one past the text at the sequence's end.
std::ptrdiff_t displayToSequence(std::ptrdiff_t displayOffset, const ViewGeometry& geometry);
// Sequence offset -> display offset of that base in row 1 of its block.
std::ptrdiff_t sequenceToDisplay(std::ptrdiff_t sequenceOffset, const ViewGeometry& geometry);

// DNA search in a laid-out view (after viewSearchCommonStart): looks for the lower-cased
// pattern in the lower-cased `dna` from the caret's base, wraps once, and on a hit selects the
// hit's first base in the display (length 1).
FindHit findInLaidOutView(FindState& state, std::u16string_view dna, DisplayView display, int frame,
                          std::u16string_view pattern);

// Search of the amino-acid-only view's own text (after viewSearchCommonStart), with the word
// "frame" of its header lines masked so that it never matches.
FindHit findInAminoAcidView(FindState& state, std::u16string_view memoText,
                            std::u16string_view pattern);

} // namespace helixor
