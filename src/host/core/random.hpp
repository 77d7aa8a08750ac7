#pragma once

#include <cstdint>

#include "host/core/math.hpp"

namespace fieldops {

// Seeded generator whose sequence is fixed by this code alone (xoshiro128**, seeded through
// splitmix64), so a seed replays the same run on every platform and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed = 1);

    void seed(std::uint64_t seed);

    std::uint32_t next_u32();
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform between min and max, both ends included; the bounds may come in either order.
    float range(float min, float max);
    // Uniform in [min, max); min when max <= min.
    int range(int min, int max);
    // Uniform in the unit ball.
    Vec3 inside_unit_sphere();

private:
    std::uint32_t state_[4];
};

} // namespace fieldops
