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

} // namespace helixor
