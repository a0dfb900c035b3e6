// Choosing the port backend: the --port forms, the fallback order, opening each backend, and the errors.
#include "port/port_factory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "port/ppdev_port.h"
#include "tests/support/temp_dir.h"

namespace torvex {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Follows a port setting from text to a working port. The text is parsed into a PortChoice, the
// choice is resolved against the environment value and a list of demo board paths, and open_port
// turns it into a backend that is driven through port() and ended with finish(). Failures come
// back as text, and the checks look for the parts a user needs, such as a path or a line number.
// The PpdevPort tests use that class directly, where problems arrive through a callback while
// reads and writes carry on.
TEST(ParsePortSpec, Forms) {
    struct Case {
        const char* spec;
        // An empty choice marks a spec that must be refused.
        std::optional<PortChoice> choice;
    };
    // The first colon alone separates kind from name, so sim:a:b gives the file a:b. A kind must
    // match as a whole word, which is why ppdevx and directly fail, and a colon with nothing after
    // it is refused too.
    const Case cases[] = {
        {"sim:examples/boards/demo.board", PortChoice{PortKind::sim, "examples/boards/demo.board"}},
        {"sim:a:b", PortChoice{PortKind::sim, "a:b"}},
        {"ppdev", PortChoice{PortKind::ppdev, ""}},
        {"ppdev:/dev/parport1", PortChoice{PortKind::ppdev, "/dev/parport1"}},
        {"direct", PortChoice{PortKind::direct, ""}},
        {"sim:", std::nullopt},
        {"sim", std::nullopt},
        {"ppdev:", std::nullopt},
        {"ppdevx", std::nullopt},
        {"directly", std::nullopt},
        {"", std::nullopt},
        {"LPT1", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_port_spec(c.spec);
        if (c.choice) {
            // The message after << is evaluated only when the assertion fails, so error() is not
            // called on a result that holds a value.
            ASSERT_TRUE(parsed.has_value()) << c.spec << ": " << parsed.error();
            EXPECT_EQ(*parsed, *c.choice) << c.spec;
        } else {
            ASSERT_FALSE(parsed.has_value()) << c.spec;
            EXPECT_NE(parsed.error().find("sim:BOARDFILE"), std::string::npos) << parsed.error();
        }
    }
}

TEST(ResolvePortChoice, OptionThenEnvironmentThenDemoBoard) {
    TempDir dir("torvex-port");
    const fs::path demo = dir.write("demo.board", "");
    // The missing path comes first, so a candidate that does not exist has to be skipped and not
    // end the search.
    const std::vector<fs::path> boards{dir.path() / "absent.board", demo};

    // The parentheses around PortChoice{...} keep the comma inside its braces from splitting the
    // macro's arguments.
    EXPECT_EQ(resolve_port_choice(std::string("direct"), "ppdev", boards).value(), (PortChoice{PortKind::direct, ""}));
    EXPECT_EQ(resolve_port_choice(std::nullopt, "ppdev", boards).value(), (PortChoice{PortKind::ppdev, ""}));
    // The demo board is the program's own: used, never written.
    EXPECT_EQ(resolve_port_choice(std::nullopt, "", boards).value(), (PortChoice{PortKind::sim, demo.string(), false}));
    // A null value, which getenv returns for an unset variable, has to act like the empty string
    // above.
    EXPECT_EQ(resolve_port_choice(std::nullopt, nullptr, boards).value(),
              (PortChoice{PortKind::sim, demo.string(), false}));
    // The same file named by the user is saved back: the flag depends on how the board was chosen,
    // not on its path.
    EXPECT_TRUE(resolve_port_choice(std::string("sim:") + demo.string(), nullptr, boards)->save_back);

    const auto bad_environment = resolve_port_choice(std::nullopt, "lpt9", boards);
    ASSERT_FALSE(bad_environment);
    // rfind with position 0 can match at the start alone, so this is a prefix test. The prefix
    // tells the user that the bad value came from the environment and not from --port.
    EXPECT_EQ(bad_environment.error().rfind("TORVEX_PORT: ", 0), 0u) << bad_environment.error();
    EXPECT_FALSE(resolve_port_choice(std::nullopt, nullptr, {dir.path() / "absent.board"}));
}

TEST(DemoBoardCandidates, FoundFromABuildTreeInTheCheckout) {
    const auto candidates = demo_board_candidates(fs::path(TORVEX_SOURCE_DIR) / "build/default/cli/torvex-cli");
    const fs::path demo = fs::path(TORVEX_SOURCE_DIR) / "examples/boards/demo.board";
    // fs::path compares by spelling, so the list must hold the checkout root without leftover ".."
    // parts. That root is four parents above the program path.
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), demo), candidates.end());
}

