#pragma once

#include "cli/output.h"
#include "cli/recordreader.h"
#include "cli/u16buffer.h"
#include "sequence/primer.h"
#include "translate/layout.h"

#include <cstddef>
#include <string>
#include <vector>

namespace helixor::cli {

enum class Command {
    CleanDna,
    CleanProtein,
    Complement,
    Reverse,
    Revcomp,
    TToU,
    UToT,
    Upper,
    Lower,
    InvertCase,
    Translate,
    View,
    Primer,
    Find,
};

struct Settings {
    Command command = Command::Complement;
    std::size_t width = 60; // line width of the commands that drop line breaks
    int frame = 1;          // translate: 1..3, 0 for all; view: 0 for all
    DisplayView display = DisplayView::SingleStrand;
    char16_t decimalSeparator = u'.'; // primer
    std::u16string pattern;           // find
};

// Applies one command to record after record, as the editor would to each record's text.
//
// The body functions that work unit by unit (complement, case, T/U, the clean-ups, and the
// counts of the primer check) give the same result on a body cut into pieces as on the whole,
// so a long record can be handled piece by piece while it is read (see streams()); find keeps
// its matcher state from piece to piece. Reverse needs the whole body at once; the commands
// built on the DNA clean-up (revcomp, translate, view) keep only the cleaned sequence.
class Runner : public PieceSink {
public:
    Runner(Settings settings, Output& out);

    // Whether the command takes a record in pieces while it is read.
    bool streams() const { return settings_.command != Command::Reverse; }

    void piece(Record& record, std::u16string_view piece) override;
    // The record as the reader returns it: the rest of its text after any pieces.
    void finish(Record& record);

private:
    void begin(const Record& record);
    void take(const Record& record, std::u16string_view piece, std::size_t offset);
    void header(const Record& record);
    void wrapPiece(std::u16string_view text);
    void keepPacked(std::u16string_view dna); // appends cleaned DNA a byte a base
    void endWrapped();
    void search(const Record& record, std::u16string_view piece, std::size_t offset);

    Settings settings_;
    Output& out_;
    std::u16string loweredPattern_;
    std::vector<std::size_t> border_;   // prefix function of the lowered pattern
    unsigned long long findRecord_ = 0; // find numbers the records across all inputs

    // State of the record being worked on.
    bool begun_ = false;
    bool bodySeen_ = false;
    bool lastPiece_ = false;  // take() is given the rest of the record
    std::size_t column_ = 0;  // units on the current output line of a wrapped sequence
    std::size_t matched_ = 0; // units of the pattern matched at the end of the last piece
    PrimerStats stats_;
    U16Buffer dna_; // the cleaned sequence, for the commands that need all of it
    // For revcomp, the cleaned sequence a byte a base (it holds ASCII letters only) in dna_'s
    // storage: half the memory to fill and to read back.
    std::size_t packedBases_ = 0;
    std::u16string reversePiece_; // a stretch of it widened again, last stretch first
};

} // namespace helixor::cli
