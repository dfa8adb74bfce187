#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace helixor {

// A set of code units within U+0000..U+00FF; any unit above U+00FF is never a member.
class CharClass {
public:
    constexpr CharClass() = default;
    constexpr explicit CharClass(std::string_view members)
    {
        for (char c : members)
            set(static_cast<unsigned char>(c));
    }
    constexpr CharClass& set(unsigned char c)
    {
        bits_[c >> 6] |= std::uint64_t{1} << (c & 63);
        return *this;
    }
    constexpr bool contains(char16_t u) const
    {
        return u < 256 && ((bits_[u >> 6] >> (u & 63)) & 1) != 0;
    }

private:
    std::array<std::uint64_t, 4> bits_{};
};

} // namespace helixor
