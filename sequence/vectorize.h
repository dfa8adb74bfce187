#pragma once

// Hot loops over whole texts are written branch-free so the compiler vectorises them; on x86-64
// with GNU C and ifunc support each is also built for AVX2 and picked at load time. Elsewhere the
// macro is empty and the plain build is used.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(HELIXOR_NO_CLONES)
#define HELIXOR_VECTORIZED __attribute__((target_clones("avx2", "default")))
#else
#define HELIXOR_VECTORIZED
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace helixor::detail {

// Units are processed in blocks: a block of plain ASCII takes the vectorised path, any other
// block the exact per-unit path.
inline constexpr std::size_t blockUnits = 2048;

// Sixteen UTF-16 units as one GNU C vector: one AVX2 register in the AVX2 build, two SSE2
// registers otherwise. Comparisons give lanes of all ones or zero. The helpers are always
// inlined, so the vector type never crosses a call (hence -Wno-psabi on this library).
typedef std::uint16_t Units16 __attribute__((vector_size(32)));
inline constexpr std::size_t vectorUnits = 16;

[[gnu::always_inline]] inline Units16 loadUnits(const char16_t* p)
{
    Units16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void storeUnits(char16_t* p, Units16 v)
{
    std::memcpy(p, &v, sizeof v);
}

// True when any lane of a comparison of Units16 is set.
template <typename Mask> [[gnu::always_inline]] inline bool anyLane(Mask m)
{
    static_assert(sizeof(Mask) == sizeof(Units16));
    std::uint64_t q[4];
    std::memcpy(q, &m, sizeof q);
    return (q[0] | q[1] | q[2] | q[3]) != 0;
}

} // namespace helixor::detail
