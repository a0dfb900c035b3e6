// --json of ports and scan: one document on standard output (parsed here with the same library), its keys,
// and the messages kept off standard output.
#include <nlohmann/json.hpp>

#include "tests/cli/cli_fixture.h"

namespace torvex::cli {
namespace {

TEST_F(Cli, ScanJsonNamesEveryPosition) {
    const Run r = run({"scan", "--json", "--port", board("jtag.board")});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // parse throws on anything before or after the one document, so a message that strayed onto
    // standard output fails the test here.
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc.at("ok"), true);
    EXPECT_EQ(doc.at("port"), "LPT1");
    EXPECT_EQ(doc.at("chain"), "JTAG");
    const auto& devices = doc.at("devices");
    // Asserted, because at() below throws for an index past the end. Positions count from 1 and
    // the array from 0, so devices.at(0) is position 1.
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices.at(0).at("position"), 1);
    EXPECT_EQ(devices.at(1).at("model"), "zanKMR5110QN");
    EXPECT_EQ(devices.at(1).at("device_code"), 0x1000);
}

TEST_F(Cli, FailedScanAndPortsGiveADocumentToo) {
    // The command stands last here, after the global options; the tests of a successful run put
    // --json after the command.
    for (const char* command : {"scan", "ports"}) {
        const Run r = run({"--json", "--port", board("no-power.board"), command});
        EXPECT_EQ(r.status, kExitFailed) << command;
        const auto doc = nlohmann::json::parse(r.out);  // the power message went to standard error
        EXPECT_EQ(doc.at("ok"), false) << command;
        EXPECT_NE(r.err.find("the power is not ON"), std::string::npos) << r.err;
    }
    // Scan runs again because the loop's document is gone by now. Only scan is asked for a result
    // code, and get<int> throws if that value is not a number.
    const auto scan = nlohmann::json::parse(run({"--json", "--port", board("no-power.board"), "scan"}).out);
    EXPECT_LT(scan.at("result").get<int>(), 0);
}

TEST_F(Cli, BoardFileThatCannotBeOpenedGivesADocumentToo) {
    for (const char* command : {"scan", "ports"}) {
        const Run r = run({"--json", "--port", board("no-such.board"), command});
        // A board file that cannot be opened counts as failed work, not as a usage error, although
        // its name came in as an option's value.
        EXPECT_EQ(r.status, kExitFailed) << command;
        const auto doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc.at("ok"), false) << command;
        EXPECT_NE(r.err.find("cannot open the board file"), std::string::npos) << r.err;
    }
}

TEST_F(Cli, PortsJsonGivesEveryPortAndTheSelectedOne) {
    const Run r = run({"ports", "--json", "--port", board("demo.board")});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc.at("ok"), true);
    EXPECT_EQ(doc.at("selected"), "LPT1");
    const auto& ports = doc.at("ports");
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports.at(0).at("port"), "LPT1");
    EXPECT_EQ(ports.at(0).at("cable"), true);
    EXPECT_EQ(ports.at(0).at("power"), true);
    // JSON has no hexadecimal numbers: the document holds 888, which equals 0x378.
    EXPECT_EQ(ports.at(0).at("data_port"), 0x378);
    EXPECT_EQ(ports.at(1).at("cable"), false);
    EXPECT_TRUE(ports.at(2).at("status_port").is_number());
    // The FTDI adapters of the shipped cable files' USB IDs (none on these machines).
    const auto& ftdi = doc.at("ftdi");
    // Three plain strings in braces make a JSON array, and the comparison minds their order.
    EXPECT_EQ(ftdi.at("usb_ids"), (nlohmann::json{"0403:6014", "0403:6010", "15ba:002b"}));
    EXPECT_TRUE(ftdi.at("adapters").is_array());
    EXPECT_EQ(ftdi.at("problems"), nlohmann::json::array());
}

}  // namespace
}  // namespace torvex::cli
