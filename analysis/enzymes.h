#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::analysis {

// One cut of both strands. Each position is the number of top-strand bases before the cut,
// counted from the first base of the site: EcoRI (G^AATTC) cuts at 1 and 5, BsaI
// (GGTCTC(1/5)) at 7 and 11, BaeI's first cut ((10/15)ACNNNNGTAYC) at -10 and -15.
struct CutPair {
    int top = 0;
    int bottom = 0;
    friend bool operator==(const CutPair&, const CutPair&) = default;
};

struct Enzyme {
    std::string name;
    std::string site;          // IUPAC codes, upper case, 5'->3' on the top strand
    std::vector<CutPair> cuts; // none when the cut is not known, two for an enzyme that
                               // cuts on both sides of its site
    std::string suppliers;     // REBASE's letters of the companies that sell it

    bool sold() const { return !suppliers.empty(); }
};

// A line of an enzyme table that cannot be read; what() names the line.
class EnzymeTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the tab-separated table written by scripts/make-enzymes.py: name, site, top1,
// bottom1, top2, bottom2, suppliers; '#' lines are comments. Throws EnzymeTableError.
std::vector<Enzyme> parseEnzymeTable(std::string_view text);

// REBASE's enzymes as built into the program, parsed on first use, in name order.
const std::vector<Enzyme>& rebaseEnzymes();
// The comment lines at the head of the built-in table (source, release, citation).
std::string rebaseCitation();

// The enzyme of that name, compared without regard to ASCII case; null when there is none.
const Enzyme* findEnzyme(const std::vector<Enzyme>& enzymes, std::string_view name);

// The IUPAC complement of one code (upper case); anything else is returned as it is.
char complementCode(char code);
std::string reverseComplementSite(std::string_view site);
// A site that reads the same on both strands, so that it is searched once.
bool isPalindromic(std::string_view site);

// The site with its cuts marked as REBASE writes them: G^AATTC for a cut inside the site that
// is the same on both strands, else GGTCTC(1/5), (10/15)ACNNNNGTAYC(12/7); the bare site when
// the cut is not known.
std::string markedSite(const Enzyme& enzyme);

} // namespace helixor::analysis
