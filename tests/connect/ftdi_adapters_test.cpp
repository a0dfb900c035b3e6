// The FTDI side of `ports` and --cable: cable files found by name, the rights on a USB device node and the
// hint for each case (fake nodes: temporary files with modes), and the listing over a fake USB bus.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "connect/cable_files.h"
#include "connect/ftdi_adapters.h"
#include "connect/usb_node_access.h"
#include "port/ftdi_cable_file.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"

namespace torvex::connect {
namespace {

// Checks the FTDI support without an adapter plugged in: finding and reading cable files, judging
// the rights on a USB device node, and listing adapters. Temporary files take the place of nodes,
// hand-filled facts feed judge_node_access, and callbacks replace the bus search. The listing test
// runs the whole path: the cables' ids go to find_all, a device's bus and address form its node
// path, and the facts of that node lead to the hint.
const std::filesystem::path kShipped = std::filesystem::path(TORVEX_SOURCE_DIR) / "share/torvex/cables";
const std::string kMinimal = "ftdi vid_pid 0x0403 0x6014\nftdi layout_init 0x0008 0x000b\n";

TEST(CableFiles, AShippedCableIsFoundByItsName) {
    const test::TempDir dir("cables");
    const std::vector<std::filesystem::path> folders{dir.path() / "none", kShipped};
    for (const char* name : {"olimex-arm-usb-ocd-h", "olimex-arm-usb-ocd-h.cfg"}) {
        auto file = find_cable_file(name, folders);
        ASSERT_TRUE(file.has_value()) << file.error();
        EXPECT_EQ(*file, kShipped / "olimex-arm-usb-ocd-h.cfg");
    }
    // A file of that name in the working directory, or any path, is taken as it is.
    const std::string own = dir.write("mine.cfg", kMinimal);
    EXPECT_EQ(find_cable_file(own, folders).value(), std::filesystem::path(own));
    // A part of a name is not enough: "olimex" is refused although a shipped file begins with it.
    // The message lists the names in the shipped folder without their ending, so adding a cable
    // file there changes this text.
    auto missing = find_cable_file("olimex", folders);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(),
              "no cable file 'olimex' (the shipped cables: digilent-hs2, ft2232h-a, ft232h, olimex-arm-usb-ocd-h)");
}

TEST(CableFiles, ReadingNamesTheFileAndKeepsToTheLimit) {
    const test::TempDir dir("cables");
    // Mask 0x0004 is bit 2, which is ADBUS2, and that pin already serves JTAG, so the signal is
    // refused. The error starts with the path and the line.
    auto bad = read_cable_file(dir.write("bad.cfg", kMinimal + "ftdi layout_signal nTRST -data 0x0004\n"));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), dir.file("bad.cfg") + ":3: nTRST is on ADBUS2, a pin of TCK/TDI/TDO/TMS");
    auto large = read_cable_file(dir.write("large.cfg", std::string(kCableFileLimit + 10, '#')));
    ASSERT_FALSE(large.has_value());
    EXPECT_NE(large.error().find("may hold at most"), std::string::npos) << large.error();
    auto absent = read_cable_file(dir.file("absent.cfg"));
    ASSERT_FALSE(absent.has_value());
    EXPECT_NE(absent.error().find(dir.file("absent.cfg")), std::string::npos) << absent.error();
}

TEST(CableFiles, TheShippedFolderListsEveryFileAndEachProblem) {
    const test::TempDir dir("cables");
    std::filesystem::create_directory(dir.path() / "cables");
    std::ofstream(dir.path() / "cables/b.cfg") << kMinimal;
    std::ofstream(dir.path() / "cables/a.cfg") << "ftdi vid_pid 0x0403\n";
    std::ofstream(dir.path() / "cables/notes.txt") << "not a cable file";
    // The first folder that exists is used alone: the absent one is skipped, and kShipped adds
    // nothing once "cables" is taken, which is why a single cable is listed. A broken file becomes
    // a problem without hiding the good one, and notes.txt counts as neither.
    const ShippedCables shipped = read_shipped_cables({dir.path() / "absent", dir.path() / "cables", kShipped});
    EXPECT_EQ(shipped.folder, dir.path() / "cables");
    ASSERT_EQ(shipped.cables.size(), 1u);
    EXPECT_EQ(shipped.cables[0].name, "b");
    ASSERT_EQ(shipped.problems.size(), 1u);
    EXPECT_NE(shipped.problems[0].find("a.cfg:1: ftdi vid_pid takes one VID and one PID"), std::string::npos)
        << shipped.problems[0];
}

