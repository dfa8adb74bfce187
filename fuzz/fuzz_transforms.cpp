// The clean-up filters, the strand transforms and the case mappings against plain reference
// versions, with their invariants: the same length where the behaviour keeps it; complement
// twice is identity but for U and u (which come back as T and t); reverse twice is identity.
// The byte forms give what the UTF-16 forms give on the same text made ASCII, in place too.

#include "fuzz/fuzzinput.h"
#include "sequence/bytes.h"
#include "sequence/sequence.h"

namespace {

using namespace helixor;
using helixor::fuzz::Input;
using helixor::fuzz::isHigh;
using helixor::fuzz::isLow;

// Units of 256 and above are never members; 128 to 255 become negative chars and match no ASCII
// member.
bool inSet(char16_t u, std::string_view members)
{
    return u < 256 && members.find(static_cast<char>(u)) != std::string_view::npos;
}

// Reference for the clean-up filters: the member units kept in their order, all others dropped.
std::u16string keepOnly(std::u16string_view text, std::string_view members)
{
    std::u16string out;
    for (char16_t u : text)
        if (inSet(u, members))
            out.push_back(u);
    return out;
}

// CleanDNA must keep exactly these: bases, U and ambiguity codes in both cases. The protein set
// adds the other amino-acid letters and '-'.
constexpr std::string_view dnaLetters = "ABCDGHKMNRSTUVWYabcdghkmnrstuvwy";
constexpr std::string_view proteinLetters = "ABCDEFGHIKLMNPQRSTUVWXYZabcdefghiklmnpqrstuvwxyz-";

// U and u become T and t first, so they complement to A and a. Then each unit found in `from`
// takes the unit at the same index in `to`, so R (index 10) becomes Y; other units stay.
std::u16string referenceComplement(std::u16string_view text)
{
    constexpr std::u16string_view from = u"ATCGBVDHKMRYatcgbvdhkmry";
    constexpr std::u16string_view to = u"TAGCVBHDMKYRtagcvbhdmkyr";
    std::u16string t = replaceAll(replaceAll(text, u"U", u"T"), u"u", u"t");
    for (char16_t& u : t) {
        const std::size_t at = from.find(u);
        if (at != std::u16string_view::npos)
            u = to[at];
    }
    return t;
}

// An index past the end gives false, so callers may look one beyond the last unit.
bool lowerAt(std::u16string_view t, std::size_t i)
{
    return i < t.size() && isLow(t[i]);
}

// Reversal by characters: a high surrogate followed by a low one is one character.
std::u16string referenceReverse(std::u16string_view text)
{
    std::u16string out;
    std::size_t i = text.size();
    while (i > 0) {
        // A valid pair is copied in its own order so it is still a valid pair after reversal.
        if (i >= 2 && isLow(text[i - 1]) && isHigh(text[i - 2])) {
            out.push_back(text[i - 2]);
            out.push_back(text[i - 1]);
            i -= 2;
            continue;
        }
        const char16_t u = text[i - 1];
        // CR and LF swap so a line ending survives: "\r\n" is read back as '\n','\r' and swapped
        // to "\r\n".
        out.push_back(u == u'\r' ? u'\n' : u == u'\n' ? u'\r' : u);
        --i;
    }
    return out;
}

// A lone low surrogate directly before a lone high one pairs up once reversed; reverse twice
// is identity on every text without that.
bool hasLoneLowBeforeLoneHigh(std::u16string_view t)
{
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        // In DC00 D800 both units are lone; reversed they become the pair D800 DC00, which a
        // second reversal keeps whole.
        const bool loneLow = isLow(t[i]) && !(i > 0 && isHigh(t[i - 1]));
        const bool loneHigh = isHigh(t[i + 1]) && !lowerAt(t, i + 2);
        if (loneLow && loneHigh)
            return true;
    }
    return false;
}

// Each unit must map as refMap does. The inverted form takes the lower form when it differs, else
// the upper: 'A' gives 'a', 'a' gives 'A'.
void checkCase(std::u16string_view text)
{
    const std::u16string lower = lowerCase(text);
    const std::u16string upper = upperCase(text);
    const std::u16string inverted = invertCase(text);
    HX_CHECK(lower.size() == text.size());
    HX_CHECK(upper.size() == text.size());
    HX_CHECK(inverted.size() == text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        const char16_t l = fuzz::refMap(u, false);
        HX_CHECK(lower[i] == l);
        HX_CHECK(upper[i] == fuzz::refMap(u, true));
        HX_CHECK(inverted[i] == (l != u ? l : fuzz::refMap(u, true)));
        HX_CHECK(lowerUnit(u) == l);
    }
}

// Aborts on any unit of 0x80 or more rather than cutting it to a byte.
std::string narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t u : text) {
        HX_CHECK(u < 0x80);
        out.push_back(static_cast<char>(u));
    }
    return out;
}

