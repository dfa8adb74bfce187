#pragma once

// What a feature reads on its record: its letters, and for a CDS its protein, by the rules the
// sequence databases use for their /translation qualifiers.

#include "seqio/feature.h"
#include "seqio/location.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace helixor::annotation {

// A CDS that cannot be translated; what() is a sentence fragment naming the qualifier
// ("/codon_start is 4; it takes 1, 2 or 3"), without file or feature.
class TranslationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The letters of the location's parts on this record in reading order, a part on the minus
// strand reverse-complemented (IUPAC codes with it). Parts on another entry and sites between
// two bases give none; a part past the sequence's end gives what lies on it.
std::string featureSequence(const seqio::Location& location, std::string_view sequence);

// The feature's name: the first of its /label, /gene, /locus_tag and /product (in that order
// of preference), else its key.
std::string_view featureName(const seqio::Feature& feature);

// Whether the codon (three letters, either case, U read as T) is one of the start codons of
// the NCBI genetic code `table` (false for a table that does not exist).
bool isStartCodon(int table, std::string_view codon);

// The protein of a CDS on its record's sequence, as the /translation qualifier gives it: its
// letters read from /codon_start (1 when absent) with /transl_table (1 when absent); the first
// codon read as M when it is a start codon of that table and the CDS starts there (its 5' end
// is not partial and /codon_start is 1); each /transl_except applied; a codon of IUPAC codes
// read as the amino acid all its expansions share, else X; the stop codon at the end dropped,
// other stops written '*'. Throws TranslationError for a /codon_start, /transl_table or
// /transl_except this program cannot read, and for a CDS with parts on another entry, whose
// protein this record cannot give.
std::string translateCds(const seqio::Feature& cds, std::string_view sequence);

} // namespace helixor::annotation
