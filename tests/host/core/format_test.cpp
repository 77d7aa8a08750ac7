#include "host/core/format.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace fieldops {
namespace {

struct Case {
    double value;
    const char* expected;
};

TEST(Format, OneDecimal) {
    const Case cases[] = {
        {0, "0.0"},
        {-0.0, "0.0"},
        {1, "1.0"},
        {12.34, "12.3"},
        {12.36, "12.4"},
        {0.05, "0.1"},
        {-0.05, "-0.1"},
        {0.25, "0.3"},
        {-0.25, "-0.3"},
        {0.75, "0.8"},
        {2.5, "2.5"},
        {0.04, "0.0"},
        {-0.04, "0.0"},
        {9.96, "10.0"},
        {-9.96, "-10.0"},
        {99.95, "100.0"},
        {1e6, "1000000.0"},
        // A float is rounded as the value it holds: 0.15f is just above 0.15, 99.95f just below 99.95.
        {0.15f, "0.2"},
        {99.95f, "99.9"},
        {-123.45f, "-123.4"},
        {1e15 + 0.25, "1000000000000000.3"}, // halfway even where the value needs all 53 bits
    };
    for (const Case& c : cases) EXPECT_EQ(format_f1(c.value), c.expected) << c.value;
}

TEST(Format, ThreeDecimals) {
    const Case cases[] = {
        {0, "0.000"},        {-0.0, "0.000"},   {1.25, "1.250"},         {0.0625, "0.063"},
        {-0.0625, "-0.063"}, {0.0005, "0.001"}, {-0.0004, "0.000"},      {0.9995, "1.000"},
        {2.0 / 3, "0.667"},  {0.02f, "0.020"},  {1234.5678, "1234.568"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_float3(c.value), c.expected) << c.value;
}

TEST(Format, Integers) {
    EXPECT_EQ(format_int(0), "0");
    EXPECT_EQ(format_int(-42), "-42");
    EXPECT_EQ(format_int(std::numeric_limits<long long>::max()), "9223372036854775807");
    EXPECT_EQ(format_int(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

TEST(Format, IgnoresTheCLocale) {
    // A locale with a decimal comma, if this machine has one; the texts must not change either way.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) break;
    }
    EXPECT_EQ(format_f1(1234.5), "1234.5");
    EXPECT_EQ(format_float3(-0.5), "-0.500");
    EXPECT_EQ(format_int(1234567), "1234567");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Format, NonFiniteValuesStillPrint) {
    EXPECT_EQ(format_f1(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(format_f1(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_FALSE(format_float3(std::numeric_limits<double>::quiet_NaN()).empty());
    EXPECT_EQ(format_f1(std::numeric_limits<double>::max()).size(), 311u); // 309 digits, ".0"
}

TEST(Format, QuotedTextIsOneLineReadAsStored) {
    const struct {
        std::string text;
        std::string echoed;
    } cases[] = {
        {"Jump", R"("Jump")"},
        {"", R"("")"},
        {"caf\u00e9 \u5730\u56f3", "\"caf\u00e9 \u5730\u56f3\""}, // printable text stays as it is
        {"a\"b\\c", R"("a\"b\\c")"},
        {"x\ny\r\tz", R"("x\ny\r\tz")"},
        {"ok\x1b[31m\x7f", R"("ok\x1B[31m\x7F")"},
        {std::string("nul\0end", 7), R"("nul\x00end")"},
        {"\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee", R"("\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee")"},
        {"\u2066\u2067\u2068\u2069\u200E\u200F\u061C", R"("\u2066\u2067\u2068\u2069\u200E\u200F\u061C")"},
        {"line\u2028para\u2029\u0085\ufeff", R"("line\u2028para\u2029\u0085\uFEFF")"},
        {"bad\xff\xc3", R"("bad\xFF\xC3")"}, // a stray byte and a cut sequence
        {"\xc0\x8a", R"("\xC0\x8A")"},       // an overlong newline is not a newline
        {"\xe2\x80\xae"
         "x",
         R"("\u202Ex")"},                      // the override written as bytes
        {"\xed\xa0\x80", R"("\xED\xA0\x80")"}, // a lone surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(quoted_text(c.text), c.echoed) << c.echoed;
}

TEST(Format, QuotedTextIsCutAtItsLimitInCharacters) {
    const std::string at_limit(kQuotedMaxChars, 'a');
    EXPECT_EQ(quoted_text(at_limit), "\"" + at_limit + "\"");
    EXPECT_EQ(quoted_text(at_limit + "b"), "\"" + at_limit + "\"...");
    // The limit counts characters, so a cut never splits one.
    std::string wide;
    for (std::size_t i = 0; i <= kQuotedMaxChars; ++i) wide += "\u00e9";
    EXPECT_EQ(quoted_text(wide), "\"" + wide.substr(0, 2 * kQuotedMaxChars) + "\"...");
    // A huge name costs only what is shown.
    const std::string huge(50'000'000, '\n');
    EXPECT_EQ(quoted_text(huge).size(), 2 + 2 * kQuotedMaxChars + 3);
}

} // namespace
} // namespace fieldops
