#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::cli {

// The restriction commands of the tool: `restrict` (the cuts of REBASE's enzymes) and
// `digest` (the fragments of a digest with several enzymes), on the same inputs as the other
// commands. They add their own subcommands to the parser and run on their own.
class RestrictCommands {
public:
    explicit RestrictCommands(CLI::App& app);

    static bool isName(std::string_view command);
    bool owns(const CLI::App* chosen) const { return chosen == restrict_ || chosen == digest_; }

    // Runs the chosen command; `complain` writes a message line. Returns the exit status.
    int run(const CLI::App* chosen,
            const std::function<void(const std::string&, const std::string&)>& complain) const;

private:
    CLI::App* restrict_ = nullptr;
    CLI::App* digest_ = nullptr;
    std::string enzymes_;
    bool all_ = false;
    std::string minSite_;
    std::string minCuts_;
    std::string maxCuts_;
    bool circular_ = false;
    bool linear_ = false;
    std::string restrictFormat_ = "bed";
    std::string digestFormat_ = "tsv";
    std::string outputPath_;
    std::vector<std::string> files_;
};

} // namespace helixor::cli
