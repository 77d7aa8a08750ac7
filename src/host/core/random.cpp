#include "host/core/random.hpp"

#include <algorithm>

namespace fieldops {

namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

} // namespace

Random::Random(std::uint64_t seed) { this->seed(seed); }

void Random::seed(std::uint64_t seed) {
    const std::uint64_t a = splitmix64(seed);
    const std::uint64_t b = splitmix64(seed);
    state_[0] = std::uint32_t(a);
    state_[1] = std::uint32_t(a >> 32);
    state_[2] = std::uint32_t(b);
    state_[3] = std::uint32_t(b >> 32);
    // An all-zero state would stay zero forever.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

std::uint32_t Random::next_u32() {
    const std::uint32_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 11);
    return result;
}

float Random::value() {
    // 24 bits fill a float's significand; dividing by the largest draw makes 1 reachable exactly.
    constexpr float k_max = float((1u << 24) - 1);
    return float(next_u32() >> 8) / k_max;
}

float Random::range(float min, float max) {
    const float t = value();
    if (t == 1.0f) return max;
    // In double so that a span as wide as the whole float range cannot overflow.
    const float r = float(double(min) + (double(max) - double(min)) * double(t));
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const std::uint32_t span = std::uint32_t(std::int64_t(max) - std::int64_t(min));
    // Reject the low draws that would make some results one draw more likely than others.
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t draw;
    do {
        draw = next_u32();
    } while (draw < threshold);
    return int(std::int64_t(min) + std::int64_t(draw % span));
}

Vec3 Random::inside_unit_sphere() {
    for (;;) {
        const Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace fieldops
