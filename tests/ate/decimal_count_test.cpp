// The running numbers the tester formats write: counted on in decimal digits, they must read as the
// number itself across every carry, the one out of the low eight digits included.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ate/internal/decimal_count.h"

namespace torvex::ate {
namespace {

std::string text_of(const DecimalCount& count) {
    std::array<char, DecimalCount::kMostPut> text{};
    const char* end = count.put(text.data());
    return std::string(static_cast<const char*>(text.data()), end);
}

struct CountCase {
    const char* name;
    std::uint64_t start;
};

class DecimalCountTest : public ::testing::TestWithParam<CountCase> {};

// From each start, a few hundred counts on, each written as std::to_string writes the number.
TEST_P(DecimalCountTest, ReadsAsTheNumberAcrossCarries) {
    const std::uint64_t start = GetParam().start;
    DecimalCount count(start);
    for (std::uint64_t n = start; n < start + 300; ++n) {
        ASSERT_EQ(text_of(count), std::to_string(n)) << "counted on from " << start;
        count.increment();
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, DecimalCountTest,
                         ::testing::Values(CountCase{"Zero", 0}, CountCase{"NearAThousand", 850},
                                           CountCase{"NearTheEighthDigit", 9'999'900},
                                           CountCase{"PastTheLowEightDigits", 99'999'800},
                                           CountCase{"TwiceOverTheLowEight", 199'999'950},
                                           CountCase{"SixteenDigits", 9'999'999'999'999'850}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::ate
