#pragma once

// A record's features as the text formats genome tools read: BED12, GFF3, and FASTA of each
// feature's letters or each CDS's protein.

#include "seqio/feature.h"
#include "seqio/sequencefile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::annotation {

enum class FeatureFormat { Bed, Gff3, Fasta, Protein };

struct ExportSettings {
    FeatureFormat format = FeatureFormat::Bed;
    std::vector<std::string> types; // the feature keys to write; all when empty
    std::string_view lineBreak = "\n";
    std::size_t width = 60; // FASTA line width; 0 for one line
    // For fasta and protein: where the numbers (from 1) of the features left out because they
    // have parts on another entry go, whose letters this record does not hold.
    std::vector<std::size_t>* leftOut = nullptr;
};

// The text that starts a file of that format ("##gff-version 3" for GFF3; nothing otherwise).
std::string exportPreamble(const ExportSettings& settings);

// Appends the record's features in the format. Features are numbered from 1 in the record's
// order, whatever `types` leaves out, and N names feature N of record ID as "ID_N" (the FASTA
// title, the GFF3 ID). A feature with no part on this record is left out; so, for FASTA, is
// one with no letters, and for FASTA and proteins one with a part on another entry (told in
// `leftOut`). Throws TranslationError (featuresequence.h) for a CDS that cannot be
// translated, with what() naming the feature: "feature 3 (CDS): /codon_start is ...".
//
//   bed: identifier, 0-based start and end of the feature's span, its name (featureName),
//        score 0, strand (+, -, or . when mixed), thick start and end as the span, colour 0,
//        then the blocks of its parts in rising order (overlapping parts as one block). On a
//        circular record a feature that crosses the origin is a line on each side of it.
//   gff3: a line per part in reading order with a shared ID and Name; source helixor, type
//        the key, phase from /codon_start for a CDS, the qualifiers as attributes (values of
//        one name joined by commas; a qualifier without a value as "true"), escaped as GFF3
//        asks. A site between two bases a^b is a zero-length feature at a.
//   fasta: ">ID_N NAME LOCATION" and the feature's letters (featureSequence).
//   protein: the same title and translateCds of each CDS.
void appendFeatures(const seqio::FileRecord& record, const ExportSettings& settings,
                    std::string& out);

} // namespace helixor::annotation