// f is the byte form, fOut the form writing to a buffer, g the UTF-16 reference whose result is
// narrowed.
template <typename Bytes, typename BytesOut, typename Units>
void checkBytes(std::string_view bytes, std::u16string_view units, Bytes f, BytesOut fOut, Units g)
{
    const std::string expected = narrow(g(units));
    HX_CHECK(f(bytes) == expected);
    std::string inPlace(bytes);
    // The output pointer is the input's own buffer, so the in-place use is what is tested.
    fOut(inPlace, inPlace.data());
    HX_CHECK(inPlace == expected);
}

void checkByteForms(std::u16string_view text)
{
    std::u16string units(text);
    // Keeping the low 7 bits makes every unit ASCII: 0xD800 becomes 0, 0x00E9 becomes 0x69.
    for (char16_t& u : units)
        u = static_cast<char16_t>(u & 0x7F);
    std::string bytes(units.begin(), units.end());
    HX_CHECK(isAscii(bytes));
    using B = std::string (*)(std::string_view);
    using O = void (*)(std::string_view, char*);
    using U = std::u16string (*)(std::u16string_view);
    // The function-pointer casts pick each overload, which share one name.
    checkBytes(bytes, units, B(Complement), O(Complement), U(Complement));
    checkBytes(bytes, units, B(reverseText), O(reverseText), U(reverseText));
    checkBytes(bytes, units, B(reverseComplement), O(reverseComplement), U(reverseComplement));
    checkBytes(bytes, units, B(replaceUWithT), O(replaceUWithT), U(replaceUWithT));
    checkBytes(bytes, units, B(replaceTWithU), O(replaceTWithU), U(replaceTWithU));
    checkBytes(bytes, units, B(lowerCase), O(lowerCase), U(lowerCase));
    checkBytes(bytes, units, B(upperCase), O(upperCase), U(upperCase));
    checkBytes(bytes, units, B(invertCase), O(invertCase), U(invertCase));
    for (bool dna : {true, false}) {
        const std::string expected = narrow(dna ? CleanDNA(units) : CleanProtein(units));
        HX_CHECK((dna ? CleanDNA(bytes) : CleanProtein(bytes)) == expected);
        std::string inPlace = bytes;
        // The clean forms return the new length; the tail beyond it is cut off before comparing.
        inPlace.resize(dna ? CleanDNA(inPlace, inPlace.data())
                           : CleanProtein(inPlace, inPlace.data()));
        HX_CHECK(inPlace == expected);
    }
    if (!bytes.empty()) {
        // Setting the high bit of one byte must make isAscii report false.
        bytes[bytes.size() / 2] = static_cast<char>(0x80 | bytes[bytes.size() / 2]);
        HX_CHECK(!isAscii(bytes));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    // The mode byte picks how every text is read (see Input::text) and, with bit 0x40, whether the
    // text is repeated.
    const std::uint8_t mode = in.byte();
    // A short from/to pair for replaceAll, then the text.
    const std::u16string from = in.shortText(3, mode);
    const std::u16string to = in.shortText(3, mode);
    std::u16string text = in.rest(mode);
    if ((mode & 0x40) != 0 && !text.empty()) {
        // Long texts cross the blocks of the vectorised loops.
        const std::size_t copies = std::min<std::size_t>(64, 2500 / text.size() + 1);
        std::u16string longer;
        for (std::size_t i = 0; i < copies; ++i)
            longer += text;
        text = std::move(longer);
    }

    HX_CHECK(CleanDNA(text) == keepOnly(text, dnaLetters));
    HX_CHECK(CleanProtein(text) == keepOnly(text, proteinLetters));

    const std::u16string complement = Complement(text);
    HX_CHECK(complement == referenceComplement(text));
    // Complement twice returns the text, except that U and u come back as T and t.
    HX_CHECK(Complement(complement) == replaceUWithT(text));

    const std::u16string reversed = reverseText(text);
    HX_CHECK(reversed.size() == text.size());
    HX_CHECK(reversed == referenceReverse(text));
    // Only without a lone low before a lone high, which would pair up on the first reversal.
    if (!hasLoneLowBeforeLoneHigh(text))
        HX_CHECK(reverseText(reversed) == text);

    HX_CHECK(replaceUWithT(text) == replaceAll(replaceAll(text, u"U", u"T"), u"u", u"t"));
    HX_CHECK(replaceTWithU(text) == replaceAll(replaceAll(text, u"T", u"U"), u"t", u"u"));

    // replaceAll against a left-to-right scan that never rescans what it put in.
    std::u16string expected;
    if (from.empty()) {
        expected = text;
    } else {
        std::size_t i = 0;
        while (i < text.size()) {
            // Near the end the compared stretch is shorter than `from` and never equal. With from
            // "aa", text "aaa" gives `to` then "a".
            if (text.compare(i, from.size(), from) == 0) {
                expected += to;
                i += from.size();
            } else {
                expected.push_back(text[i++]);
            }
        }
    }
    HX_CHECK(replaceAll(text, from, to) == expected);
    // The one-unit replacement must agree with replaceAll.
    if (from.size() == 1 && to.size() == 1)
        HX_CHECK(replaceUnit(text, from[0], to[0]) == expected);

    checkCase(text);
    checkByteForms(text);
    return 0;
}
