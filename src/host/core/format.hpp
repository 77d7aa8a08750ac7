#pragma once

#include <string>

namespace fieldops {

// Number texts for the HUD and the trace. They never depend on the C locale, and they round to the
// nearest shown digit of the value's exact binary value, halves away from zero. Zero is never signed.
std::string format_f1(double v);     // "12.3"
std::string format_float3(double v); // "1.250"
std::string format_int(long long v); // "-42"

} // namespace fieldops
