#pragma once

// Helpers shared by the fuzz targets: turning the fuzzer's bytes into texts, numbers and
// choices, and a check that stops the run with a readable message.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace helixor::fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

#define HX_CHECK(condition)                                                                        \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::helixor::fuzz::fail(__FILE__, __LINE__, #condition);                                 \
    } while (false)

// Reads the fuzzer's bytes front to back; past the end every read gives 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t left() const { return size_ - pos_; }

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t u16()
    {
        const auto lo = byte();
        return static_cast<std::uint16_t>(lo | (byte() << 8));
    }
    std::uint64_t u64()
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{byte()} << (8 * i);
        return v;
    }
    // A number in [0, bound], bound < 65536, from two bytes.
    std::size_t upTo(std::size_t bound) { return bound == 0 ? 0 : u16() % (bound + 1); }

    // The rest of the input as a text, in the way `mode` says (see text()).
    std::u16string rest(std::uint8_t mode) { return text(left(), mode); }

    // A text of up to `maxUnits` units. Mode 0-2 (of mode % 4): each byte picks a unit from a
    // pool of the units that matter to sequence text (bases of both cases, U, ">", CR, LF,
    // blanks, digits, NUL, lone surrogates, letters with case outside ASCII); mode 3: raw
    // little-endian UTF-16, so any unit at all can appear.
    std::u16string text(std::size_t maxUnits, std::uint8_t mode)
    {
        std::u16string out;
        if (mode % 4 == 3) {
            while (out.size() < maxUnits && left() >= 2)
                out.push_back(static_cast<char16_t>(u16()));
            return out;
        }
        while (out.size() < maxUnits && !empty())
            out.push_back(poolUnit(byte()));
        return out;
    }

    // A pattern: a length byte, then that many units in the same way.
    std::u16string shortText(std::size_t maxUnits, std::uint8_t mode)
    {
        return text(std::min<std::size_t>(byte() % (maxUnits + 1), maxUnits), mode);
    }

    static char16_t poolUnit(std::uint8_t b)
    {
        // 64 units that sequence text is made of, and the odd ones around it.
        static constexpr char16_t pool[64] = {u'A',   u'C',   u'G',
                                              u'T',   u'a',   u'c',
                                              u'g',   u't',   u'A',
                                              u'C',   u'G',   u'T',
                                              u'a',   u'c',   u'g',
                                              u't',   u'U',   u'u',
                                              u'N',   u'n',   u'R',
                                              u'Y',   u'k',   u'm',
                                              u'B',   u'V',   u'd',
                                              u'h',   u'S',   u'w',
                                              u'E',   u'J',   u'O',
                                              u'X',   u'z',   u'*',
                                              u'-',   u'>',   u'>',
                                              u'\r',  u'\n',  u'\r',
                                              u'\n',  u' ',   u'1',
                                              u'0',   u'9',   u'\0',
                                              u'\t',  0xD800, 0xDBFF,
                                              0xDC00, 0xDFFF, 0x00DF /* sharp s */,
                                              0x00E9, 0x00C9, 0x0130 /* I with dot */,
                                              0x0131, 0x03A3, 0x03C3,
                                              0x1E9E, 0xFB00, 0xFF21,
                                              0xFFFF};
        return pool[b & 63];
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

inline bool isHigh(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool isLow(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// A slow substring search: offset of the first occurrence at or after `from`, or npos; an
// empty pattern is never found.
inline std::size_t naiveFind(std::u16string_view text, std::u16string_view pattern,
                             std::size_t from)
{
    if (pattern.empty() || from > text.size())
        return std::u16string_view::npos;
    for (std::size_t i = from; i + pattern.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < pattern.size() && text[i + k] == pattern[k])
            ++k;
        if (k == pattern.size())
            return i;
    }
    return std::u16string_view::npos;
}

} // namespace helixor::fuzz

#include <unicode/uchar.h>

namespace helixor::fuzz {

// The simple case mapping, one unit for one, straight from ICU: a surrogate, or a mapping
// that leaves the BMP or lands on a surrogate, keeps the unit.
inline char16_t refMap(char16_t u, bool upper)
{
    if (u >= 0xD800 && u <= 0xDFFF)
        return u;
    const UChar32 m = upper ? u_toupper(u) : u_tolower(u);
    if (m < 0 || m > 0xFFFF || (m >= 0xD800 && m <= 0xDFFF))
        return u;
    return static_cast<char16_t>(m);
}

inline std::u16string refLower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& u : out)
        u = refMap(u, false);
    return out;
}

} // namespace helixor::fuzz
