// torvex-cli devices (text and --json, parsed here with the same library), and the nearest model names
// every place a model is named offers.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "catalog/device_table.h"
#include "tests/cli/cli_fixture.h"

namespace torvex::cli {
namespace {

TEST_F(Cli, DevicesListsTheTable) {
    const Run r = run({"devices"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out.rfind("model         family  code    fuses   chains\n", 0), 0u) << r.out;
    for (const char* line :
         {"\nzanKMR4210    zanKMR  0x0001   15360  ISP, JTAG\n", "\nzanTRV26M08   zanTRV  0x0008    5892  ISP\n",
          "\nzanWXS07      zanWXS  0x0070     219  ISP\n", "\nzanKMR5110QN  zanKMR  0x1000    8160  JTAG\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    EXPECT_EQ(r.out.find("zanKMR????"), std::string::npos);  // the unknown-device row is no model
    EXPECT_EQ(run({"devices", "extra"}).status, kExitUsage);
}

TEST_F(Cli, DevicesJsonHoldsEveryModelWithItsKeys) {
    const Run r = run({"devices", "--json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    const auto& devices = doc.at("devices");
    // The same models as the text form, one per line after its heading.
    const std::string text = run({"devices"}).out;
    ASSERT_EQ(devices.size(), static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') - 1));
    for (const auto& device : devices) {
        const auto row = find_row_by_model(device.at("model").get<std::string>());
        ASSERT_TRUE(row) << device;
        EXPECT_EQ(device.at("device_code").get<int>(), device_row(*row).device_code);
        EXPECT_TRUE(device.at("fuses").is_number_unsigned());
        EXPECT_TRUE(device.at("family").get<std::string>().starts_with("zan"));
        EXPECT_TRUE(device.at("isp").get<bool>() || device.at("jtag").get<bool>());
    }
    EXPECT_EQ(devices.at(0).at("model"), "zanKMR4210");
    EXPECT_EQ(devices.at(0).at("fuses"), 15360);
    // --json after the command or before it; a command without JSON output refuses it in one line.
    EXPECT_EQ(run({"--json", "devices"}).out, r.out);
    const Run refused = run({"sdn", "decode", "x", "--json"});
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_EQ(refused.err, "torvex-cli: sdn has no --json output\nsee 'torvex-cli --help'\n");
}

TEST_F(Cli, MistypedModelNamesGetTheNearestNames) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"jedec", "new", "--device", "zanWXS7", "-o", (dir_ / "x.jed").string()},
         "--device: unknown device model 'zanWXS7'; did you mean 'zanWXS07'?"},
        {{"jedec", "new", "--device", "KMR4210", "-o", (dir_ / "x.jed").string()}, "did you mean 'zanKMR4210' or"},
        {{"board", "new", "--chain", "4210,4211", "-o", (dir_ / "x.board").string()},
         "unknown device model '4211'; did you mean '4210'?"},
        {{"--port", "sim:" + file("typo.board", "port LPT1\ncable looped\npower on\ndevice zanKMR5111\n"), "scan"},
         "unknown device model 'zanKMR5111'; did you mean 'zanKMR5110'?"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.args);
        EXPECT_NE(r.status, kExitOk) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.jed"));
    EXPECT_FALSE(fs::exists(dir_ / "x.board"));
}

}  // namespace
}  // namespace torvex::cli
