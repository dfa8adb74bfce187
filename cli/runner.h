#pragma once

#include "annotation/featureexport.h"
#include "cli/bytefunctions.h"
#include "cli/finder.h"
#include "cli/output.h"
#include "seqio/bytesource.h"
#include "sequence/geneticcodes.h"
#include "sequence/primer.h"
#include "translate/layout.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    Convert,  // the records as they are, in another format (whole records only)
    Features, // the records' features listed (whole records only)
};

// The format of the records a command writes: FASTA (FASTQ for FASTQ input) as read, or the
// one asked for with -O.
enum class OutputFormat { AsRead, Fasta, GenBank, Embl };

struct Settings {
    Command command = Command::Complement;
    std::optional<std::size_t> width; // line width of sequence output, when given
    bool crlf = false;
    unsigned threads = 1;
    // translate
    std::vector<int> frames{1}; // 1, 2, 3 forward; -1, -2, -3 on the reverse complement
    const CodonTable* table = nullptr;
    char stopSymbol = '-';
    bool resolveAmbiguous = false;
    // view
    int viewFrame = 0;
    DisplayView display = DisplayView::SingleStrand;
    // primer
    char16_t decimalSeparator = u'.';
    // find
    std::string pattern;
    bool bothStrands = false;
    bool degenerate = false;
    FindFormat findFormat = FindFormat::Bed;
    // records written again (-O), convert
    OutputFormat outputFormat = OutputFormat::AsRead;
    // features
    annotation::FeatureFormat featureFormat = annotation::FeatureFormat::Bed;
    std::vector<std::string> featureTypes; // all when empty
};

// Whether the command keeps the sequence's length, position for position.
bool keepsLength(Command command);
// The width of a record's sequence lines: the one asked for, else the input's line length for
// the commands that keep the length (0: one line), else 60.
inline std::size_t sequenceWidth(std::optional<std::size_t> asked, Command command,
                                 std::size_t lineLength)
{
    return asked.value_or(keepsLength(command) ? lineLength : 60);
}
// Whether the command needs a record's whole sequence at once.
bool needsWholeRecord(Command command);

// The command's work on a record's sequence and quality (empty for FASTA) that are known to be
// ASCII; for the commands that write records again.
void workOnAscii(Command command, std::string& seq, std::string& qual);
// The same for any UTF-8 sequence: characters of several bytes go through the UTF-16 forms,
// and the clean-ups keep none of them (nor their quality). True when the result is ASCII.
bool workOnRecord(Command command, std::string& seq, std::string& qual);

struct RecordInfo {
    unsigned long long number = 0; // counted over all inputs
    bool hasHeader = false;
    bool fastq = false;
    std::string header; // the header line as read, without '>' or '@'
    std::string id;
    std::string description;
};

// A record, or a stretch of a long record's sequence, on its way through the command.
// Appends the translation of each frame the settings ask for of `dna` (cleaned DNA, turned
// into its reverse complement for the negative frames), each frame a record of its own.
// `spill`, when given, is called now and then to send out what the text holds.
void appendTranslation(const Settings& settings, const RecordInfo& record, std::string& dna,
                       std::string_view lineBreak, std::string& text,
                       const std::function<void()>* spill = nullptr);

struct Job {
    std::shared_ptr<const RecordInfo> record;
    std::string seq;
    std::string qual;
    std::size_t offset = 0;  // of seq[0] in the record's sequence, in UTF-16 units
    std::size_t context = 0; // bytes at the start of seq that the previous stretch ended with
    bool first = true;
    bool last = true;
    // Characters of the record's first sequence line when more lines follow, else 0; none
    // while that line goes on past this stretch.
    std::optional<std::size_t> lineLength;
    // Results.
    bool ascii = false;  // seq is known to be ASCII after the work, so lines need no counting
    bool inTurn = false; // worked on when every job before it is written: may write as it goes
    std::string text;    // finished output bytes (translate, view, find)
    PrimerStats stats;
};

// Runs the command over inputs: records, and stretches of long records, are worked on by up
// to `threads` threads in batches, and written in input order.
class Runner {
public:
    Runner(Settings settings, Output& out);
    ~Runner();

    // One input, read to its end. Throws seqio::SequenceFileError for a bad input; nothing of
    // that input is written after the error.
    void run(seqio::ByteSource& input);
    // Reads an input to its end without working on it: is it readable?
    static void check(seqio::ByteSource& input);
    // Writes every result still pending.
    void drain();
    // Drops every result still pending (after a failure).
    void discard();

private:
    void submit(Job job);
    void sendBatch();
    void work(Job& job) const;
    void write(Job& job);
    void findHits(Job& job) const;
    void translate(Job& job) const;

    Settings settings_;
    Output& out_;
    std::optional<Finder> finder_;
    std::size_t records_ = 0;

    std::vector<Job> batch_;
    std::size_t batchBytes_ = 0;
    std::deque<std::future<std::vector<Job>>> pending_;

    // Writer state of the record being written.
    std::size_t column_ = 0;
    PrimerStats stats_;
};

} // namespace helixor::cli
