/*
 * Checks the lane helpers on 32-byte and 16-unit vectors against plain bit sets built beside them.
 */
#include "sequence/vectorize.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace helixor::detail;

TEST(Vectorize, LaneMaskHasOneBitPerLane)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        Bytes32 bytes{};
        Units16 units{};
        std::uint32_t byteBits = 0;
        std::uint32_t unitBits = 0;
        // A lane set to all ones must show as its own bit in the mask; random lanes over 200
        // rounds cover many masks, including none and all.
        for (unsigned lane = 0; lane < 32; ++lane)
            if (rng() % 2 != 0) {
                bytes[lane] = 0xFF;
                byteBits |= 1u << lane;
            }
        for (unsigned lane = 0; lane < 16; ++lane)
            if (rng() % 2 != 0) {
                units[lane] = 0xFFFF;
                unitBits |= 1u << lane;
            }
        EXPECT_EQ(laneMask(bytes), byteBits);
        EXPECT_EQ(laneMask(units), unitBits);
        EXPECT_EQ(anyLane(bytes), byteBits != 0);
        // Sixteen unit lanes give sixteen mask bits, so every lane set means 0xFFFF.
        EXPECT_EQ(allLanes(units), unitBits == 0xFFFF);
    }
}

TEST(Vectorize, ReversedLanes)
{
    Bytes32 bytes{};
    Units16 units{};
    // Each lane holds its own index (times 1000 for units), so a reversed lane shows where it came
    // from: lane n must hold what lane 31 − n, or 15 − n, held.
    for (unsigned lane = 0; lane < 32; ++lane)
        bytes[lane] = static_cast<std::uint8_t>(lane);
    for (unsigned lane = 0; lane < 16; ++lane)
        units[lane] = static_cast<std::uint16_t>(lane * 1000);
    const Bytes32 rb = reversedLanes(bytes);
    const Units16 ru = reversedLanes(units);
    for (unsigned lane = 0; lane < 32; ++lane)
        EXPECT_EQ(rb[lane], 31 - lane);
    for (unsigned lane = 0; lane < 16; ++lane)
        EXPECT_EQ(ru[lane], (15 - lane) * 1000);
}

} // namespace