TEST(UsbNode, PathIsBusAndAddressInThreeDigits) {
    EXPECT_EQ(usb_node_path("/dev/bus/usb", 1, 5), std::filesystem::path("/dev/bus/usb/001/005"));
    EXPECT_EQ(usb_node_path("/r", 12, 127), std::filesystem::path("/r/012/127"));
}

TEST(UsbNode, FactsOfAFakeNodeAreItsModeAndGroup) {
    const test::TempDir dir("usb");
    const std::string node = dir.write("005", "");
    for (const unsigned mode : {0664u, 0600u, 0000u}) {
        ASSERT_EQ(::chmod(node.c_str(), mode), 0);
        const NodeFacts facts = read_node_facts(node);
        EXPECT_TRUE(facts.exists);
        // The mode holds the permission bits alone; with the file type bits of stat left in, this
        // comparison would fail.
        EXPECT_EQ(facts.mode, mode);
        EXPECT_EQ(facts.owner, ::getuid());
        EXPECT_EQ(facts.group, ::getegid());
        EXPECT_FALSE(facts.group_name.empty());
        // access(2) is the judge (root passes every mode; ACLs count): compare with it, not with the bits.
        EXPECT_EQ(facts.accessible, ::access(node.c_str(), R_OK | W_OK) == 0);
    }
    EXPECT_FALSE(read_node_facts(dir.file("006")).exists);
}

struct AccessCase {
    const char* name;
    NodeFacts node;
    UserFacts user;
    bool may_open;
    const char* hint;
};

constexpr unsigned kPlugdev = 46;
const UserFacts kAnn{.uid = 1000, .login = "ann", .session_groups = {1000}, .listed_groups = {1000}};
// A running login keeps the groups it started with, so a group joined later shows in the listed
// groups but not in the session's; here that is 46.
const UserFacts kAnnJoinedLately{.uid = 1000, .login = "ann", .session_groups = {1000}, .listed_groups = {1000, 46}};
const UserFacts kAnnInPlugdev{.uid = 1000, .login = "ann", .session_groups = {1000, 46}, .listed_groups = {1000, 46}};
// The access flag is set by hand and not worked out from the mode: for the same user, a 0664
// root:root node is refused by default yet granted with accessible true.
NodeFacts node(unsigned mode, unsigned group, const char* group_name, bool accessible = false) {
    return {.exists = true,
            .accessible = accessible,
            .mode = mode,
            .owner = 0,
            .group = group,
            .owner_name = "root",
            .group_name = group_name};
}

class NodeAccessHint : public testing::TestWithParam<AccessCase> {};

TEST_P(NodeAccessHint, SaysWhatToDo) {
    const NodeAccess access = judge_node_access("/dev/bus/usb/001/005", GetParam().node, GetParam().user);
    EXPECT_EQ(access.may_open, GetParam().may_open);
    EXPECT_EQ(access.hint, GetParam().hint);
}

// With mode 0640 group members may read but not write, so joining plugdev would not help and the
// udev rule is the advice left. With 0660 membership is enough, so the hint is to join or to log
// in again. For the root:root node the hint does not propose joining group root.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeAccessHint,
    testing::Values(
        AccessCase{"granted", node(0664, 0, "root", true), kAnn, true, "this user may open /dev/bus/usb/001/005"},
        AccessCase{"no node", NodeFacts{}, kAnn, false,
                   "no device node /dev/bus/usb/001/005 (no /dev/bus/usb here? a container must be given the USB bus)"},
        AccessCase{"root only", node(0664, 0, "root"), kAnn, false,
                   "/dev/bus/usb/001/005 is mode 0664, root:root: this user may not open it; install the udev rule "
                   "share/torvex/60-torvex-ftdi.rules (it gives the node to group plugdev and the user at the seat)"},
        AccessCase{"group not joined", node(0660, kPlugdev, "plugdev"), kAnn, false,
                   "/dev/bus/usb/001/005 is mode 0660, root:plugdev: add ann to group plugdev (sudo adduser ann "
                   "plugdev, then log in again), or install the udev rule share/torvex/60-torvex-ftdi.rules"},
        AccessCase{"joined after login", node(0660, kPlugdev, "plugdev"), kAnnJoinedLately, false,
                   "/dev/bus/usb/001/005 is mode 0660, root:plugdev: ann joined group plugdev after this login "
                   "began: log in again (or run `newgrp plugdev`)"},
        AccessCase{"group may only read", node(0640, kPlugdev, "plugdev"), kAnnInPlugdev, false,
                   "/dev/bus/usb/001/005 is mode 0640, root:plugdev: this user may not open it; install the udev "
                   "rule share/torvex/60-torvex-ftdi.rules (it gives the node to group plugdev and the user at the "
                   "seat)"}),
    [](const auto& info) { return test::case_name(info.index, info.param.name); });

