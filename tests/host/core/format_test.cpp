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

} // namespace
} // namespace fieldops
