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

// Length in bytes of the UTF-8 sequence at `at`, with its code point in `cp`; 0 when it is not one.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t n = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        n = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (at + n > text.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms and surrogates would slip a control past the checks below.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Code points that move, hide or break the text around them: C1 controls, the Arabic letter mark, the
// left-to-right and right-to-left marks, line and paragraph separators, embeddings, overrides and isolates,
// and the byte order mark.
bool is_invisible_control(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

void append_hex(std::string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

} // namespace

std::string quoted_text(std::string_view text) {
    std::string out = "\"";
    std::size_t shown = 0;
    std::size_t at = 0;
    for (; at < text.size() && shown < kQuotedMaxChars; ++shown) {
        char32_t cp = 0;
        const std::size_t n = decode_utf8(text, at, cp);
        if (n == 0) {
            append_hex(out, "\\x", static_cast<unsigned char>(text[at]), 2);
            ++at;
            continue;
        }
        switch (cp) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (cp < 0x20 || cp == 0x7F) {
                append_hex(out, "\\x", static_cast<unsigned>(cp), 2);
            } else if (is_invisible_control(cp)) {
                append_hex(out, "\\u", static_cast<unsigned>(cp), 4);
            } else {
                out.append(text.substr(at, n));
            }
        }
        at += n;
    }
    out += '"';
    if (at < text.size()) out += "...";
    return out;
}

std::string format_f1(double v) { return format_fixed(v, 1); }

std::string format_float3(double v) { return format_fixed(v, 3); }

std::string format_int(long long v) {
    std::array<char, 24> buf;
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    (void)ec; // 24 chars always hold a 64-bit value
    return std::string(buf.data(), end);
}

} // namespace fieldops
