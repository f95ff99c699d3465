#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "export/text_output.h"

namespace corvane {
namespace {

std::string formatted(double value) {
    std::ostringstream stream;
    detail::TextOutput out(stream);
    out.number(value);
    out.finish();
    return stream.str();
}

std::string printf_g(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

struct NumberCase {
    char const* name;
    double value;
    char const* expected;  // worked out by hand from the rules of %g
};

class GeneralNotation : public ::testing::TestWithParam<NumberCase> {};

TEST_P(GeneralNotation, MatchesPrintfG) {
    NumberCase const& c = GetParam();
    EXPECT_EQ(formatted(c.value), c.expected);
    EXPECT_EQ(printf_g(c.value), c.expected);
}

// %g: 6 significant digits; exponent form when the exponent is below -4 or
// at least 6; trailing zeros and a trailing point are dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralNotation,
    ::testing::Values(NumberCase{"whole", 512.0, "512"},
                      // 2/3 * 512 = 341.3333...: six digits are 341.333.
                      NumberCase{"two_thirds_of_512", 2.0 / 3.0 * 512.0, "341.333"}, NumberCase{"half", 0.5, "0.5"},
                      // 12.3456789 rounds at the sixth digit: 12.3457.
                      NumberCase{"rounds_up", 12.3456789, "12.3457"}, NumberCase{"zero", 0.0, "0"},
                      NumberCase{"negative_zero", -0.0, "-0"}, NumberCase{"negative", -7.25, "-7.25"},
                      // 1e-4 has exponent -4: still fixed notation.
                      NumberCase{"smallest_fixed", 0.0001, "0.0001"}, NumberCase{"below_fixed", 0.00001, "1e-05"},
                      NumberCase{"six_digit_whole", 123456.0, "123456"},
                      // 1234567 needs 7 digits: exponent 6, so 1.23457e+06.
                      NumberCase{"seven_digit_whole", 1234567.0, "1.23457e+06"},
                      // 999999.5 rounds to 1000000 = 1e+06, whose exponent 6 switches notation.
                      NumberCase{"rounds_into_exponent", 999999.5, "1e+06"},
                      // 0.1 + 0.2 is 0.30000000000000004 in binary; six digits hide it.
                      NumberCase{"binary_noise", 0.1 + 0.2, "0.3"}, NumberCase{"large", 1e100, "1e+100"},
                      NumberCase{"tiny", 5e-324, "4.94066e-324"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(GeneralNotationSweep, AgreesWithPrintfAcrossMagnitudes) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 200000; ++i) {
        double const value = mantissa(rng) * std::pow(10.0, exponent(rng));
        ASSERT_EQ(formatted(value), printf_g(value)) << "value " << value << " (seed 42, draw " << i << ")";
    }
}

TEST(ExactNotation, ReadsBackAsTheSameDouble) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coordinate(0.0, 512.0);
    for (int i = 0; i < 10000; ++i) {
        double const value = coordinate(rng);
        std::ostringstream stream;
        detail::TextOutput out(stream);
        out.exact_number(value);
        out.finish();
        ASSERT_EQ(std::stod(stream.str()), value) << stream.str() << " (seed 7, draw " << i << ")";
    }
}

}  // namespace
}  // namespace corvane
