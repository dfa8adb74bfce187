#pragma once

namespace helixor {

// UTF-16 surrogate tests, the one place the ranges are written. A high surrogate followed by a
// low one is one character; either alone is a lone surrogate, kept as a unit of its own.
constexpr bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

constexpr bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

constexpr bool isSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDFFF;
}

// The code point of a surrogate pair (a high surrogate, then a low one).
constexpr char32_t codePointOf(char16_t high, char16_t low)
{
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
           (static_cast<char32_t>(low) - 0xDC00);
}

// The pair of a code point above U+FFFF (and at most U+10FFFF).
constexpr char16_t highSurrogateOf(char32_t cp)
{
    return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
}

constexpr char16_t lowSurrogateOf(char32_t cp)
{
    return static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
}

} // namespace helixor
