// Serial numbers in UES texts: the padding, the refusals, what a UES read back counts as a serial.
#include <gtest/gtest.h>

#include "production/serial_numbers.h"

namespace torvex::production {
namespace {

TEST(SerialNumbers, WrittenRightAlignedInTheDigitsOfTheUes) {
    EXPECT_EQ(serial_ues_text(1000, 8), "00001000");
    EXPECT_EQ(serial_ues_text(1000, 20), "00000000000000001000");
    EXPECT_EQ(serial_ues_text(99999999, 8), "99999999");
    // Never cut, never wrapped: a number longer than the UES is refused.
    EXPECT_EQ(serial_ues_text(100000000, 8), std::nullopt);
    EXPECT_EQ(serial_ues_text(-1, 8), std::nullopt);
    EXPECT_EQ(serial_ues_text(5, 0), std::nullopt);
}

TEST(SerialNumbers, ReadBackFromDecimalDigitsOnly) {
    struct Case {
        const char* ues;
        std::optional<std::int64_t> serial;
    };
    const Case cases[] = {
        {"00001000", 1000},
        {"00000000000000001000", 1000},
        {"FFFFFFFF", std::nullopt},
        {"0000100F", std::nullopt},
        {"", std::nullopt},
        {"00000000", 0},
        // More digits than the database's 64-bit number holds is no serial it can have given.
        {"0000001234567890123456789", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(serial_in_ues(c.ues), c.serial) << c.ues;
}

TEST(SerialNumbers, EveryNumberThatFitsComesBackAsItWent) {
    for (const std::int64_t serial : {1LL, 9LL, 10LL, 1001LL, 12345678LL}) {
        const auto text = serial_ues_text(serial, 8);
        ASSERT_TRUE(text);
        EXPECT_EQ(serial_in_ues(*text), serial);
    }
}

}  // namespace
}  // namespace torvex::production
