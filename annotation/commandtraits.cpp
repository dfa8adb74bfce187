/*
 * Carries a record's features through one whole-text command by reading that command's row of
 * traits. A clean-up filter may drop positions first, and a mirror may then reverse them; both are
 * measured on the sequence before the command. The two public overloads differ only in text type
 * and share one template.
 */
#include "annotation/commandtraits.h"

#include "annotation/featuremap.h"
#include "sequence/filters.h"

namespace helixor::annotation {
namespace {

template <typename Text>
std::vector<seqio::Feature> mapThrough(const CommandTraits& traits,
                                       const std::vector<seqio::Feature>& features, Text before,
                                       seqio::Topology topology)
{
    // The mirror must use the length after filtering, so the length is summed from the kept
    // stretches. For example, stretches [0,3) and [5,9) of a 10-base text give 7.
    std::size_t length = before.size();
    std::vector<seqio::Feature> out;
    if (traits.kept != KeptPositions::All) {
        const std::vector<KeptStretch> kept = traits.kept == KeptPositions::CleanDna
                                                  ? stretchesKeptByCleanDNA(before)
                                                  : stretchesKeptByCleanProtein(before);
        length = 0;
        for (const KeptStretch& k : kept)
            length += k.to - k.from;
        // Stretches covering the whole text removed nothing, so the features are copied unchanged
        // instead of going through filtered.
        if (length != before.size())
            out = filtered(features, kept, topology);
        else
            out = features;
    } else {
        out = features;
    }
    if (traits.mirror != Mirror::None)
        out = flipped(out, length, traits.mirror == Mirror::FlippedAndStrandsSwapped);
    return out;
}

} // namespace

std::vector<seqio::Feature> featuresAfter(SequenceCommand command,
                                          const std::vector<seqio::Feature>& features,
                                          std::string_view sequenceBefore, seqio::Topology topology)
{
    return mapThrough(traitsOf(command), features, sequenceBefore, topology);
}

std::vector<seqio::Feature> featuresAfter(SequenceCommand command,
                                          const std::vector<seqio::Feature>& features,
                                          std::u16string_view sequenceBefore,
                                          seqio::Topology topology)
{
    return mapThrough(traitsOf(command), features, sequenceBefore, topology);
}

} // namespace helixor::annotation
