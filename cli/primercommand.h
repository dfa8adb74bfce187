#pragma once

#include "analysis/thermodynamics.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace helixor::cli {

struct PrimerOptions {
    std::string format = "report";
    std::string na = "50";
    std::string mg = "1.5";
    std::string dntp = "0.6";
    std::string oligo = "50";
    std::string salt = "santalucia";
    bool pair = false;
    DuplexConditions conditions;
};

// Adds the table output and its conditions to the `primer` command.
void addPrimerTableOptions(CLI::App& primer, PrimerOptions& options);

// Checks the options read; an error message, or empty when they are good.
std::string settlePrimerOptions(PrimerOptions& options);

// True when the options ask for the table rather than the Primer Check report.
inline bool wantsTable(const PrimerOptions& options)
{
    return options.format == "tsv";
}

// One line per record (with --pair, per two records) of nearest-neighbour figures, after a
// header line. Returns the exit status; messages go to standard error.
int runPrimerTable(const std::vector<std::string>& files, const PrimerOptions& options,
                   const std::string& outputPath, bool crlf, unsigned threads);

// The table's lines for primers given as (identifier, sequence as read), without line breaks:
// the header line first.
std::vector<std::string>
primerTableLines(const std::vector<std::pair<std::string, std::string>>& primers,
                 const PrimerOptions& options, unsigned threads);

} // namespace helixor::cli
