// helixor-cli: Helixor's sequence commands on FASTA, FASTQ and plain sequence files.

#include "cli/orfscommand.h"
#include "cli/primercommand.h"
#include "cli/records.h"
#include "cli/restrictcommand.h"
#include "cli/runner.h"
#include "cli/utf.h"
#include "platform/memory.h"
#include "seqio/bytesource.h"
#include "seqio/sequencefile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#ifndef HELIXOR_VERSION
#define HELIXOR_VERSION "1.0.0"
#endif

namespace {

using helixor::cli::Command;

constexpr const char* toolName = "helixor-cli";
// The ceiling on worker threads, both for the default taken from the core count and for an
// explicit -j.
constexpr unsigned maxThreads = 8;

// Writes one line to standard error as 'helixor-cli: where: reason', leaving out the where part
// when it is empty.
void complain(const std::string& where, const std::string& reason)
{
    std::string line = std::string(toolName) + ": ";
    if (!where.empty())
        line += where + ": ";
    line += reason;
    // Line breaks inside a reason, such as those from a file name or a library message, become
    // spaces so that each complaint stays a single line.
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    line += '\n';
    // One fwrite of the finished line, then a flush, so the message is out before the exit status
    // is returned.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// One sequence subcommand: its name on the command line, the Command it selects, its help text,
// and whether it writes sequence records, which decides whether it gets -w and -O.
struct CommandInfo {
    const char* name;
    Command command;
    const char* description;
    bool writesSequence;
};

// Each entry becomes a subcommand in main, and its name is also checked against the first argument
// to catch unknown commands; the restriction and orfs commands are added apart from this table.
constexpr CommandInfo commands[] = {
    {"clean-dna", Command::CleanDna,
     "Keep only the IUPAC nucleotide letters (ABCDGHKMNRSTUVWY, either case) of each record", true},
    {"clean-protein", Command::CleanProtein,
     "Keep only the amino-acid letters (all but J and O, either case) and '-' of each record",
     true},
    {"complement", Command::Complement, "IUPAC complement of each record, order kept", true},
    {"reverse", Command::Reverse, "Reverse each record (and its quality)", true},
    {"revcomp", Command::Revcomp, "DNA clean-up, then reverse and complement", true},
    {"t2u", Command::TToU, "Replace T with U (and t with u)", true},
    {"u2t", Command::UToT, "Replace U with T (and u with t)", true},
    {"upper", Command::Upper, "Upper-case each record (simple Unicode mapping)", true},
    {"lower", Command::Lower, "Lower-case each record (simple Unicode mapping)", true},
    {"invert-case", Command::InvertCase, "Invert the case of each record", true},
    {"translate", Command::Translate,
     "Translate the DNA clean-up of each record, one FASTA record per reading frame", true},
    {"view", Command::View,
     "The translation window's numbered layout of each record's cleaned sequence", false},
    {"primer", Command::Primer,
     "Primer Check report of each record: Tm (Wallace rule), length, G/C content, base counts",
     false},
    {"convert", Command::Convert,
     "Write each record in another format (-O), changing nothing else; features come along", true},
    {"features", Command::Features,
     "List the features of GenBank, EMBL and SnapGene records: BED12, GFF3, or FASTA of each "
     "feature's sequence or each CDS's protein",
     false},
    {"find", Command::Find,
     "Every case-insensitive hit of PATTERN in each record's sequence, overlapping ones "
     "included, as BED6 (identifier, 0-based start, end, pattern, 0, strand) or as TSV",
     false},
};

// A whole number in decimal digits only (no sign, no other base), at most `limit`.
std::optional<unsigned long long> decimal(const std::string& text, unsigned long long limit)
{
    // More than 18 digits is refused before any arithmetic, so v stays below 10^18 and v * 10 +
    // digit never leaves the range of unsigned long long.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    unsigned long long v = 0;
    for (const char c : text) {
        // Any sign, space or other character rejects the whole text, so '+5' and ' 5' give
        // nothing.
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + static_cast<unsigned long long>(c - '0');
    }
    if (v > limit)
        return std::nullopt;
    return v;
}

// Runs a sequence command over each input in turn into one Output and returns the exit status: 0
// when every input and the final commit succeed, 1 on the first failure.
int runInputs(const std::vector<std::string>& files, const helixor::cli::Settings& settings,
              const std::string& outputPath)
{
    std::vector<std::string> inputs = files;
    // No FILE arguments means standard input, named '-' like an explicit one.
    if (inputs.empty())
        inputs.push_back("-");
    // Refused before the output is created, since writing into an input would change what is still
    // to be read.
    if (const auto same = helixor::cli::inputThatIsOutput(inputs, outputPath)) {
        complain(*same, "is also the output; write the output to another file");
        return 1;
    }

    std::unique_ptr<helixor::cli::Output> out;
    try {
        // Without -o the Output writes to standard output; with a path it writes to that file, and
        // failing to create it ends the run with status 1.
        out = outputPath.empty()
                  ? std::make_unique<helixor::cli::Output>(settings.crlf)
                  : std::make_unique<helixor::cli::Output>(outputPath, settings.crlf);
    } catch (const helixor::seqio::SequenceFileError& e) {
        complain("", e.what());
        return 1;
    }
    helixor::cli::Runner runner(settings, *out);
    // Commands that work on whole records take their own path, with a preamble written once before
    // all inputs.
    const bool whole = helixor::cli::runsOnWholeRecords(settings);
    std::size_t wholeRecords = 0;
    if (whole)
        out->bytes(helixor::cli::wholeRecordPreamble(settings));
    for (const std::string& path : inputs) {
        const std::string name = path == "-" ? std::string("standard input") : path;
        try {
            out->mark(); // the inputs before this one are complete
            helixor::seqio::ByteSource input(path);
            if (whole) {
                // The count carries on from the previous input, since the same variable is passed
                // each time.
                helixor::cli::runOnWholeRecords(settings, input, *out, wholeRecords);
                continue;
            }
            // Output that cannot be taken back (a pipe) is only started once the whole input
            // is known to be readable, when it can be read twice.
            if (!out->canTakeBack() && input.canRewind()) {
                // Checking reads the input once and throws on a fault before anything of it is
                // written; the rewind then starts the real run at the first byte.
                helixor::cli::Runner::check(input);
                input.rewind();
            }
            runner.run(input);
            // Drained before the next input's mark(), which takes the inputs before it as
            // complete.
            runner.drain();
        } catch (const helixor::seqio::SequenceFileError& e) {
            // On the first failing input the runner's pending work is dropped, the output goes
            // back to the last mark, and later inputs are not read.
            runner.discard();
            out->takeBack();
            complain("", e.what());
            return 1;
        } catch (const std::bad_alloc&) {
            runner.discard();
            out->takeBack();
            complain(name, "a record is too large for the memory of this machine");
            return 1;
        } catch (const std::length_error&) {
            runner.discard();
            out->takeBack();
            complain(name, "a record is too large for the memory of this machine");
            return 1;
        }
    }
    try {
        // Commit comes only after every input has run, so a run that fails part way never reaches
        // it.
        out->commit();
    } catch (const helixor::seqio::SequenceFileError& e) {
        complain("", e.what());
        return 1;
    }
    return 0;
}

} // namespace

// Parses the command line into one subcommand and its settings, and returns 2 for a usage error.
// Otherwise it hands over to the restriction, orfs, primer-table or per-record path and returns
// that path's status.
int main(int argc, char** argv)
{
    CLI::App app{"Helixor's sequence commands on FASTA, FASTQ or plain sequence files.\n"
                 "Reads the FILEs in turn, or standard input when none is given or for '-';\n"
                 "gzip-compressed input is read as it is. UTF-8 in and out.",
                 toolName};
    app.set_version_flag("--version", std::string(toolName) + " " + HELIXOR_VERSION);
    // Exactly one subcommand; without one the parser raises the RequiredError handled below.
    app.require_subcommand(1);
    app.fallthrough(false);

    helixor::cli::Settings settings;
    std::vector<std::string> files;
    std::string width;
    std::string threads;
    std::string outputPath;
    // Defaults for options given as text; each is checked and turned into its setting after
    // parsing.
    std::string translateFrame = "1";
    std::string table = "1";
    std::string stopSymbol = "-";
    std::string viewFrame = "all";
    std::string displayChoice = "single";
    std::string separator = ".";
    std::string findFormat = "bed";
    std::string outputFormat;
    std::string featureFormat = "bed";
    std::string featureTypes;
    // Maps each subcommand from the table to its Command, so the chosen subcommand can be looked
    // up after parsing.
    std::map<CLI::App*, Command> byApp;
    helixor::cli::PrimerOptions primerOptions;

    // Options of different subcommands write to the same variables (width, threads, outputPath,
    // files); this works because only one subcommand is parsed.
    for (const CommandInfo& info : commands) {
        CLI::App* sub = app.add_subcommand(info.name, info.description);
        byApp[sub] = info.command;
        if (info.command == Command::Find) {
            sub->add_option("PATTERN", settings.pattern, "Text to look for (case-insensitive)")
                ->required();
            sub->add_flag("--both-strands", settings.bothStrands,
                          "Also report hits of the pattern's reverse complement, on the minus "
                          "strand");
            sub->add_flag("--degenerate", settings.degenerate,
                          "Read IUPAC codes in the pattern (N, R, Y, ...) as the bases they "
                          "stand for");
            sub->add_option("--format", findFormat,
                            "bed (default) or tsv: record number, identifier, 1-based start, "
                            "end, strand, matched text")
                ->check(CLI::IsMember({"bed", "tsv"}));
        }
        if (info.command == Command::Features) {
            sub->add_option("--type", featureTypes,
                            "Only features of these keys, separated by commas (CDS,gene,...)");
            sub->add_option("--format", featureFormat,
                            "bed (default: BED12), gff3, fasta (each feature's sequence) or "
                            "protein (each CDS translated)")
                ->check(CLI::IsMember({"bed", "gff3", "fasta", "protein"}));
            // Features writes no sequence records, so it gets its own -w here rather than the one
            // below.
            sub->add_option("-w,--width", width,
                            "Line width of fasta and protein output, 0 for one line (default "
                            "60)");
        }
        // Translate writes one FASTA record per frame and so has no -O.
        if (info.writesSequence && info.command != Command::Translate)
            sub->add_option("-O,--output-format", outputFormat,
                            "fasta (default; FASTQ stays FASTQ), genbank or embl: the features "
                            "of GenBank, EMBL and SnapGene input follow the command")
                ->check(CLI::IsMember({"fasta", "genbank", "embl"}));
        if (info.writesSequence)
            sub->add_option("-w,--width", width,
                            "Sequence line width, 0 for one line (default: the input's line "
                            "length for commands that keep the length, else 60)");
        if (info.command == Command::Translate) {
            sub->add_option("--frame", translateFrame,
                            "Reading frame: 1, 2, 3, -1, -2, -3 (reverse complement), all (1 to "
                            "3) or 6 (all six)")
                ->check(CLI::IsMember({"1", "2", "3", "-1", "-2", "-3", "all", "6"}));
            sub->add_option("--table", table, "NCBI genetic code number (default 1)");
            sub->add_option("--stop-symbol", stopSymbol, "Letter written for a stop codon");
            sub->add_flag("--resolve-ambiguous", settings.resolveAmbiguous,
                          "Translate a codon with IUPAC codes to the amino acid all its "
                          "expansions share, else '?'");
        }
        if (info.command == Command::View) {
            sub->add_option("--display", displayChoice, "View: single, double or translation")
                ->check(CLI::IsMember({"single", "double", "translation"}));
            sub->add_option("--frame", viewFrame,
                            "Reading frame of the translation view: all, 1, 2 or 3")
                ->check(CLI::IsMember({"all", "1", "2", "3"}));
        }
        if (info.command == Command::Primer) {
            sub->add_option("--decimal-separator", separator,
                            "Decimal separator of Tm and G/C (one character)");
            helixor::cli::addPrimerTableOptions(*sub, primerOptions);
        }
        sub->add_flag("--crlf", settings.crlf, "Write CR LF line breaks instead of LF");
        sub->add_option("-j,--threads", threads,
                        "Threads to work with (default: the number of cores, at most 8)");
        sub->add_option(
            "-o,--output", outputPath,
            "Write to FILE (put in place when the run succeeds; .gz compresses; '-' for "
            "standard output)");
        sub->add_option("FILE", files, "Input files ('-' for standard input)");
    }
    helixor::cli::RestrictCommands restrictCommands(app);

    // The analyses with commands of their own.
    helixor::cli::OrfOptions orfOptions;
    CLI::App* orfsApp = helixor::cli::addOrfsCommand(app, orfOptions);
    // orfs takes the shared --crlf, -o and FILE options but no -j, and it returns before the
    // thread count is read.
    orfsApp->add_flag("--crlf", settings.crlf, "Write CR LF line breaks instead of LF");
    orfsApp->add_option(
        "-o,--output", outputPath,
        "Write to FILE (put in place when the run succeeds; .gz compresses; '-' for "
        "standard output)");
    orfsApp->add_option("FILE", files, "Input files ('-' for standard input)");

    // An unknown command gets a message of our own rather than the parser's generic one.
    if (argc > 1 && argv[1][0] != '-') {
        // Only a first argument that does not start with '-' is taken as a command name, so
        // options such as --help and --version still reach the parser.
        const std::string first = argv[1];
        bool known = first == "orfs";
        for (const CommandInfo& info : commands)
            known = known || first == info.name;
        known = known || helixor::cli::RestrictCommands::isName(first);
        if (!known) {
            complain("", "unknown command '" + first + "' (see " + toolName + " --help)");
            return 2;
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Exit code 0 means --help or --version; app.exit prints that text and returns 0.
        if (e.get_exit_code() == 0)
            return app.exit(e);
        std::string reason = e.what();
        // The only required thing at top level is the subcommand, so a RequiredError with no
        // arguments at all is reported as no command given.
        if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && argc <= 1)
            reason = "no command given";
        complain("", reason + " (see " + toolName + " --help)");
        return 2;
    }
    const auto usage = [](const std::string& reason) {
        complain("", reason + " (see " + toolName + " --help)");
        return 2;
    };

    outputPath = helixor::cli::outputPathOf(outputPath);
    // Before any command's work, and before any thread starts.
    helixor::platform::keepLargeBlocksForReuse();
#if defined(SIGXFSZ)
    // A file size limit then fails the write, which we report and clean up after, instead of
    // killing the process with a partial temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    // Exactly one subcommand is required, so the front one is the chosen one.
    CLI::App* chosen = app.get_subcommands().front();
    // Restriction and orfs commands return here with their own status, before the settings shared
    // by the table's commands are filled.
    if (restrictCommands.owns(chosen))
        return restrictCommands.run(chosen, complain);
    if (chosen == orfsApp) {
        if (const std::string e = helixor::cli::settleOrfOptions(orfOptions); !e.empty())
            return usage(e);
        return helixor::cli::runOrfs(files, orfOptions, outputPath, settings.crlf);
    }
    settings.command = byApp.at(chosen);
    // Not every subcommand has --width, so the lookup must not throw; count() > 0 means the option
    // was given.
    if (const CLI::Option* w = chosen->get_option_no_throw("--width");
        w != nullptr && w->count() > 0) {
        // Up to 10^9 columns; 0 is accepted and stands for one line.
        const auto columns = decimal(width, 1000000000ull);
        if (!columns)
            return usage("--width takes a number of columns in decimal digits, 0 for one line, "
                         "not '" +
                         width + "'");
        settings.width = static_cast<std::size_t>(*columns);
    }
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may give 0 when the count is unknown, which is taken as 1; e.g. 16
    // cores give 8 threads and 4 cores give 4.
    settings.threads = std::clamp(cores == 0 ? 1u : cores, 1u, maxThreads);
    // Every table subcommand has -j, so the throwing lookup always finds it here.
    if (chosen->get_option("--threads")->count() > 0) {
        const auto j = decimal(threads, 1000);
        // -j 0 and text that is not digits are refused; -j 20 passes the limit of 1000 and is then
        // lowered to 8.
        if (!j || *j == 0)
            return usage("--threads takes a number of threads from 1 up, not '" + threads + "'");
        settings.threads = std::min(static_cast<unsigned>(*j), maxThreads);
    }
    if (const CLI::Option* o = chosen->get_option_no_throw("--output-format");
        o != nullptr && o->count() > 0) {
        using helixor::cli::OutputFormat;
        // The parser already limited the text to these three values, so the last branch is fasta.
        settings.outputFormat = outputFormat == "genbank" ? OutputFormat::GenBank
                                : outputFormat == "embl"  ? OutputFormat::Embl
                                                          : OutputFormat::Fasta;
    }
    if (settings.command == Command::Features) {
        using helixor::annotation::FeatureFormat;
        settings.featureFormat = featureFormat == "gff3"      ? FeatureFormat::Gff3
                                 : featureFormat == "fasta"   ? FeatureFormat::Fasta
                                 : featureFormat == "protein" ? FeatureFormat::Protein
                                                              : FeatureFormat::Bed;
        std::size_t from = 0;
        // Splits the keys at commas: 'CDS,gene' gives 'CDS' then 'gene', after which from is 9,
        // past the size of 8. 'CDS,' is refused at the empty key after the comma, ',CDS' is
        // refused at once, and an empty --type adds nothing.
        while (from <= featureTypes.size() && !featureTypes.empty()) {
            const std::size_t comma = std::min(featureTypes.find(',', from), featureTypes.size());
            if (comma == from)
                return usage("--type takes feature keys separated by commas, with none empty");
            settings.featureTypes.push_back(featureTypes.substr(from, comma - from));
            from = comma + 1;
        }
    }
    if (settings.command == Command::Translate) {
        // The parser limited --frame to the listed values, so std::stoi only ever sees 1, 2, 3,
        // -1, -2 or -3.
        if (translateFrame == "all")
            settings.frames = {1, 2, 3};
        else if (translateFrame == "6")
            settings.frames = {1, 2, 3, -1, -2, -3};
        else
            settings.frames = {std::stoi(translateFrame)};
        // Text that is not a number up to 1000 gives nullopt and so a null table, refused like a
        // number that codonTable does not know.
        const auto id = decimal(table, 1000);
        settings.table = id ? helixor::codonTable(static_cast<int>(*id)) : nullptr;
        if (settings.table == nullptr)
            return usage("--table takes the number of an NCBI genetic code (1 to 6, 9 to 16, "
                         "21 to 33), not '" +
                         table + "'");
        // One byte from 0x21 to 0x7E: printable ASCII without the space.
        if (stopSymbol.size() != 1 || static_cast<unsigned char>(stopSymbol[0]) < 0x21 ||
            static_cast<unsigned char>(stopSymbol[0]) > 0x7E)
            return usage("--stop-symbol takes one printable ASCII character");
        settings.stopSymbol = stopSymbol[0];
    }
    if (settings.command == Command::View) {
        // 0 stands for all frames; otherwise the parser allowed only 1, 2 or 3.
        settings.viewFrame = viewFrame == "all" ? 0 : std::stoi(viewFrame);
        settings.display = displayChoice == "double"        ? helixor::DisplayView::DoubleStrand
                           : displayChoice == "translation" ? helixor::DisplayView::Translation
                                                            : helixor::DisplayView::SingleStrand;
    }
    // When the primer options ask for a table, that path runs on its own and returns before the
    // per-record settings below.
    if (settings.command == Command::Primer && helixor::cli::wantsTable(primerOptions)) {
        if (const std::string e = helixor::cli::settlePrimerOptions(primerOptions); !e.empty())
            return usage(e);
        return helixor::cli::runPrimerTable(files, primerOptions, outputPath, settings.crlf,
                                            settings.threads);
    }
    if (settings.command == Command::Primer) {
        std::u16string sep;
        // Exactly one UTF-16 unit after decoding: a character outside the Basic Multilingual Plane
        // decodes to two units and is refused, as is invalid UTF-8.
        if (!helixor::cli::decodeUtf8(separator, sep) || sep.size() != 1)
            return usage("--decimal-separator takes exactly one character");
        settings.decimalSeparator = sep[0];
    }
    if (settings.command == Command::Find) {
        std::u16string check;
        // The pattern must be non-empty and valid UTF-8 before any input is read; the format is
        // BED unless tsv was chosen.
        if (settings.pattern.empty())
            return usage("PATTERN is empty; give the text to look for");
        if (!helixor::cli::decodeUtf8(settings.pattern, check))
            return usage("PATTERN is not valid UTF-8");
        settings.findFormat =
            findFormat == "tsv" ? helixor::cli::FindFormat::Tsv : helixor::cli::FindFormat::Bed;
    }
    return runInputs(files, settings, outputPath);
}
