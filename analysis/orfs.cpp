#include "analysis/orfs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <future>
#include <tuple>

namespace helixor {
namespace {

// Base codes in NCBI's order, T (or U) 0, C 1, A 2, G 3; anything else 4.
constexpr std::uint8_t otherBase = 4;

constexpr std::array<std::uint8_t, 256> baseCode = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(otherBase);
    const auto both = [&](char c, std::uint8_t code) {
        t[static_cast<unsigned char>(c)] = code;
        t[static_cast<unsigned char>(c + 32)] = code;
    };
    both('T', 0);
    both('U', 0);
    both('C', 1);
    both('A', 2);
    both('G', 3);
    return t;
}();

// T<->A, C<->G; other stays other.
constexpr std::array<std::uint8_t, 5> complementCode = {2, 3, 0, 1, otherBase};

// The code of the complement of each letter, for reading the minus strand in place.
constexpr std::array<std::uint8_t, 256> complementBaseCode = [] {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t k = 0; k < 256; ++k)
        t[k] = complementCode[baseCode[k]];
    return t;
}();

constexpr std::uint8_t stopFlag = 1;
constexpr std::uint8_t startFlag = 2;

// Flags of each codon of three base codes, indexed 25*a + 5*b + c.
using CodonFlags = std::array<std::uint8_t, 125>;

CodonFlags codonFlags(const CodonTable& table, StartCodonMode mode)
{
    CodonFlags flags{};
    const std::string_view starts = startCodons(table);
    for (unsigned a = 0; a < 4; ++a)
        for (unsigned b = 0; b < 4; ++b)
            for (unsigned c = 0; c < 4; ++c) {
                const unsigned ncbi = 16 * a + 4 * b + c;
                std::uint8_t f = 0;
                if (table.aminoAcids[ncbi] == '*')
                    f |= stopFlag;
                const bool atg = a == 2 && b == 0 && c == 3;
                if (mode == StartCodonMode::Atg ? atg : starts[ncbi] == 'M')
                    f |= startFlag;
                flags[25 * a + 5 * b + c] = f;
            }
    return flags;
}

// Finds the ORFs of one strand, read as a line or as a circle, in strand coordinates; Sign is
// 1 for the top strand, -1 for its reverse complement.
template <int Sign> class StrandScan {
public:
    // Reads `dna` itself: the top strand, or for Sign -1 its reverse complement, base by
    // base, with no copy of either.
    StrandScan(std::string_view dna, const CodonFlags& flags, const OrfSettings& settings,
               std::vector<Orf>& out)
        : dna_(reinterpret_cast<const unsigned char*>(dna.data())), flags_(flags),
          settings_(settings), out_(out), length_(dna.size())
    {
    }

    void linear()
    {
        for (std::size_t f = 0; f < 3; ++f) {
            starts_.clear();
            bool afterStop = false;
            std::size_t p = f;
            for (; p + 3 <= length_; p += 3)
                step(p, codonAt(p), afterStop);
            if (settings_.partial)
                emit(p, false);
        }
    }

    void circular()
    {
        if (length_ < 3)
            return;
        // Every codon of a circle whose length is no multiple of three lies on one reading
        // circle three turns long; otherwise each of three frames is a circle of one turn.
        const bool oneCircle = length_ % 3 != 0;
        const std::size_t turn = oneCircle ? 3 * length_ : length_;
        for (std::size_t f = 0; f < (oneCircle ? 1u : 3u); ++f) {
            std::size_t firstStop = turn + f; // none yet
            for (std::size_t v = f; v < f + turn; v += 3)
                if ((flags_[wrappedCodon(v)] & stopFlag) != 0) {
                    firstStop = v;
                    break;
                }
            if (firstStop >= f + turn)
                continue; // no stop anywhere: no ORF ends
            starts_.clear();
            bool afterStop = true;
            for (std::size_t v = firstStop + 3; v <= firstStop + turn; v += 3)
                step(v, wrappedCodon(v), afterStop);
        }
    }

private:
    unsigned code(std::size_t p) const
    {
        return Sign > 0 ? baseCode[dna_[p]] : complementBaseCode[dna_[length_ - 1 - p]];
    }

    unsigned codonAt(std::size_t p) const
    {
        if (Sign > 0)
            return 25u * baseCode[dna_[p]] + 5u * baseCode[dna_[p + 1]] + baseCode[dna_[p + 2]];
        const unsigned char* q = dna_ + (length_ - 1 - p);
        return 25u * complementBaseCode[q[0]] + 5u * complementBaseCode[q[-1]] +
               complementBaseCode[q[-2]];
    }

    unsigned wrappedCodon(std::size_t v) const
    {
        return 25u * code(v % length_) + 5u * code((v + 1) % length_) + code((v + 2) % length_);
    }

    void step(std::size_t p, unsigned codon, bool& afterStop)
    {
        const std::uint8_t f = flags_[codon];
        if ((f & stopFlag) != 0) {
            emit(p + 3, true);
            starts_.clear();
            afterStop = true;
            return;
        }
        if (!starts_.empty() && !settings_.nested)
            return;
        if (settings_.starts == StartCodonMode::Any) {
            if (afterStop || settings_.partial)
                starts_.push_back(Start{p, !afterStop});
        } else if ((f & startFlag) != 0) {
            starts_.push_back(Start{p, false});
        }
    }

    void emit(std::size_t end, bool hasStop)
    {
        for (const Start& s : starts_) {
            if (end - s.position < settings_.minLengthNucleotides || end - s.position < 3)
                continue;
            Orf orf;
            const std::size_t size = end - s.position;
            const std::size_t at = s.position % length_;
            orf.frame = Sign * static_cast<int>(at % 3 + 1);
            orf.hasStop = hasStop;
            orf.opensAtEnd = s.opensAtEnd;
            if (Sign > 0) {
                orf.start = at;
            } else {
                const std::size_t last = end % length_;
                orf.start = (length_ - last) % length_;
                if (!settings_.circular)
                    orf.start = length_ - end;
            }
            orf.end = orf.start + size;
            out_.push_back(orf);
        }
    }

    struct Start {
        std::size_t position;
        bool opensAtEnd;
    };

    const unsigned char* dna_;
    const CodonFlags& flags_;
    const OrfSettings& settings_;
    std::vector<Orf>& out_;
    std::size_t length_;
    std::vector<Start> starts_;
};