FtdiUsbDevice device(std::uint16_t vid, std::uint16_t pid, int address, std::string description, std::string problem) {
    FtdiUsbDevice d;
    d.vid = vid;
    d.pid = pid;
    d.bus = 1;
    d.address = address;
    d.description = std::move(description);
    d.strings_problem = std::move(problem);
    return d;
}

// A fake bus: two FT232H boards and an Olimex, one of them with strings unread.
TEST(FtdiAdapters, ListsEachCableFilesIdOnceWithTheNodesRights) {
    const test::TempDir dir("usb");
    std::filesystem::create_directories(dir.path() / "001");
    // Address 5 gets a node and address 6 none, which makes one adapter openable and the other
    // not.
    std::ofstream(dir.path() / "001/005").flush();
    std::vector<std::pair<int, int>> asked;
    AdapterSources sources{
        .find_all = [&](std::uint16_t vid,
                        std::uint16_t pid) -> std::expected<std::vector<FtdiUsbDevice>, std::string> {
            asked.emplace_back(vid, pid);
            // This id fails its search on purpose: the listing must keep the other id's adapters
            // and report the failure as a problem.
            if (vid == 0x15ba) return std::unexpected("ftdi_usb_find_all failed: libusb_get_device_list() failed");
            return std::vector<FtdiUsbDevice>{
                device(vid, pid, 5, "Digilent Adept USB Device", ""),
                device(vid, pid, 6, "", "ftdi_usb_get_strings failed: usb_open() failed")};
        },
        .node_root = dir.path(),
        .node_facts =
            [](const std::filesystem::path& n) {
                // Mode and owner are read from the file, but the access flag is overwritten so
                // that the result does not depend on who runs the test.
                NodeFacts f = read_node_facts(n);
                f.accessible = f.exists;  // as a user the node's rights admit
                return f;
            },
        .user = [] { return kAnn; },
    };
    std::vector<FtdiLayout> cables(3);
    // The first two cables keep the default ids, which are 0403:6014, so three cables make two ids
    // and find_all is called twice, in the order the ids first appear.
    cables[0].origin = "cables/ft232h.cfg";
    cables[1].origin = "cables/digilent-hs2.cfg";
    cables[2].origin = "cables/olimex.cfg";
    cables[2].vid = 0x15ba;
    cables[2].pid = 0x002b;
    const AdapterListing listing = list_ftdi_adapters(cables, sources);

    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0x0403, 0x6014}, {0x15ba, 0x002b}}));
    EXPECT_EQ(listing.usb_ids, (std::vector<std::string>{"0403:6014", "15ba:002b"}));
    ASSERT_EQ(listing.adapters.size(), 2u);
    // Cables that share an id cannot be told apart by it, so both names go to the adapter. A name
    // is the origin without folder and ending.
    EXPECT_EQ(listing.adapters[0].cables, (std::vector<std::string>{"ft232h", "digilent-hs2"}));
    EXPECT_EQ(listing.adapters[0].node, dir.path() / "001/005");
    EXPECT_TRUE(listing.adapters[0].access.may_open) << listing.adapters[0].access.hint;
    EXPECT_EQ(listing.adapters[1].node, dir.path() / "001/006");
    EXPECT_FALSE(listing.adapters[1].access.may_open);
    EXPECT_NE(listing.adapters[1].access.hint.find("no device node"), std::string::npos);
    EXPECT_EQ(listing.problems,
              (std::vector<std::string>{"15ba:002b: ftdi_usb_find_all failed: libusb_get_device_list() failed"}));
}

TEST(FtdiAdapters, NoCableFilesAskNothing) {
    bool asked = false;
    // Without cable files there is no id to ask for, so the bus must not be searched at all; the
    // remaining sources keep their defaults.
    const AdapterListing listing = list_ftdi_adapters(
        {}, {.find_all = [&](std::uint16_t, std::uint16_t) -> std::expected<std::vector<FtdiUsbDevice>, std::string> {
            asked = true;
            return std::vector<FtdiUsbDevice>{};
        }});
    EXPECT_FALSE(asked);
    EXPECT_TRUE(listing.usb_ids.empty());
    EXPECT_TRUE(listing.problems.empty());
}

}  // namespace
}  // namespace torvex::connect
