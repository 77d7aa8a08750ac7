#include "host/core/format.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace fieldops {

namespace {

// A value lies exactly halfway between two `decimals`-digit numbers only if it is an odd multiple of
// 2^-(decimals+1); such a value has exactly decimals+1 decimal digits.
bool is_halfway(double v, int decimals) {
    if (!std::isfinite(v)) return false;
    const double scaled = std::ldexp(std::abs(v), decimals + 1); // exact: a power-of-two scale
    return scaled < 0x1p53 && std::fmod(scaled, 2.0) == 1.0;
}

std::string format_fixed(double v, int decimals) {
    // Enough for the longest double in fixed notation with a few decimals.
    std::array<char, 400> buf;
    const bool halfway = is_halfway(v, decimals);
    // The library rounds halves to even. For a halfway value print its one extra (exact) digit, a 5,
    // drop it and round up by hand: the digit before it is always 2 or 7, so nothing carries.
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed,
                                         halfway ? decimals + 1 : decimals);
    if (ec != std::errc{}) return "?";
    std::string s(buf.data(), end);
    if (halfway) {
        s.pop_back();
        ++s.back();
    }
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

} // namespace

std::string format_f1(double v) { return format_fixed(v, 1); }

std::string format_float3(double v) { return format_fixed(v, 3); }

std::string format_int(long long v) {
    std::array<char, 24> buf;
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    (void)ec; // 24 chars always hold a 64-bit value
    return std::string(buf.data(), end);
}

} // namespace fieldops
