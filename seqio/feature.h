#pragma once

#include "seqio/location.h"
#include "seqio/sequencefile.h"

#include <string>
#include <string_view>
#include <vector>

namespace helixor::seqio {

// One qualifier of a feature, as `/name=value` in the feature table. The value is held
// unquoted, with a quote inside it single (the file doubles it) and its wrapped lines joined
// as the format defines (a /translation without blanks, any other value with one blank).
struct Qualifier {
    enum class Form {
        Quoted,   // /gene="lacZ"
        Unquoted, // /codon_start=1, /transl_table=11, /rpt_type=direct
        Bare,     // /pseudo: no value at all
    };
    std::string name;
    std::string value;
    Form form = Form::Quoted;

    bool operator==(const Qualifier&) const = default;
};

struct Feature {
    std::string key; // CDS, gene, misc_feature, ...
    Location location;
    std::vector<Qualifier> qualifiers; // in file order; a name may come more than once

    bool operator==(const Feature&) const = default;

    // The value of the first qualifier of that name, or nullptr.
    const std::string* qualifier(std::string_view name) const;
};

enum class Topology { Linear, Circular };

// A line of an entry's header kept as text: `key` as the file writes it (GenBank "DEFINITION",
// "  ORGANISM", "   PUBMED" with their leading blanks; EMBL "DE", "XX"), `value` the text after
// the key's columns with each continuation line after a '\n', so it is written back line for
// line.
struct HeaderField {
    std::string key;
    std::string value;

    bool operator==(const HeaderField&) const = default;
};

// What an annotated record holds beyond its identifier, description and sequence.
struct Annotation {
    // The format the header fields' keys are in: GenBank or Embl, whose writer then writes
    // them back as they are; SnapGene or Plain (an annotation made by the program) for none,
    // and the writers make the header a minimal entry needs from the record's identifier and
    // description.
    FileFormat headerFormat = FileFormat::Plain;
    std::string name;     // the LOCUS name, or the EMBL ID line's accession
    std::string molecule; // as the LOCUS or ID line writes it: "ss-DNA", "mRNA", "genomic DNA"
    Topology topology = Topology::Linear;
    bool protein = false;            // the LOCUS or ID line counts amino acids ("aa"), not bases
    std::string division;            // "PHG", "BCT", ...
    std::string date;                // the LOCUS line's date, "06-JUL-2018"
    std::string dataClass;           // EMBL's data class, "STD"
    std::vector<HeaderField> header; // from the line after LOCUS or ID up to the features
    std::vector<Feature> features;
    std::vector<HeaderField> trailer; // after the features, before the sequence (CONTIG, ...)

    bool operator==(const Annotation&) const = default;
};

} // namespace helixor::seqio
