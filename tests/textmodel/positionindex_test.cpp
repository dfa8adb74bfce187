/*
 * Checks PositionIndex, a sorted list of offsets, against a plain sorted vector: after each
 * replacement both must hold the same entries, and lowerBound must agree with std::lower_bound.
 */
#include "textmodel/positionindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using helixor::PositionIndex;

// Random replacements at random places, the gap moving back and forth, against a sorted
// vector of offsets that is rewritten in full each time.
TEST(PositionIndex, FollowsEditsLikeASortedVector)
{
    std::mt19937 rng(3);
    std::int64_t length = 1000;
    std::vector<std::int64_t> model;
    for (std::int64_t p = 3; p < length; p += 7)
        model.push_back(p);
    PositionIndex index;
    // prepare hands back storage for model.size() entries, written here in ascending order.
    std::int64_t* out = index.prepare(model.size(), length);
    std::copy(model.begin(), model.end(), out);

    for (int step = 0; step < 3000; ++step) {
        const auto pos = static_cast<std::int64_t>(rng() % static_cast<unsigned>(length + 1));
        const auto span = std::min<std::int64_t>(length - pos, rng() % 20);
        const auto inserted = static_cast<std::int64_t>(rng() % 30);
        std::vector<std::int64_t> fresh;
        // New entries lie within pos through pos + inserted inclusive, so the list stays sorted.
        for (std::int64_t p = pos; p <= pos + inserted; ++p)
            if (rng() % 5 == 0)
                fresh.push_back(p);
        const std::int64_t delta = inserted - span;
        index.replaceRange(pos, span, delta, fresh);

        // Entries before pos stay, entries from pos to pos + span inclusive are dropped, the fresh
        // ones go in, and later ones shift by delta; e.g. pos 10, span 4, inserted 6 gives delta
        // 2, so 20 moves to 22 and 14 is dropped.
        std::vector<std::int64_t> next;
        for (std::int64_t p : model)
            if (p < pos)
                next.push_back(p);
        next.insert(next.end(), fresh.begin(), fresh.end());
        for (std::int64_t p : model)
            if (p > pos + span)
                next.push_back(p + delta);
        model = std::move(next);
        length += delta;

        ASSERT_EQ(index.size(), model.size()) << "step " << step;
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(index.at(i), model[i]) << "step " << step << " entry " << i;
        for (int probe = 0; probe < 8; ++probe) {
            // Probes run to length + 1, past every entry, so the end result is checked too.
            const auto p = static_cast<std::int64_t>(rng() % static_cast<unsigned>(length + 2));
            const auto expected = static_cast<std::size_t>(
                std::lower_bound(model.begin(), model.end(), p) - model.begin());
            ASSERT_EQ(index.lowerBound(p), expected) << "step " << step << " probe " << p;
        }
    }
}

TEST(PositionIndex, EmptyIndex)
{
    PositionIndex index;
    index.prepare(0, 0);
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.lowerBound(0), 0u);
    // Five units inserted at 0 with one fresh entry at 2; offset 3 lies past it, so lowerBound
    // gives 1.
    index.replaceRange(0, 0, 5, {2});
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index.at(0), 2);
    EXPECT_EQ(index.lowerBound(3), 1u);
}
