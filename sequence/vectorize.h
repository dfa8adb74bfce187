#pragma once

// The vector helpers of the whole program, in one place.
//
// Hot loops over whole texts are written branch-free so the compiler vectorises them; on x86-64
// with GNU C and ifunc support each is also built for AVX2 and picked at load time. Elsewhere the
// macro is empty and the plain build is used.
//
// The vectors are GNU C vector extensions (GCC and clang), 32 bytes wide, so no code here is
// tied to one instruction set: one AVX2 register in the AVX2 build, and whatever the target
// offers elsewhere (the compiler splits or scalarises them; GCC 12 scalarises 32-byte
// comparisons in the plain x86-64 build, which is why every loop over vectors is marked
// HELIXOR_VECTORIZED). Comparisons give lanes of all ones or zero. The helpers are always
// inlined, so a vector type never crosses a call (hence -Wno-psabi on the libraries that use
// them).
//
// A kernel written once for both unit types takes `Unit` (char16_t or char) and uses
// VectorOf<Unit>, Lane<Unit> and lanesOf<Unit>; load() and store() move one vector.
//
// clang 14 crashes on a char16_t scalar beside a GNU vector: write vector expressions with
// plain integers or the lane type (`Lane<Unit>`), never with char16_t constants.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(HELIXOR_NO_CLONES)
#define HELIXOR_VECTORIZED __attribute__((target_clones("avx2", "default")))
#else
#define HELIXOR_VECTORIZED
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace helixor::detail {

// Units are processed in blocks: a block of plain ASCII takes the vectorised path, any other
// block the exact per-unit path.
inline constexpr std::size_t blockUnits = 2048;

// Sixteen UTF-16 units, or thirty-two bytes, as one vector.
typedef std::uint16_t Units16 __attribute__((vector_size(32)));
typedef std::uint8_t Bytes32 __attribute__((vector_size(32)));

// The vector, its lane type and its lane count for a unit type (char16_t or char), so that one
// kernel template serves UTF-16 text and byte text.
template <typename Unit> struct VectorTraits;
template <> struct VectorTraits<char16_t> {
    using Lane = std::uint16_t;
    using Vector = Units16;
    static constexpr std::size_t lanes = 16;
};
template <> struct VectorTraits<char> {
    using Lane = std::uint8_t;
    using Vector = Bytes32;
    static constexpr std::size_t lanes = 32;
};

template <typename Unit> using Lane = typename VectorTraits<Unit>::Lane;
template <typename Unit> using VectorOf = typename VectorTraits<Unit>::Vector;
template <typename Unit> inline constexpr std::size_t lanesOf = VectorTraits<Unit>::lanes;

inline constexpr std::size_t vectorUnits = lanesOf<char16_t>;

template <typename Unit> [[gnu::always_inline]] inline VectorOf<Unit> load(const Unit* p)
{
    VectorOf<Unit> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Unit> [[gnu::always_inline]] inline void store(Unit* p, VectorOf<Unit> v)
{
    std::memcpy(p, &v, sizeof v);
}

[[gnu::always_inline]] inline Units16 loadUnits(const char16_t* p)
{
    return load(p);
}

[[gnu::always_inline]] inline void storeUnits(char16_t* p, Units16 v)
{
    store(p, v);
}

// The 32 bytes of a vector as four words, for lane tests and bit scans.
template <typename V> [[gnu::always_inline]] inline void toWords(V v, std::uint64_t (&q)[4])
{
    static_assert(sizeof(V) == sizeof q);
    std::memcpy(q, &v, sizeof q);
}

// Whether any lane of a comparison result (or any bit of any vector) is set.
template <typename V> [[gnu::always_inline]] inline bool anyLane(V m)
{
    std::uint64_t q[4];
    toWords(m, q);
    return (q[0] | q[1] | q[2] | q[3]) != 0;
}

// Whether every lane of a comparison result is all ones.
template <typename V> [[gnu::always_inline]] inline bool allLanes(V m)
{
    std::uint64_t q[4];
    toWords(m, q);
    return (q[0] & q[1] & q[2] & q[3]) == ~std::uint64_t{0};
}

// One bit per lane of a comparison result, lane j in bit j, as SSE2's movemask gives it.
[[gnu::always_inline]] inline std::uint32_t laneMask(Bytes32 m)
{
    std::uint64_t q[4];
    toWords(m, q);
    std::uint32_t bits = 0;
    for (unsigned w = 0; w < 4; ++w) {
        if constexpr (std::endian::native == std::endian::big)
            q[w] = __builtin_bswap64(q[w]);
        // The top bit of each byte gathered into the top byte, byte j's in bit 56 + j.
        const std::uint64_t top = ((q[w] >> 7) & 0x0101010101010101u) * 0x0102040810204080u;
        bits |= static_cast<std::uint32_t>(top >> 56) << (8 * w);
    }
    return bits;
}

[[gnu::always_inline]] inline std::uint32_t laneMask(Units16 m)
{
    std::uint64_t q[4];
    toWords(m, q);
    std::uint32_t bits = 0;
    for (unsigned w = 0; w < 4; ++w) {
        std::uint64_t x = q[w];
        if constexpr (std::endian::native == std::endian::big)
            x = (x >> 48) | ((x >> 16) & 0xFFFF0000u) | ((x << 16) & 0xFFFF00000000u) | (x << 48);
        // Each lane's top bit moved to bit 60 + lane.
        const std::uint64_t top = (x & 0x8000800080008000u) * 0x0000200040008001u;
        bits |= static_cast<std::uint32_t>(top >> 60) << (4 * w);
    }
    return bits;
}

// The lanes in reverse order.
[[gnu::always_inline]] inline Units16 reversedLanes(Units16 v)
{
#if defined(__clang__)
    return __builtin_shufflevector(v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
#else
    constexpr Units16 backwards = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    return __builtin_shuffle(v, backwards);
#endif
}

// table[index & 31] in every lane: one table lookup for 32 bytes.
[[gnu::always_inline]] inline Bytes32 lookup32(Bytes32 table, Bytes32 index)
{
#if defined(__clang__)
    Bytes32 r;
    for (int i = 0; i < 32; ++i)
        r[i] = table[index[i] & 31];
    return r;
#else
    return __builtin_shuffle(table, static_cast<Bytes32>(index & 31));
#endif
}

[[gnu::always_inline]] inline Bytes32 reversedLanes(Bytes32 v)
{
#if defined(__clang__)
    return __builtin_shufflevector(v, v, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
                                   16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
#else
    constexpr Bytes32 backwards = {31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                   15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0};
    return __builtin_shuffle(v, backwards);
#endif
}

} // namespace helixor::detail
