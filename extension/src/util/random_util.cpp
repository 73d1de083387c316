/*
 * Draws uniform random integers and reals from one generator, reachable as a process-wide instance
 * seeded from the clock or built with a chosen seed; invalid bounds are logged and answered with
 * min.
 */
#include "util/random_util.h"

#include <boost/random/uniform_int_distribution.hpp>
#include <boost/random/uniform_real_distribution.hpp>
#include <spdlog/spdlog.h>

#include <chrono>

namespace {

// Only the low 32 bits of the nanosecond clock count are kept as the seed.
std::uint32_t clock_seed() {
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(nanoseconds.count());
}

// Boost's distributions assert on reversed bounds, and an empty real interval would be
// redrawn forever: such a draw gives min and takes nothing from the generator.
template <typename Number> bool integer_bounds_valid(Number min, Number max) {
    // Equal bounds are valid for integers: randi_range(5, 5) gives 5.
    if (min <= max) {
        return true;
    }
    SPDLOG_ERROR("Random integer requested with min {} above max {}", min, max);
    return false;
}

template <typename Real> bool real_bounds_valid(Real min, Real max) {
    // Reals need min strictly below max, so randf_range(1.0f, 1.0f) is rejected and gives 1.0f.
    if (min < max) {
        return true;
    }
    SPDLOG_ERROR("Random real requested with min {} not below max {}", min, max);
    return false;
}

} // namespace

RandomUtil &RandomUtil::get_instance() {
    // A function-local static is built once, on first use, even with concurrent first calls.
    static RandomUtil instance;
    return instance;
}

RandomUtil::RandomUtil() : RandomUtil(clock_seed()) {}

// The same seed gives the same sequence of draws.
RandomUtil::RandomUtil(std::uint32_t seed) : generator_(seed) {}

std::int32_t RandomUtil::randi_range(std::int32_t min, std::int32_t max) const {
    if (!integer_bounds_valid(min, max)) {
        return min;
    }
    return boost::random::uniform_int_distribution<std::int32_t>(min, max)(generator_);
}

std::uint32_t RandomUtil::randui_range(std::uint32_t min, std::uint32_t max) const {
    if (!integer_bounds_valid(min, max)) {
        return min;
    }
    return boost::random::uniform_int_distribution<std::uint32_t>(min, max)(generator_);
}

float RandomUtil::randf_range(float min, float max) const {
    if (!real_bounds_valid(min, max)) {
        return min;
    }
    return boost::random::uniform_real_distribution<float>(min, max)(generator_);
}

double RandomUtil::randd_range(double min, double max) const {
    if (!real_bounds_valid(min, max)) {
        return min;
    }
    return boost::random::uniform_real_distribution<double>(min, max)(generator_);
}
