// The ppdev backend: a missing node or a node the user may not open is reported once, with advice, and
// reads as a port without a cable.
#include "port/ppdev_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace torvex {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

TEST(PpdevPort, MissingNodeIsReportedOnceAndReadsAsNoCable) {
    std::vector<std::string> problems;
    PpdevPort port(std::string("/dev/torvex-no-such-parport"), [&](const std::string& p) { problems.push_back(p); });
    port.write(0x378, 0x40);
    const std::uint8_t driven = port.read(0x379);
    port.write(0x378, 0x00);
    EXPECT_EQ(driven, port.read(0x379)) << "nothing changes, so the cable tests find no cable";
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("/dev/torvex-no-such-parport"), std::string::npos) << problems[0];
    EXPECT_EQ(port.node_of(1), "/dev/torvex-no-such-parport");
    EXPECT_EQ(port.node_of(2), "");
    // The other LPT addresses have no node at all and say nothing.
    port.read(0x279);
    EXPECT_EQ(problems.size(), 1u);
}

TEST(PpdevPort, PermissionProblemNamesTheLpGroup) {
    if (geteuid() == 0) GTEST_SKIP() << "root may open any node";
    TempDir dir("torvex-port");
    const fs::path node = dir.write("parport-locked", "");
    fs::permissions(node, fs::perms::none);
    std::vector<std::string> problems;
    PpdevPort port(node.string(), [&](const std::string& p) { problems.push_back(p); });
    port.read(0x379);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(node.string()), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("'lp' group"), std::string::npos) << problems[0];
}

// Root opens any node, so the permission case is also checked on the advice itself.
TEST(PpdevPort, AdviceForEachOpenError) {
    struct Case {
        int error;
        const char* says;  // nullptr: no advice
    };
    for (const Case c :
         {Case{EACCES, "'lp' group"}, Case{EPERM, "'lp' group"}, Case{ENOENT, "modprobe ppdev"},
          Case{ENOENT, "'lp' group"}, Case{ENODEV, "modprobe ppdev"}, Case{ENXIO, "'lp' group"}, Case{EIO, nullptr}}) {
        const std::string hint = ppdev_access_hint(c.error);
        if (c.says)
            EXPECT_NE(hint.find(c.says), std::string::npos) << c.error << ": " << hint;
        else
            EXPECT_EQ(hint, "") << c.error;
    }
}

TEST(PpdevPort, StandardNodesAreLpt1To3) {
    PpdevPort port(std::nullopt, nullptr);
    EXPECT_EQ(port.node_of(1), "/dev/parport0");
    EXPECT_EQ(port.node_of(3), "/dev/parport2");
}

}  // namespace
}  // namespace torvex
