// The setup's rows as the engine's result texts see them.
#include "shell/commands/setup_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvex::shell {
namespace {

// Checks what SetupRows hands the engine for each row of a setup. A row's device is an index into
// the list, and the code belongs to the name found there: index 0 is WXS07 here, which gives 112.
// The list is out of code order so that an index passed on as a code would show.
TEST(SetupRows, GiveTheEngineEachRowsFileAndDeviceCode) {
    const DeviceList list(std::vector<std::string>{"WXS07", "4210", "26M08"});
    ConfigurationSetup setup(list);
    setup.reset_default_device_table(0);
    setup.default_device_table()[2] = 1;
    setup.default_device_table()[3] = 2;
    setup.default_device_table()[4] = -1;
    setup.build(4);
    setup.edit_file(2, "two.jed");
    const SetupRows rows(setup);
    const auto second = rows.row(2);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->file_name, "two.jed");
    EXPECT_EQ(second->device_code, 1);         // zanKMR4210
    EXPECT_EQ(rows.row(1)->device_code, 112);  // zanWXS07
    EXPECT_EQ(rows.row(3)->device_code, 8);    // zanTRV26M08
    // A row without a device is still a row, with code 0; only numbers outside 1 to 4 give no
    // value.
    EXPECT_EQ(rows.row(4)->device_code, 0);
    EXPECT_FALSE(rows.row(0).has_value());
    EXPECT_FALSE(rows.row(5).has_value());
}

}  // namespace
}  // namespace torvex::shell
