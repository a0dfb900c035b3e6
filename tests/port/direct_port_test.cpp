// The direct backend's grant: only the registers of LPT1..3 are ever reached by raw port I/O.
#include "port/direct_port.h"

#include <gtest/gtest.h>

namespace torvex {
namespace {

TEST(DirectPort, OnlyTheGrantedRegistersAreReached) {
    struct Case {
        std::uint16_t address;
        bool granted;
    } cases[] = {
        {0x378, true},   {0x379, true},   {0x37A, true},   {0x377, false}, {0x37B, false},
        {0x278, true},   {0x27A, true},   {0x27B, false},  {0x3BC, true},  {0x3BE, true},
        {0x3BF, false},  {0x0000, false}, {0x0001, false},  // "no port selected": data 0, status 1
        {0x0080, false}, {0xFFFF, false},
    };
    for (const Case& c : cases) EXPECT_EQ(direct_port_granted(c.address), c.granted) << std::hex << c.address;
}

}  // namespace
}  // namespace torvex
