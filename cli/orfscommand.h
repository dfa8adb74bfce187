#pragma once

#include "analysis/orfs.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace helixor::cli {

enum class OrfFormat { Bed, Fasta, Protein };

struct OrfOptions {
    OrfSettings settings;
    OrfFormat format = OrfFormat::Bed;
    // Asked for on the command line; otherwise the record's own topology decides (linear
    // until records carry one).
    bool circularGiven = false;
    bool linearGiven = false;
    std::string start = "atg";
    std::string table = "1";
    std::string minLength = "75";
    std::string formatName = "bed";
};

// Adds the `orfs` command and its options to the tool.
CLI::App* addOrfsCommand(CLI::App& app, OrfOptions& options);

// Checks the options read; an error message, or empty when they are good.
std::string settleOrfOptions(OrfOptions& options);

// The ORFs of every record of the inputs, written to outputPath (standard output when empty).
// Returns the exit status; messages go to standard error.
int runOrfs(const std::vector<std::string>& files, const OrfOptions& options,
            const std::string& outputPath, bool crlf);

} // namespace helixor::cli
