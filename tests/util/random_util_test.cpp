/*
 * Checks RandomUtil's range draws against a fixed seed. Equal or reversed bounds must return min
 * and leave the generator untouched. Integer ranges must reach every value, including those at
 * both ends of the type. Real ranges must stay below max, drawing again when a value rounds up to
 * it. Each real draw must consume exactly one mt19937 output, scaled by 2^-32.
 */
#include "util/random_util.h"

#include <boost/random/mersenne_twister.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>

namespace {

// A fixed seed makes every run repeat the same draws. It also lets two instances be compared
// number for number.
constexpr std::uint32_t seed = 20240611U;

// Draws that must leave the generator untouched: equal bounds, and bounds no caller passes.
struct NoDrawCase {
    std::string label;
    // Draws run through a const reference, matching the const instances the tests build.
    std::function<double(const RandomUtil &)> draw;
    double expected;
};

void PrintTo(const NoDrawCase &no_draw_case, std::ostream *out) {
    *out << no_draw_case.label;
}

class RandomUtilNoDrawTest : public testing::TestWithParam<NoDrawCase> {};

TEST_P(RandomUtilNoDrawTest, ReturnsMinAndLeavesTheSequenceWhereItWas) {
    // twin never runs the case's draw. It shows where the sequence would be had nothing been
    // taken.
    const RandomUtil random{seed};
    const RandomUtil twin{seed};

    EXPECT_EQ(GetParam().draw(random), GetParam().expected);

    // Had the case's draw consumed a number, random would be one output ahead of twin and these
    // would differ.
    for (int draw = 0; draw < 20; ++draw) {
        ASSERT_EQ(random.randui_range(0, std::numeric_limits<std::uint32_t>::max()),
                  twin.randui_range(0, std::numeric_limits<std::uint32_t>::max()))
            << "draw " << draw;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, RandomUtilNoDrawTest,
    testing::Values(NoDrawCase{"IntEqual", [](const RandomUtil &r) { return r.randi_range(5, 5); }, 5},
                    NoDrawCase{"UnsignedEqual", [](const RandomUtil &r) { return r.randui_range(7, 7); }, 7},
                    NoDrawCase{"IntReversed", [](const RandomUtil &r) { return r.randi_range(5, 1); }, 5},
                    NoDrawCase{"UnsignedReversed", [](const RandomUtil &r) { return r.randui_range(9, 2); }, 9},
                    NoDrawCase{"FloatEqual", [](const RandomUtil &r) { return r.randf_range(1.5F, 1.5F); }, 1.5},
                    NoDrawCase{"FloatReversed", [](const RandomUtil &r) { return r.randf_range(3.0F, 2.0F); }, 3.0},
                    NoDrawCase{"DoubleEqual", [](const RandomUtil &r) { return r.randd_range(0.25, 0.25); }, 0.25},
                    NoDrawCase{"DoubleReversed", [](const RandomUtil &r) { return r.randd_range(4.0, -4.0); }, 4.0}),
    [](const testing::TestParamInfo<NoDrawCase> &param_info) { return param_info.param.label; });

struct IntegerRangeCase {
    std::int32_t min;
    std::int32_t max;
};

void PrintTo(const IntegerRangeCase &range, std::ostream *out) {
    *out << range.min << ".." << range.max;
}

class RandomUtilIntegerRangeTest : public testing::TestWithParam<IntegerRangeCase> {};

// 20000 draws make it very likely that every value of a range of up to 900 values appears.
TEST_P(RandomUtilIntegerRangeTest, GivesEveryValueOfTheRangeAndNothingElse) {
    const RandomUtil random{seed};
    const auto [min, max] = GetParam();
    std::set<std::int32_t> seen;
    for (int draw = 0; draw < 20000; ++draw) {
        const std::int32_t value = random.randi_range(min, max);
        ASSERT_GE(value, min);
        ASSERT_LE(value, max);
        seen.insert(value);
    }
    // The count is worked in 64 bits because max - min + 1 can exceed the int32 range; for
    // 100..999 it is 900.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(static_cast<std::int64_t>(max) - min + 1));
}

// The extreme ranges check that computing the span at either end of int32 does not overflow.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomUtilIntegerRangeTest,
                         testing::Values(IntegerRangeCase{0, 2}, IntegerRangeCase{-3, -1},
                                         IntegerRangeCase{std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::min() + 1},
                                         IntegerRangeCase{std::numeric_limits<std::int32_t>::max() - 2,
                                                          std::numeric_limits<std::int32_t>::max()},
                                         IntegerRangeCase{100, 999}));

// The span max-2..max holds 3 values. The ASSERT_GE would catch a wrap past max down to small
// numbers.
TEST(RandomUtilTest, UnsignedRangeAtTheTopOfTheTypeGivesEveryValue) {
    const RandomUtil random{seed};
    constexpr std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    std::set<std::uint32_t> seen;
    for (int draw = 0; draw < 1000; ++draw) {
        const std::uint32_t value = random.randui_range(max - 2, max);
        ASSERT_GE(value, max - 2);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 3U);
}

// The range is half-open: 1.0 is max and must never be returned.
TEST(RandomUtilTest, FloatRangeNeverGivesMax) {
    const RandomUtil random{seed};
    for (int draw = 0; draw < 100000; ++draw) {
        const float value = random.randf_range(0.0F, 1.0F);
        ASSERT_GE(value, 0.0F);
        ASSERT_LT(value, 1.0F);
    }
}

// Half of all draws over a one-step interval round up to max: only the rejection of those
// keeps max out.
TEST(RandomUtilTest, ValuesRoundingUpToMaxAreDrawnAgain) {
    // Each interval is one step wide, so the only value below max is 1.0.
    const RandomUtil random{seed};
    const float float_max = std::nextafter(1.0F, 2.0F);
    const double double_max = std::nextafter(1.0, 2.0);
    for (int draw = 0; draw < 200; ++draw) {
        ASSERT_EQ(random.randf_range(1.0F, float_max), 1.0F);
        ASSERT_EQ(random.randd_range(1.0, double_max), 1.0);
    }
}

// One 32-bit number per real, scaled by 2^-32: the process's sequences depend on it.
TEST(RandomUtilTest, RealDrawTakesOneNumberFromTheGenerator) {
    // The expected value is min + u / 2^32 * (max - min); for u = 2^31 that gives 2 + 0.5 * 8 = 6.
    // Double and float draws alternate, each matched with one reference output, so any extra draw
    // would shift every later comparison.
    const RandomUtil random{seed};
    boost::random::mt19937 reference{seed};
    for (int draw = 0; draw < 100; ++draw) {
        const double expected_double = 2.0 + static_cast<double>(reference()) / 4294967296.0 * 8.0;
        ASSERT_DOUBLE_EQ(random.randd_range(2.0, 10.0), expected_double) << "draw " << draw;
        const float expected_float = -1.0F + static_cast<float>(reference()) / 4294967296.0F * 2.0F;
        ASSERT_FLOAT_EQ(random.randf_range(-1.0F, 1.0F), expected_float) << "draw " << draw;
    }
}

// Two calls must return the same address, so every caller shares one generator.
TEST(RandomUtilTest, InstanceIsSharedByTheWholeProcess) {
    EXPECT_EQ(&RandomUtil::get_instance(), &RandomUtil::get_instance());
}

} // namespace