TEST(OpenPort, SimulatedBoardIsSaidToBeOneAndSavedAtTheEnd) {
    TempDir dir("torvex-port");
    const fs::path file =
        dir.write("one.board", "port LPT2\noperation isp\ncable looped\npower on\n\ndevice zanKMR4210\n");
    // The third member is left at its default, which must mean saving, or finish() would not bring
    // the file back below.
    auto backend = open_port({PortKind::sim, file.string()}, nullptr);
    ASSERT_TRUE(backend) << backend.error();
    EXPECT_TRUE((*backend)->simulated());
    EXPECT_NE((*backend)->description().find("simulated board"), std::string::npos);
    // The board answers at its port: cable sense follows data bit 6 on LPT2.
    PortIo& port = (*backend)->port();
    port.write(0x278, 0x40);
    // The status register is one above the data register. The test compares bit 5 (0x20) for both
    // levels of the drive bit and needs a change, whichever level means connected.
    const std::uint8_t driven = port.read(0x279);
    port.write(0x278, 0x00);
    EXPECT_NE(driven & 0x20, port.read(0x279) & 0x20);
    // With the file removed first, its presence after finish() proves a write and not a leftover.
    fs::remove(file);
    ASSERT_TRUE((*backend)->finish());
    EXPECT_TRUE(fs::exists(file)) << "the board is written back to its file";

    const fs::path demo = dir.write("demo.board", "port LPT1\npower on\n\ndevice zanKMR4210\n");
    auto fallback = open_port({PortKind::sim, demo.string(), false}, nullptr);
    ASSERT_TRUE(fallback) << fallback.error();
    // The same removal works the other way round here: a file that reappears would show that
    // finish() wrote the demo board.
    fs::remove(demo);
    ASSERT_TRUE((*fallback)->finish());
    EXPECT_FALSE(fs::exists(demo)) << "the demo board is not written";
}

TEST(OpenPort, BadBoardFileNamesFileAndLine) {
    TempDir dir("torvex-port");
    const fs::path file = dir.write("bad.board", "port LPT1\npower on\ndevice zanKMR9999\n");
    auto backend = open_port({PortKind::sim, file.string()}, nullptr);
    ASSERT_FALSE(backend);
    // The unknown device stands on the third line of the file, so the message has to start with
    // the path followed by :3:.
    EXPECT_EQ(backend.error().rfind(file.string() + ":3:", 0), 0u) << backend.error();

    auto missing = open_port({PortKind::sim, (dir.path() / "none.board").string()}, nullptr);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("none.board"), std::string::npos) << missing.error();
}

// Two writes and two reads go to the missing node, yet the callback must run once, so the port has
// to remember that it has already reported.
TEST(PpdevPort, MissingNodeIsReportedOnceAndReadsAsNoCable) {
    std::vector<std::string> problems;
    PpdevPort port(std::string("/dev/torvex-no-such-parport"), [&](const std::string& p) { problems.push_back(p); });
    port.write(0x378, 0x40);
    const std::uint8_t driven = port.read(0x379);
    port.write(0x378, 0x00);
    EXPECT_EQ(driven, port.read(0x379)) << "nothing changes, so the cable tests find no cable";
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("/dev/torvex-no-such-parport"), std::string::npos) << problems[0];
    // A single node given by name takes the place of LPT1, and the other ports are left with an
    // empty node name.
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
    // Taking all rights from the file makes open fail for a normal user. Deleting it later needs
    // rights on the directory, so the clean-up is not blocked.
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
    // Each row looks for one fragment. ENOENT has two rows because its advice must name both the
    // module to load and the group to join.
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
    // Ports count from 1 and nodes from 0, so LPT n maps to parport n-1.
    EXPECT_EQ(port.node_of(1), "/dev/parport0");
    EXPECT_EQ(port.node_of(3), "/dev/parport2");
}

}  // namespace
}  // namespace torvex
