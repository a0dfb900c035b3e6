// The analyser port backends and the registers quor may touch.
#include "quor/app/analyser_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace torvex::quor {
namespace {

// Checks which addresses count as quor's own and how the port backends behave without working
// hardware. make_analyser_port returns a port or an error text, and a port reports later trouble
// as lines on the stream it was given, which the tests read back. The address rule matters again
// in the ppdev test, where a write to 379h must add no line.
TEST(AnalyserPort, OnlyTheThreePortsDataAndControlRegistersAreQuors) {
    const struct {
        std::uint16_t address;
        bool ours;
    } cases[] = {
        {0x378, true},  {0x278, true},  {0x3BC, true},  {0x37A, true},  {0x27A, true}, {0x3BE, true},   {0x379, false},
        {0x279, false}, {0x3BD, false}, {0x000, false}, {0x3CE, false}, {0x80, false}, {0xFFFF, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_quor_register(c.address), c.ours) << std::hex << c.address;
}

TEST(AnalyserPort, BackendsBySetting) {
    std::ostringstream warnings;
    // The empty name, which the command line yields when no port is set, is accepted like the
    // named backends.
    for (const char* name : {"", "none", "ppdev"}) EXPECT_TRUE(make_analyser_port(name, warnings)) << name;
    const auto bad = make_analyser_port("lpt", warnings);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("none, ppdev"), std::string::npos);
    auto none = make_analyser_port("none", warnings);
    (*none)->write(0x378, 0x55);
    EXPECT_EQ((*none)->read(0x37A), 0);
    // A ppdev port was made above as well, so making one must report nothing; trouble is reported
    // on use.
    EXPECT_EQ(warnings.str(), "");
}

TEST(AnalyserPort, PpdevPortWithoutItsDeviceSaysSoOncePerPort) {
    torvex::test::TempDir dir("quor-ppdev");
    // The port adds a digit to this prefix: 0 for 378h, 1 for 278h and 2 for 3BCh.
    const std::string prefix = (dir.path() / "parport").string();
    dir.write("parport1", "");  // opens, but is no parallel port: claiming it fails
    std::ostringstream warnings;
    auto port = make_analyser_port("ppdev", warnings, prefix);
    ASSERT_TRUE(port);
    for (int k = 0; k < 3; ++k) (*port)->write(0x378, 0);
    (*port)->write(0x37A, 0x0C);  // the same port's control register: no second report
    EXPECT_EQ((*port)->read(0x37A), 0);
    (*port)->write(0x3BC, 0);
    (*port)->write(0x27A, 0);
    (*port)->write(0x278, 0);
    (*port)->write(0x379, 0);  // not a register quor touches: never opens anything
    const std::string text = warnings.str();
    // One line for each port: the five accesses to 378h and 37Ah share a single report.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_NE(text.find("cannot open " + prefix + "0 ("), std::string::npos) << text;
    EXPECT_NE(text.find("writes to port 378h are dropped\n"), std::string::npos) << text;
    EXPECT_NE(text.find("cannot open " + prefix + "2 ("), std::string::npos) << text;
    EXPECT_NE(text.find("writes to port 3BCh are dropped\n"), std::string::npos) << text;
    // The plain file can be opened, so this port gets past that step and its message names the
    // claim instead.
    EXPECT_NE(text.find("cannot claim " + prefix + "1 ("), std::string::npos) << text;
    EXPECT_NE(text.find("writes to port 278h are dropped\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace torvex::quor
