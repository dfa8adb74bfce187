#pragma once

// Features carried through what changes a record's sequence: an edit at a position, a mirror
// (reverse, reverse complement) and a clean-up that keeps some positions. Everything counts
// bases from 0, as seqio's locations do; an editor that counts a header and line breaks
// converts its offsets to bases before it asks.
//
// Every function keeps the form of a location (its complements, joins and orders, partial
// marks, sites and parts on other entries) and changes only its coordinates. Parts on another
// entry are never moved. A leaf that loses all its bases is dropped; a join or order left with
// one part becomes that part; a feature left with no part on this record is dropped (the lists
// keep the others in their order).
//
// Edges of an edit, decided once:
//   - an insertion exactly at a range's start goes before it (the range moves);
//   - an insertion exactly at a range's end stays outside it (the range stays);
//   - an insertion strictly inside a range stretches it;
//   - a site between two bases (`4^5`) keeps the base on its left: an insertion at the site
//     goes after it;
//   - a replacement is the deletion followed by the insertion at the same position, so a range
//     wholly replaced is dropped, and one replaced at its start or end loses those bases and
//     does not take the new ones;
//   - on a circular record, a location whose parts run up to the end and on from 0
//     (`join(5000..5386,1..100)`) crosses the origin: an insertion at the end of the sequence,
//     or at 0, lies inside it and stretches the part next to the origin;
//   - a site left at either end of a linear record (`0^1` cannot be written) is dropped; on a
//     circular record it is the origin site `N^1`.

#include "seqio/feature.h"
#include "seqio/location.h"
#include "sequence/filters.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace helixor::annotation {

// `removed` bases at `position` replaced by `inserted` bases (either may be 0).
struct Edit {
    std::size_t position = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
};

// The location after the edit on a sequence of `length` bases (before the edit), or nothing
// when it keeps no base.
std::optional<seqio::Location> afterEdit(const seqio::Location& location, const Edit& edit,
                                         std::size_t length, seqio::Topology topology);
std::vector<seqio::Feature> afterEdit(const std::vector<seqio::Feature>& features, const Edit& edit,
                                      std::size_t length, seqio::Topology topology);

// The location on the sequence read backwards (`length` bases): each part mirrored, its
// partial marks with it. With `swapStrand` (reverse complement) each part also changes strand
// and the parts keep their reading order, so the feature's letters are the same; without it
// (reverse) the strands stay and the reading order turns with the sequence. A join of forward
// parts comes out as complement(join(...)) in rising positions, a complement(join(...)) as a
// plain join, as the databases write them.
seqio::Location flipped(const seqio::Location& location, std::size_t length, bool swapStrand);
std::vector<seqio::Feature> flipped(const std::vector<seqio::Feature>& features, std::size_t length,
                                    bool swapStrand);

// The location on the sequence made of the kept stretches (in order, not overlapping) of the
// old one, or nothing when it keeps no base. A site keeps its place between the kept bases.
std::optional<seqio::Location> filtered(const seqio::Location& location,
                                        std::span<const KeptStretch> kept,
                                        seqio::Topology topology);
std::vector<seqio::Feature> filtered(const std::vector<seqio::Feature>& features,
                                     std::span<const KeptStretch> kept, seqio::Topology topology);

} // namespace helixor::annotation
