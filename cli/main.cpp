// helixor-cli: Helixor's sequence commands over FASTA files and pipes.

#include "cli/inputstream.h"
#include "cli/output.h"
#include "cli/pieces.h"
#include "cli/recordreader.h"
#include "cli/runner.h"
#include "cli/utf.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <vector>

#ifndef HELIXOR_VERSION
#define HELIXOR_VERSION "1.0.0"
#endif

namespace {

using helixor::cli::Command;

constexpr const char* toolName = "helixor-cli";

void complain(const std::string& where, const std::string& reason)
{
    std::string line = std::string(toolName) + ": ";
    if (!where.empty())
        line += where + ": ";
    line += reason;
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

struct CommandInfo {
    const char* name;
    Command command;
    const char* description;
    bool wraps;
};

constexpr CommandInfo commands[] = {
    {"clean-dna", Command::CleanDna,
     "Keep only the IUPAC nucleotide letters (ABCDGHKMNRSTUVWY, either case) of each record", true},
    {"clean-protein", Command::CleanProtein,
     "Keep only the amino-acid letters (all but J and O, either case) and '-' of each record",
     true},
    {"complement", Command::Complement, "IUPAC complement of each record, order kept", false},
    {"reverse", Command::Reverse, "Reverse each record, line breaks kept", false},
    {"revcomp", Command::Revcomp, "DNA clean-up, then reverse and complement", true},
    {"t2u", Command::TToU, "Replace T with U (and t with u)", false},
    {"u2t", Command::UToT, "Replace U with T (and u with t)", false},
    {"upper", Command::Upper, "Upper-case each record (simple Unicode mapping)", false},
    {"lower", Command::Lower, "Lower-case each record (simple Unicode mapping)", false},
    {"invert-case", Command::InvertCase, "Invert the case of each record", false},
    {"translate", Command::Translate,
     "Translate the DNA clean-up of each record, one FASTA record per reading frame", true},
    {"view", Command::View,
     "The translation window's numbered layout of each record's cleaned sequence", false},
    {"primer", Command::Primer,
     "Primer Check report of each record: Tm (Wallace rule), length, G/C content, base counts",
     false},
    {"find", Command::Find,
     "Every case-insensitive hit of PATTERN, overlapping ones included, one line per hit: "
     "record number, header, 0-based offset in the record's text (CR LF line breaks), length",
     false},
};

// Piece size of long records: large enough that the library calls are long runs, small
// enough to stay in the caches.
constexpr std::size_t pieceUnits = std::size_t{256} << 10;

int runInputs(const std::vector<std::string>& files, const helixor::cli::Settings& settings,
              bool crlf)
{
    helixor::cli::Output out(1, crlf);
    helixor::cli::Runner runner(settings, out);
    helixor::cli::DiscardPieces discard;
    std::vector<std::string> inputs = files;
    if (inputs.empty())
        inputs.push_back("-");
    for (const std::string& path : inputs) {
        const std::string name = path == "-" ? std::string("standard input") : path;
        try {
            out.mark(); // the inputs before this one are complete
            helixor::cli::InputStream input(path);
            // Output that cannot be taken back (a pipe) is only started once the whole input
            // is known to be readable, when it can be read twice.
            if (!out.canTakeBack() && input.canRewind()) {
                helixor::cli::RecordReader check(input);
                check.setPieceSink(&discard, pieceUnits);
                while (check.next() != nullptr) {
                }
                input.rewind();
            }
            helixor::cli::RecordReader reader(input);
            // Pieces of a record go out before the record is known to be readable to its end,
            // so only where a failure can still be taken back, or was ruled out beforehand;
            // otherwise each record is read whole and written whole.
            if (runner.streams() && (out.canTakeBack() || input.canRewind()))
                reader.setPieceSink(&runner, pieceUnits);
            while (helixor::cli::Record* record = reader.next())
                runner.finish(*record);
        } catch (const helixor::cli::InputError& e) {
            out.takeBack();
            complain(name, e.what());
            return 1;
        } catch (const helixor::cli::OutputError& e) {
            complain("standard output", e.what());
            return 1;
        } catch (const std::bad_alloc&) {
            out.takeBack();
            complain(name, "not enough memory for this record");
            return 1;
        }
    }
    try {
        out.flush();
    } catch (const helixor::cli::OutputError& e) {
        complain("standard output", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Helixor's sequence commands on FASTA records or plain sequence text.\n"
                 "Reads the FILEs in turn, or standard input when none is given or for '-';\n"
                 "gzip-compressed input is read as it is. UTF-8 in and out.",
                 toolName};
    app.set_version_flag("--version", std::string(toolName) + " " + HELIXOR_VERSION);
    app.require_subcommand(1);
    app.fallthrough(false);

    helixor::cli::Settings settings;
    std::vector<std::string> files;
    bool crlf = false;
    std::string translateFrame = "1";
    std::string viewFrame = "all";
    std::string displayChoice = "single";
    std::string separator = ".";
    std::string pattern;
    std::map<CLI::App*, Command> byApp;

    for (const CommandInfo& info : commands) {
        CLI::App* sub = app.add_subcommand(info.name, info.description);
        byApp[sub] = info.command;
        if (info.command == Command::Find)
            sub->add_option("PATTERN", pattern, "Text to look for (case-insensitive)")->required();
        if (info.wraps)
            sub->add_option("-w,--width", settings.width, "Sequence line width, 0 for one line")
                ->default_val(60)
                ->check(CLI::NonNegativeNumber);
        if (info.command == Command::Translate)
            sub->add_option("--frame", translateFrame, "Reading frame: 1, 2, 3 or all")
                ->default_val("1")
                ->check(CLI::IsMember({"1", "2", "3", "all"}));
        if (info.command == Command::View) {
            sub->add_option("--display", displayChoice, "View: single, double or translation")
                ->default_val("single")
                ->check(CLI::IsMember({"single", "double", "translation"}));
            sub->add_option("--frame", viewFrame,
                            "Reading frame of the translation view: all, 1, 2 or 3")
                ->default_val("all")
                ->check(CLI::IsMember({"all", "1", "2", "3"}));
        }
        if (info.command == Command::Primer)
            sub->add_option("--decimal-separator", separator,
                            "Decimal separator of Tm and G/C (one character)")
                ->default_val(".");
        sub->add_flag("--crlf", crlf, "Write CR LF line breaks instead of LF");
        sub->add_option("FILE", files, "Input files ('-' for standard input)");
    }

    // An unknown command gets a message of our own rather than the parser's generic one.
    if (argc > 1 && argv[1][0] != '-') {
        const std::string first = argv[1];
        bool known = false;
        for (const CommandInfo& info : commands)
            known = known || first == info.name;
        if (!known) {
            complain("", "unknown command '" + first + "' (see " + toolName + " --help)");
            return 2;
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);
        std::string reason = e.what();
        if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && argc <= 1)
            reason = "no command given";
        complain("", reason + " (see " + toolName + " --help)");
        return 2;
    }

    CLI::App* chosen = app.get_subcommands().front();
    settings.command = byApp.at(chosen);
    if (settings.command == Command::Translate)
        settings.frame = translateFrame == "all" ? 0 : std::stoi(translateFrame);
    if (settings.command == Command::View) {
        settings.frame = viewFrame == "all" ? 0 : std::stoi(viewFrame);
        settings.display = displayChoice == "double"        ? helixor::DisplayView::DoubleStrand
                           : displayChoice == "translation" ? helixor::DisplayView::Translation
                                                            : helixor::DisplayView::SingleStrand;
    }
    if (settings.command == Command::Primer) {
        std::u16string sep;
        if (!helixor::cli::decodeUtf8(separator, sep) || sep.size() != 1) {
            complain("", "--decimal-separator takes exactly one character");
            return 2;
        }
        settings.decimalSeparator = sep[0];
    }
    if (settings.command == Command::Find && !helixor::cli::decodeUtf8(pattern, settings.pattern)) {
        complain("", "PATTERN is not valid UTF-8");
        return 2;
    }
    return runInputs(files, settings, crlf);
}
