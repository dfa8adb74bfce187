#pragma once

// How each whole-text command of the two programs moves a record's positions, and so its
// features: one row per command, read by the desktop program and the command-line tool alike.

#include "seqio/feature.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace helixor::annotation {

// The whole-text commands that write a record's sequence again.
enum class SequenceCommand {
    CleanDna,
    CleanProtein,
    Complement,
    Reverse,
    ReverseComplement,      // the letters as they are, reversed and complemented
    CleanReverseComplement, // the DNA clean-up first (the command-line tool's revcomp)
    TToU,
    UToT,
    Upper,
    Lower,
    InvertCase,
    Convert, // nothing but the file format changes
};
inline constexpr std::size_t sequenceCommandCount =
    static_cast<std::size_t>(SequenceCommand::Convert) + 1;

// Which positions survive the command: all of them, or those a clean-up filter keeps
// ("filtered": each location goes through the stretches kept).
enum class KeptPositions { All, CleanDna, CleanProtein };

// What happens to the positions that survive, after the filter: nothing ("positions kept"),
// read backwards ("flipped"), or read backwards on the other strand ("flipped and strands
// swapped").
enum class Mirror { None, Flipped, FlippedAndStrandsSwapped };

struct CommandTraits {
    SequenceCommand command;
    std::string_view name; // the command-line tool's name of it
    KeptPositions kept;
    Mirror mirror;
};

inline constexpr std::array<CommandTraits, sequenceCommandCount> commandTraits{{
    {SequenceCommand::CleanDna, "clean-dna", KeptPositions::CleanDna, Mirror::None},
    {SequenceCommand::CleanProtein, "clean-protein", KeptPositions::CleanProtein, Mirror::None},
    {SequenceCommand::Complement, "complement", KeptPositions::All, Mirror::None},
    {SequenceCommand::Reverse, "reverse", KeptPositions::All, Mirror::Flipped},
    {SequenceCommand::ReverseComplement, "reverse-complement", KeptPositions::All,
     Mirror::FlippedAndStrandsSwapped},
    {SequenceCommand::CleanReverseComplement, "revcomp", KeptPositions::CleanDna,
     Mirror::FlippedAndStrandsSwapped},
    {SequenceCommand::TToU, "t2u", KeptPositions::All, Mirror::None},
    {SequenceCommand::UToT, "u2t", KeptPositions::All, Mirror::None},
    {SequenceCommand::Upper, "upper", KeptPositions::All, Mirror::None},
    {SequenceCommand::Lower, "lower", KeptPositions::All, Mirror::None},
    {SequenceCommand::InvertCase, "invert-case", KeptPositions::All, Mirror::None},
    {SequenceCommand::Convert, "convert", KeptPositions::All, Mirror::None},
}};

constexpr bool eachCommandHasItsRow()
{
    for (std::size_t i = 0; i < commandTraits.size(); ++i) {
        if (static_cast<std::size_t>(commandTraits[i].command) != i)
            return false;
    }
    return true;
}
static_assert(eachCommandHasItsRow(), "commandTraits holds one row per SequenceCommand, in order");

constexpr const CommandTraits& traitsOf(SequenceCommand command)
{
    return commandTraits[static_cast<std::size_t>(command)];
}

// The record's features after the command, from its sequence before the command (its
// positions are bases: ASCII bytes, or UTF-16 units) and its topology.
std::vector<seqio::Feature> featuresAfter(SequenceCommand command,
                                          const std::vector<seqio::Feature>& features,
                                          std::string_view sequenceBefore,
                                          seqio::Topology topology);
std::vector<seqio::Feature> featuresAfter(SequenceCommand command,
                                          const std::vector<seqio::Feature>& features,
                                          std::u16string_view sequenceBefore,
                                          seqio::Topology topology);

} // namespace helixor::annotation
