/*
 * Builds the tab-separated primer table. The option strings are checked and turned into duplex
 * conditions, the records of every input are read into (identifier, sequence) pairs, and each
 * primer, or each pair of primers, becomes one line of figures from the thermodynamics and
 * structure functions. settlePrimerOptions has to run before primerTableLines or runPrimerTable,
 * because only it fills o.conditions from the option strings. The lines are computed into slots of
 * a vector sized in advance, spread over threads, and written out only once all of them are done.
 * Figures that cannot be computed are written as NA.
 */
#include "cli/primercommand.h"

#include "analysis/secondarystructure.h"
#include "cli/bytefunctions.h"
#include "cli/output.h"
#include "seqio/bytesource.h"
#include "seqio/recordreader.h"
#include "seqio/sequencefile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <new>
#include <optional>

namespace helixor::cli {
namespace {

// Builds the whole message line first and writes it to standard error with a single fwrite call.
void complain(const std::string& text)
{
    std::string line = "helixor-cli: " + text + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// A decimal number with a point, whatever the locale.
std::string fixed(double value, int decimals)
{
    // NaN and infinities are written as NA, never as "inf" or "nan".
    if (!std::isfinite(value))
        return "NA";
    char buffer[64];
    // to_chars ignores the locale, so the decimal separator is always a point.
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string s(buffer, r.ptr);
    // Example: -0.001 with 2 decimals gives "-0.00"; nothing but '-', '0' and '.' remains, so the
    // sign is dropped and "0.00" is written.
    if (s.starts_with("-") && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1); // no "-0.00"
    return s;
}

// Accepts only text that is, as a whole, one finite number of 0 or more. "1.5" gives 1.5, while
// "", "1.5mM", "-1", "inf" and "nan" all give nullopt.
std::optional<double> concentration(const std::string& text)
{
    double v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

// The columns follow the header line of primerTableLines: id, length, G/C %, Wallace Tm,
// nearest-neighbour Tm, dG37, hairpin dG and self-dimer dG.
std::string singleLine(const std::string& id, const std::string& sequence,
                       const DuplexConditions& c)
{
    const PrimerStats stats = primerStatsOf(sequence);
    std::string line = id;
    line += '\t' + std::to_string(stats.length);
    line += '\t' + fixed(gcPercent(stats), 1);
    line += '\t' + fixed(stats.tm, 1);
    const std::optional<std::string> bases = primerBases(sequence);
    // nearestNeighbour runs only when primerBases accepted the sequence; if either step gives
    // nothing, all four nearest-neighbour and structure columns are NA.
    const std::optional<NearestNeighbour> nn = bases ? nearestNeighbour(*bases, c) : std::nullopt;
    if (!nn) {
        line += "\tNA\tNA\tNA\tNA";
        return line;
    }
    line += '\t' + fixed(nn->meltingCelsius, 2);
    line += '\t' + fixed(nn->freeEnergyKcalPerMol, 2);
    // Sequences longer than maxStructureBases still get their melting figures, but NA for hairpin
    // and self-dimer.
    if (bases->size() > maxStructureBases) {
        line += "\tNA\tNA";
        return line;
    }
    const auto h = hairpin(*bases, c);
    // An empty hairpin or dimer result is written as 0.00, not as NA.
    line += '\t' + fixed(h ? h->freeEnergyKcalPerMol : 0.0, 2);
    const auto d = dimer(*bases, *bases, c);
    line += '\t' + fixed(d ? d->freeEnergyKcalPerMol : 0.0, 2);
    return line;
}

// a and b are (identifier, sequence) pairs. The columns are the heterodimer dG and Tm, then the
// 3'-end dimer dG with each primer in turn as the first argument.
std::string pairLine(const std::pair<std::string, std::string>& a,
                     const std::pair<std::string, std::string>& b, const DuplexConditions& c)
{
    std::string line = a.first + '\t' + b.first;
    const std::optional<std::string> x = primerBases(a.second);
    const std::optional<std::string> y = primerBases(b.second);
    // Because of the min, all four columns are NA only when either sequence is rejected or empty,
    // or when both are longer than maxStructureBases; a single long sequence still gets figures.
    if (!x || !y || x->empty() || y->empty() ||
        std::min(x->size(), y->size()) > maxStructureBases) {
        line += "\tNA\tNA\tNA\tNA";
        return line;
    }
    const auto d = dimer(*x, *y, c);
    line += '\t' + fixed(d ? d->freeEnergyKcalPerMol : 0.0, 2);
    // When no dimer forms, dG is written as 0.00 but Tm as NA.
    line += '\t' + (d ? fixed(d->meltingCelsius, 2) : std::string("NA"));
    const auto e1 = dimer(*x, *y, c, DimerAlignment::ThreePrime);
    line += '\t' + fixed(e1 ? e1->freeEnergyKcalPerMol : 0.0, 2);
    // The same 3'-end alignment, with the arguments in the other order.
    const auto e2 = dimer(*y, *x, c, DimerAlignment::ThreePrime);
    line += '\t' + fixed(e2 ? e2->freeEnergyKcalPerMol : 0.0, 2);
    return line;
}

} // namespace

// The concentrations are bound as strings, not as numbers, so that settlePrimerOptions can check
// them and word its own message; their defaults are the initial strings of PrimerOptions.
void addPrimerTableOptions(CLI::App& primer, PrimerOptions& o)
{
    primer
        .add_option("--format", o.format,
                    "report (default): the Primer Check report; tsv: one line per primer of "
                    "identifier, length, G/C %, Wallace Tm, nearest-neighbour Tm, dG37, "
                    "hairpin dG, self-dimer dG")
        ->check(CLI::IsMember({"report", "tsv"}));
    primer.add_option("--na", o.na, "Monovalent cations in mM (default 50; tsv only)");
    primer.add_option("--mg", o.mg, "Mg2+ in mM (default 1.5; tsv only)");
    primer.add_option("--dntp", o.dntp, "dNTP in mM (default 0.6; tsv only)");
    primer.add_option("--oligo", o.oligo,
                      "Each strand's concentration in nM (default 50; tsv only)");
    primer
        .add_option(
            "--salt", o.salt,
            "Salt correction: santalucia (default), owczarzy2004 or owczarzy2008 (tsv only)")
        ->check(CLI::IsMember({"santalucia", "owczarzy2004", "owczarzy2008"}));
    primer.add_flag("--pair", o.pair,
                    "Take the records two by two: the heterodimer and 3'-end dimers of each pair "
                    "(tsv only)");
}

std::string settlePrimerOptions(PrimerOptions& o)
{
    const auto read = [](const std::string& text, const char* name, double& into) {
        const std::optional<double> v = concentration(text);
        if (!v)
            return std::string(name) +
                   " takes a concentration as a decimal number of 0 or more, not '" + text + "'";
        into = *v;
        return std::string();
    };
    // The braced list calls read for all four options before the loop looks at any result. The
    // first non-empty message, in the order --na, --mg, --dntp, --oligo, is returned, and values
    // that parsed are already stored in conditions by then.
    for (const std::string& e : {read(o.na, "--na", o.conditions.monovalentMillimolar),
                                 read(o.mg, "--mg", o.conditions.divalentMillimolar),
                                 read(o.dntp, "--dntp", o.conditions.dntpMillimolar),
                                 read(o.oligo, "--oligo", o.conditions.oligoNanomolar)})
        if (!e.empty())
            return e;
    // An --oligo of 0 passes concentration() but is refused here. --na 0 with a non-zero --mg is
    // accepted, because one kind of ion is enough.
    if (o.conditions.oligoNanomolar <= 0)
        return "--oligo takes a concentration above 0";
    if (o.conditions.monovalentMillimolar <= 0 && o.conditions.divalentMillimolar <= 0)
        return "--na and --mg cannot both be 0: a duplex needs ions to melt from";
    // Any other text falls to SantaLucia1998; the IsMember check leaves only "santalucia" by then.
    o.conditions.saltCorrection = o.salt == "owczarzy2004"   ? SaltCorrection::Owczarzy2004
                                  : o.salt == "owczarzy2008" ? SaltCorrection::Owczarzy2008
                                                             : SaltCorrection::SantaLucia1998;
    return {};
}

std::vector<std::string>
primerTableLines(const std::vector<std::pair<std::string, std::string>>& primers,
                 const PrimerOptions& o, unsigned threads)
{
    std::vector<std::string> lines;
    if (o.pair)
        lines.emplace_back("id_1\tid_2\tdimer_dg\tdimer_tm\tend_dimer_dg_1\tend_dimer_dg_2");
    else
        lines.emplace_back(
            "id\tlength\tgc_percent\ttm_wallace\ttm_nn\tdg37\thairpin_dg\tself_dimer_dg");
    // With --pair, records 2k and 2k+1 make line k; runPrimerTable refuses an odd count before
    // this is called.
    const std::size_t count = o.pair ? primers.size() / 2 : primers.size();
    // Sizing the vector before any thread starts lets each worker write only its own slots (line k
    // goes to slot k+1), so no locking is needed.
    lines.resize(count + 1);
    const auto work = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            lines[k + 1] = o.pair ? pairLine(primers[2 * k], primers[2 * k + 1], o.conditions)
                                  : singleLine(primers[k].first, primers[k].second, o.conditions);
    };
    // At least one part and at most one part per 64 lines. Example: 200 lines with 8 threads gives
    // clamp(8, 1, 3) = 3 parts; 50 lines always gives 1 part, run on the calling thread.
    const std::size_t parts =
        std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(1, count / 64));
    std::vector<std::future<void>> running;
    // Part p covers [count*p/parts, count*(p+1)/parts). With 200 lines in 3 parts the ranges are
    // 0–66, 66–133 and 133–200, with no gap or overlap.
    for (std::size_t p = 1; p < parts; ++p)
        running.push_back(
            std::async(std::launch::async, work, count * p / parts, count * (p + 1) / parts));
    // The calling thread works through part 0 itself.
    work(0, count / parts);
    // get() waits for each part and rethrows any exception a worker threw.
    for (auto& r : running)
        r.get();
    return lines;
}

int runPrimerTable(const std::vector<std::string>& files, const PrimerOptions& o,
                   const std::string& outputPath, bool crlf, unsigned threads)
{
    std::vector<std::string> inputs = files;
    // No file arguments means standard input, named "-".
    if (inputs.empty())
        inputs.push_back("-");
    // Checked before any input is read or the output is opened.
    if (const auto same = inputThatIsOutput(inputs, outputPath)) {
        complain(*same + ": is also the output; write the output to another file");
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> primers;
    try {
        for (const std::string& path : inputs) {
            seqio::ByteSource input(path);
            seqio::RecordReader reader(input);
            seqio::RecordStretch record;
            while (reader.next(record)) {
                // A record without a header is named by its 1-based position among all records
                // read so far, across all inputs. For example, the third record overall is named
                // "3".
                const std::string id =
                    record.hasHeader ? record.id : std::to_string(primers.size() + 1);
                primers.emplace_back(id, std::move(record.sequence));
            }
        }
    } catch (const seqio::SequenceFileError& e) {
        complain(e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        complain("the inputs are too large for the memory of this machine");
        return 1;
    }
    // The count covers all inputs together, so a pair may take its two records from different
    // files.
    if (o.pair && primers.size() % 2 != 0) {
        complain("--pair takes the records two by two, and the inputs hold an odd number (" +
                 std::to_string(primers.size()) + ")");
        return 1;
    }
    try {
        // Every line is computed before the output is created.
        const std::vector<std::string> lines = primerTableLines(primers, o, threads);
        std::unique_ptr<Output> out = outputPath.empty()
                                          ? std::make_unique<Output>(crlf)
                                          : std::make_unique<Output>(outputPath, crlf);
        for (const std::string& line : lines) {
            out->bytes(line);
            out->lineBreak();
        }
        // Called only after every line has been passed to the output.
        out->commit();
    } catch (const seqio::SequenceFileError& e) {
        complain(e.what());
        return 1;
    }
    return 0;
}

} // namespace helixor::cli