// Each letter in upper case, and the upper-case IUPAC complement of each letter (U gives A;
// N, S, W and any other letter stay as they are).
constexpr std::array<char, 256> upperLetter = [] {
    std::array<char, 256> t{};
    for (std::size_t k = 0; k < 256; ++k)
        t[k] = static_cast<char>(k >= 'a' && k <= 'z' ? k - 32 : k);
    return t;
}();

constexpr std::array<char, 256> complementLetter = [] {
    std::array<char, 256> t = upperLetter;
    constexpr std::string_view from = "ACGTURYKMBVDH";
    constexpr std::string_view to = "TGCAAYRMKVBHD";
    for (std::size_t k = 0; k < 256; ++k)
        for (std::size_t x = 0; x < from.size(); ++x)
            if (upperLetter[k] == from[x])
                t[k] = to[x];
    return t;
}();

char upper(char c)
{
    return upperLetter[static_cast<unsigned char>(c)];
}

char complementOf(char c)
{
    return complementLetter[static_cast<unsigned char>(c)];
}

} // namespace

std::vector<Orf> findOrfs(std::string_view dna, const OrfSettings& settings)
{
    std::vector<Orf> orfs;
    const std::size_t n = dna.size();
    if (n < 3)
        return orfs;
    const CodonTable& table = settings.table != nullptr ? *settings.table : *codonTable(1);
    const CodonFlags flags = codonFlags(table, settings.starts);

    OrfSettings used = settings;
    if (settings.circular)
        used.partial = false; // a circle has no end to run into
    // The minus strand is read on a thread of its own when the sequence is long enough to pay
    // for one.
    std::vector<Orf> minus;
    const auto scanMinus = [&] {
        StrandScan<-1> bottom(dna, flags, used, minus);
        if (settings.circular)
            bottom.circular();
        else
            bottom.linear();
    };
    std::future<void> other;
    if (n >= (1u << 20))
        other = std::async(std::launch::async, scanMinus);
    StrandScan<1> top(dna, flags, used, orfs);
    if (settings.circular)
        top.circular();
    else
        top.linear();
    if (other.valid())
        other.get();
    else
        scanMinus();
    orfs.insert(orfs.end(), minus.begin(), minus.end());
    std::sort(orfs.begin(), orfs.end(), [](const Orf& a, const Orf& b) {
        return std::tuple(a.start, a.end, -a.frame) < std::tuple(b.start, b.end, -b.frame);
    });
    return orfs;
}

std::array<std::vector<std::size_t>, 6> stopCodonPositions(std::string_view dna,
                                                           const CodonTable& table)
{
    std::array<std::vector<std::size_t>, 6> out;
    const std::size_t n = dna.size();
    if (n < 3)
        return out;
    const CodonFlags flags = codonFlags(table, StartCodonMode::Atg);
    const auto code = [&](std::size_t k) { return baseCode[static_cast<unsigned char>(dna[k])]; };
    for (std::size_t p = 0; p + 3 <= n; ++p) {
        const std::uint8_t a = code(p);
        const std::uint8_t b = code(p + 1);
        const std::uint8_t c = code(p + 2);
        if ((flags[25u * a + 5u * b + c] & stopFlag) != 0)
            out[p % 3].push_back(p);
        // The same three bases read on the minus strand: complement of c, b, a.
        if ((flags[25u * complementCode[c] + 5u * complementCode[b] + complementCode[a]] &
             stopFlag) != 0)
            out[3 + (n - 3 - p) % 3].push_back(p);
    }
    return out;
}

std::string orfBases(std::string_view dna, const Orf& orf)
{
    const std::size_t n = dna.size();
    if (n == 0)
        return {};
    std::string out(orf.lengthNucleotides(), '\0');
    const std::size_t size = out.size();
    if (orf.end <= n) {
        // Within the sequence: no wrapping to reckon with.
        if (orf.minusStrand()) {
            for (std::size_t k = 0; k < size; ++k)
                out[k] = complementOf(dna[orf.end - 1 - k]);
        } else {
            for (std::size_t k = 0; k < size; ++k)
                out[k] = upper(dna[orf.start + k]);
        }
        return out;
    }
    for (std::size_t k = 0; k < size; ++k) {
        if (orf.minusStrand())
            out[k] = complementOf(dna[(orf.end - 1 - k) % n]);
        else
            out[k] = upper(dna[(orf.start + k) % n]);
    }
    return out;
}

std::string orfProtein(std::string_view dna, const Orf& orf, const CodonTable& table)
{
    const std::string bases = orfBases(dna, orf);
    std::string protein = translateFrame(bases, 0, table, '*');
    if (orf.hasStop && !protein.empty() && protein.back() == '*')
        protein.pop_back();
    if (!protein.empty()) {
        const std::size_t i = 16 * baseCode[static_cast<unsigned char>(bases[0])] +
                              4 * baseCode[static_cast<unsigned char>(bases[1])] +
                              baseCode[static_cast<unsigned char>(bases[2])];
        if (i < 64 && startCodons(table)[i] == 'M')
            protein[0] = 'M';
    }
    return protein;
}

} // namespace helixor
