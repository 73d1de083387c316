#pragma once

#include <boost/random/mersenne_twister.hpp>

#include <cstdint>

// The process's one source of random numbers. Draws run on the engine's main thread only,
// so there is no lock.
class RandomUtil {
public:
    // Seeded once from the clock on first use.
    static RandomUtil &get_instance();

    // A generator with a fixed seed, for reproducible sequences.
    explicit RandomUtil(std::uint32_t seed);

    RandomUtil(const RandomUtil &) = delete;
    RandomUtil &operator=(const RandomUtil &) = delete;

    // Both ends included. min == max gives min without drawing.
    [[nodiscard]] std::int32_t randi_range(std::int32_t min, std::int32_t max) const;
    [[nodiscard]] std::uint32_t randui_range(std::uint32_t min, std::uint32_t max) const;

    // min included, max excluded.
    [[nodiscard]] float randf_range(float min, float max) const;
    [[nodiscard]] double randd_range(double min, double max) const;

private:
    RandomUtil();

    // Drawing changes the generator's state, also through the const operations.
    mutable boost::random::mt19937 generator_;
};
