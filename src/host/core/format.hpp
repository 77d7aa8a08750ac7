#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fieldops {

// Number texts for the HUD and the trace. They never depend on the C locale, and they round to the
// nearest shown digit of the value's exact binary value, halves away from zero. Zero is never signed.
std::string format_f1(double v);     // "12.3"
std::string format_float3(double v); // "1.250"
std::string format_int(long long v); // "-42"

// Longest stretch of a content string a message shows, in characters (code points) of the original.
inline constexpr std::size_t kQuotedMaxChars = 80;

// A content string as a message or log line echoes it: in double quotes, on one line, and read the way it is
// stored. Control characters, line and paragraph separators, bidi controls, bytes that are not UTF-8,
// backslash and quote are escaped; past kQuotedMaxChars the text is cut and "..." follows the closing
// quote. A crafted name can then neither start a line of its own nor reorder the line it sits in.
std::string quoted_text(std::string_view text);

} // namespace fieldops
