// torvex-cli doctor: a healthy board says so in one line and exits 0, the board file byte for byte as it
// was (--deep included); a broken one names the fault in the text and in the --json document and exits 1;
// a second setup is a usage error.
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_fixture.h"

namespace torvex::cli {
namespace {

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kDemoSetup = (fs::path(TORVEX_SOURCE_DIR) / "examples/setups/demo.dld").string();

TEST_F(Cli, DoctorOnAHealthyBoardSaysSoAndLeavesTheBoardFileAsItWas) {
    for (const char* name : {"demo.board", "jtag.board"}) {
        const std::string before = bytes_of(dir_ / name);
        const bool isp = std::string(name) == "demo.board";
        std::vector<std::string> args{"--port", board(name), "doctor", "--deep"};
        if (isp) args.push_back(kDemoSetup);
        const Run r = run(args);
        EXPECT_EQ(r.status, kExitOk) << r.out << r.err;
        EXPECT_NE(r.out.find(isp ? "healthy: 4 devices in an ISP chain" : "healthy: 3 devices in an IEEE 1149.1 chain"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(bytes_of(dir_ / name), before) << name;
    }
}

TEST_F(Cli, DoctorNamesTheBreakInTextAndJson) {
    std::string text = bytes_of(dir_ / "demo.board");
    const std::string second = "device zanKMR5110\n";
    text.insert(text.find(second) + second.size(), "no-answer\n");
    std::ofstream(dir_ / "dead.board", std::ios::binary) << text;

    const Run said = run({"--port", board("dead.board"), "doctor", kDemoSetup});
    EXPECT_EQ(said.status, kExitFailed);
    EXPECT_NE(said.out.find("dead-device at position 2\n  seen:  2 ID registers came out"), std::string::npos)
        << said.out;
    EXPECT_NE(said.out.find("check: SDO of device 2 / SDI of device 3"), std::string::npos) << said.out;

    const Run json = run({"--port", board("dead.board"), "doctor", kDemoSetup, "--json"});
    EXPECT_EQ(json.status, kExitFailed);
    const auto document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["ok"], false);
    ASSERT_EQ(document["findings"].size(), 1u) << json.out;
    EXPECT_EQ(document["findings"][0]["kind"], "dead-device");
    EXPECT_EQ(document["findings"][0]["position"], 2);
    EXPECT_EQ(document["findings"][0]["or"], nlohmann::json::array());
    EXPECT_FALSE(document["findings"][0]["evidence"].get<std::string>().empty());

    // Without the setup the break is counted from SDO only: no position, and the open SDI named beside it.
    const Run found = run({"--port", board("dead.board"), "doctor", "--json"});
    const auto as_found = nlohmann::json::parse(found.out);
    EXPECT_EQ(as_found["findings"][0]["position"], nullptr);
    EXPECT_EQ(as_found["findings"][0]["or"][0]["kind"], "sdi-open");
}

TEST_F(Cli, DoctorTakesOneSetupAtMost) {
    const Run r = run({"--port", board("demo.board"), "doctor", kDemoSetup, kDemoSetup});
    EXPECT_EQ(r.status, kExitUsage) << r.err;
}

}  // namespace
}  // namespace torvex::cli
