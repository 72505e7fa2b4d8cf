// SPDX-License-Identifier: MIT
// What the interval field's text reads as while it holds what was typed, and what
// may be typed into it.

#include "window/spin_edit_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace vantrel::window::test {
namespace {

struct TypedCase {
    const char* name;
    std::string text;
    int value;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.name;
}

class Typed : public testing::TestWithParam<TypedCase> {};

TEST_P(Typed, ReadsAsTypedOrAsTheMinimum) {
    EXPECT_EQ(spinEditValueOf(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Typed,
    testing::Values(TypedCase{"PlainNumber", "250", 250},
                    // Read as typed: the range applies only when the focus leaves the field.
                    TypedCase{"ZeroIsNotClamped", "0", 0},
                    TypedCase{"NegativeIsNotClamped", "-5", -5},
                    TypedCase{"AboveTheRangeIsNotClamped", "99999", 99999},
                    TypedCase{"PlusSign", "+12", 12}, TypedCase{"LeadingZeros", "0042", 42},
                    TypedCase{"EmptyReadsAsTheMinimum", "", 1},
                    TypedCase{"SignAloneReadsAsTheMinimum", "-", 1},
                    TypedCase{"TwoSignsReadAsTheMinimum", "+-5", 1},
                    TypedCase{"SignAfterTheDigitsReadsAsTheMinimum", "12-", 1},
                    TypedCase{"BeyondSignedThirtyTwoBitsReadsAsTheMinimum", "99999999999", 1}),
    [](const testing::TestParamInfo<TypedCase>& row) { return row.param.name; });

TEST(SpinEditKeys, OnlyDigitsAndSignsGoIn) {
    for (const char32_t c : std::u32string_view(U"0123456789+-")) {
        EXPECT_TRUE(spinEditAccepts(c)) << static_cast<unsigned>(c);
    }
    // The decimal separators, letters, blanks and a digit of another script.
    for (const char32_t c : {U'.', U',', U'a', U'x', U'$', U' ', U'\u0663'}) {
        EXPECT_FALSE(spinEditAccepts(c)) << static_cast<unsigned>(c);
    }
}

} // namespace
} // namespace vantrel::window::test
