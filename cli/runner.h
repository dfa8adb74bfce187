#pragma once

#include "cli/output.h"
#include "cli/recordreader.h"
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
class Runner {
public:
    explicit Runner(Settings settings);

    void run(Record& record, Output& out);

private:
    void header(const Record& record, Output& out) const;
    void find(Record& record, Output& out);

    Settings settings_;
    std::u16string loweredPattern_;
    std::vector<std::size_t> border_;   // prefix function of the lowered pattern
    unsigned long long findRecord_ = 0; // find numbers the records across all inputs
};

} // namespace helixor::cli
