// The libftdi1 file on a machine without USB buses: the context starts and the listing is empty, not an
// error (these machines have no /sys/bus/usb; where one exists an adapter may be attached, so it is skipped).
#include "port/ftdi_usb.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace torvex {
namespace {

TEST(FtdiUsb, ListsNothingWhereNoUsbBusExists) {
    if (std::filesystem::exists("/sys/bus/usb/devices")) GTEST_SKIP() << "this machine has USB buses";
    auto usb = FtdiUsb::create();
    ASSERT_TRUE(usb.has_value()) << usb.error();
    constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 4> kIds{
        {{0x0403, 0x6014}, {0x0403, 0x6010}, {0x15ba, 0x002b}, {0, 0}}};
    for (const auto& [vid, pid] : kIds) {
        auto devices = usb->find_all(vid, pid);
        ASSERT_TRUE(devices.has_value()) << devices.error();
        EXPECT_TRUE(devices->empty()) << usb_id_text(vid, pid);
    }
}

TEST(FtdiUsb, WritesUsbIdsAsLsusbDoes) {
    EXPECT_EQ(usb_id_text(0x0403, 0x6014), "0403:6014");
    EXPECT_EQ(usb_id_text(0x15BA, 0x002B), "15ba:002b");
}

}  // namespace
}  // namespace torvex
