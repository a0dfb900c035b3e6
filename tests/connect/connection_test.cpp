// Reaching the board: the --port forms, the fallback order, opening each kind of connection, the notice
// for a simulated board, saving it back, the trace file, and the kind of every error.
#include "connect/connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/device_table.h"
#include "engine/device/device_operations.h"
#include "jedec/random_map.h"
#include "tests/device/device_rig.h"
#include "tests/support/temp_dir.h"

namespace torvex::connect {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Checks how a port text becomes a PortChoice, how option, environment variable and demo boards
// are ranked, and how a Connection on a simulated board opens, runs and ends. The connection tests
// take the engine out of the connection, drive it, and mostly end with finish(), which returns the
// problems it met and is where a changed board and the trace reach the disk. To see whether a
// board is written, a test deletes its file first and looks whether it comes back.
TEST(ParsePortSpec, Forms) {
    struct Case {
        const char* spec;
        std::optional<PortChoice> choice;
    };
    // The first colon ends the kind and the rest is taken whole, so "sim:a:b" names the file
    // "a:b". A bare "ppdev" is valid with an empty path, but "ppdev:" is not, since a value must
    // follow the colon. The kind must match as a whole word: "ppdevx" and "directly" are refused.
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
            ASSERT_TRUE(parsed.has_value()) << c.spec << ": " << parsed.error();
            EXPECT_EQ(*parsed, *c.choice) << c.spec;
        } else {
            ASSERT_FALSE(parsed.has_value()) << c.spec;
            EXPECT_NE(parsed.error().find("sim:BOARDFILE"), std::string::npos) << parsed.error();
        }
    }
}

TEST(ParsePortSpec, FtdiForms) {
    // The member that holds a path for sim holds the serial number for ftdi. The USB ids are set
    // by name afterwards; 0 and 0 are what a bare "ftdi" gives, as it names no ids.
    auto ftdi = [](std::uint16_t vid, std::uint16_t pid, const char* serial) {
        PortChoice choice{PortKind::ftdi, serial};
        choice.usb_vid = vid;
        choice.usb_pid = pid;
        return choice;
    };
    struct Case {
        const char* spec;
        std::optional<PortChoice> choice;
        const char* error;
    };
    // Ids are four hexadecimal digits in either case: "15BA:002a" gives 0x15BA and 0x002A, while
    // "403:6014" is refused for its missing digit. A trailing colon with no serial has an error of
    // its own.
    const Case cases[] = {
        {"ftdi", ftdi(0, 0, ""), ""},
        {"ftdi:0403:6014", ftdi(0x0403, 0x6014, ""), ""},
        {"ftdi:15BA:002a:OL123", ftdi(0x15BA, 0x002A, "OL123"), ""},
        {"ftdi-sim:x.board", PortChoice{PortKind::ftdi_sim, "x.board"}, ""},
        {"ftdi:0403", std::nullopt, "names no USB VID:PID"},
        {"ftdi:403:6014", std::nullopt, "names no USB VID:PID"},
        {"ftdi:0403:60x4", std::nullopt, "names no USB VID:PID"},
        {"ftdi:0403:6014:", std::nullopt, "names no serial number"},
        {"ftdi-sim:", std::nullopt, "names no board file"},
        {"ftdix", std::nullopt, "unknown port"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_port_spec(c.spec);
        if (c.choice) {
            ASSERT_TRUE(parsed.has_value()) << c.spec << ": " << parsed.error();
            EXPECT_EQ(*parsed, *c.choice) << c.spec;
            EXPECT_EQ(on_board_file(*parsed), parsed->kind == PortKind::ftdi_sim) << c.spec;
        } else {
            ASSERT_FALSE(parsed.has_value()) << c.spec;
            EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
        }
    }
}

TEST(ResolvePortChoice, OptionThenEnvironmentThenDemoBoard) {
    TempDir dir("torvex-connect");
    const fs::path demo = dir.write("demo.board", "");
    // The first candidate does not exist, so a demo result below also shows that absent files are
    // passed over.
    const std::vector<fs::path> boards{dir.path() / "absent.board", demo};
    const std::optional<std::string> unset;

    EXPECT_EQ(resolve_port_choice("direct", "ppdev", boards).value(), (PortChoice{PortKind::direct, ""}));
    EXPECT_EQ(resolve_port_choice(unset, "ppdev", boards).value(), (PortChoice{PortKind::ppdev, ""}));
    // The demo board is the program's own: used, never written.
    EXPECT_EQ(resolve_port_choice(unset, "", boards).value(), (PortChoice{PortKind::sim, demo.string(), false}));
    EXPECT_EQ(resolve_port_choice(unset, unset, boards).value(), (PortChoice{PortKind::sim, demo.string(), false}));
    // The very same file is saved back when the user names it: save_back follows from how the
    // board was chosen, not from its path.
    EXPECT_TRUE(resolve_port_choice("sim:" + demo.string(), unset, boards)->save_back);

    // A malformed option is an error at once; it must not fall through to the valid "ppdev" of the
    // environment.
    const auto bad_option = resolve_port_choice("lpt9", "ppdev", boards);
    ASSERT_FALSE(bad_option);
    EXPECT_EQ(bad_option.error().kind, ChoiceErrorKind::bad_spec);
    const auto bad_environment = resolve_port_choice(unset, "lpt9", boards);
    ASSERT_FALSE(bad_environment);
    EXPECT_EQ(bad_environment.error().kind, ChoiceErrorKind::bad_spec);
    // rfind with position 0 tests for a prefix. The variable's name leads the text, so the user
    // can tell this error from one in the option.
    EXPECT_EQ(bad_environment.error().text.rfind("TORVEX_PORT: ", 0), 0u) << bad_environment.error().text;
    const auto nothing = resolve_port_choice(unset, unset, {dir.path() / "absent.board"});
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error().kind, ChoiceErrorKind::no_demo_board);
}

TEST(DemoBoardCandidates, FoundFromABuildTreeInTheCheckout) {
    const auto candidates = demo_board_candidates(fs::path(TORVEX_SOURCE_DIR) / "build/default/cli/torvex-cli");
    const fs::path demo = fs::path(TORVEX_SOURCE_DIR) / "examples/boards/demo.board";
    // fs::path compares element by element and does not resolve "..", so the candidate has to be
    // spelled exactly like this path. Its place in the list is left open.
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), demo), candidates.end());
}

// The board sits on LPT2, so a test that expects port 2 shows that the engine did not just settle
// on the first port. Its single device is the one change_the_board programs.
constexpr const char* kOneDeviceOnLpt2 = "port LPT2\noperation isp\ncable looped\npower on\n\ndevice zanKMR4210\n";

// Programs the board's zanKMR4210 with a map of its own, so that the board differs from its file.
void change_the_board(Engine& engine, const TempDir& dir) {
    const auto operations = install_device_operations(engine);
    const auto row = find_row_by_model("zanKMR4210");
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the board as
    // it is; the test still counts as failed.
    ASSERT_TRUE(row.has_value());
    const DeviceEntry& device = device_row(*row);
    const std::string file = dir.file("map.jed");
    test::write_fuse_file(file, device, random_fuse_map(device, 3), false, 0);
    engine.find_cable_port();
    ASSERT_EQ(engine.get_daisychain_elements(), result::kOk);
    ASSERT_EQ(engine.run_operation(1, EngineOp::program_and_verify, file), result::kOk);
}

TEST(Connection, ABoardNothingChangedIsNotWrittenBack) {
    TempDir dir("torvex-connect");
    const fs::path file = dir.write("one.board", kOneDeviceOnLpt2);
    auto connection = Connection::open({.port = "sim:" + file.string()});
    ASSERT_TRUE(connection) << connection.error().text;
    Engine& engine = (*connection)->engine();
    engine.find_cable_port();
    EXPECT_EQ(engine.get_daisychain_elements(), result::kOk);
    // With the file gone, a write by finish() would create it anew, so its absence afterwards
    // shows that nothing was written.
    fs::remove(file);
    EXPECT_TRUE((*connection)->finish().empty());
    EXPECT_FALSE(fs::exists(file)) << "a scan wrote the board back";
}

TEST(Connection, SimulatedBoardIsSaidToBeOneAndSavedAtTheEnd) {
    TempDir dir("torvex-connect");
    const fs::path file = dir.write("one.board", kOneDeviceOnLpt2);
    auto connection = Connection::open({.port = "sim:" + file.string()});
    ASSERT_TRUE(connection) << connection.error().text;
    EXPECT_TRUE((*connection)->simulated());
    EXPECT_NE((*connection)->description().find("simulated board"), std::string::npos);
    EXPECT_EQ((*connection)->notice(), "using a simulated board (" + file.string() + "), not real hardware");
    EXPECT_EQ((*connection)->title_notice(), "simulated board (one.board)") << "short, for a title bar";
    // The engine drives the board: it finds the cable with power on LPT2.
    Engine& engine = (*connection)->engine();
    engine.find_cable_port();
    EXPECT_EQ(engine.context().lpt_number, 2);
    change_the_board(engine, dir);
    // The board must have been changed before this: an untouched one is not written, and the file
    // would stay missing.
    fs::remove(file);
    EXPECT_TRUE((*connection)->finish().empty());
    EXPECT_TRUE(fs::exists(file)) << "the board is written back to its file";
    // Removed a second time so that a repeated write by the second finish() would show; the call
    // itself is allowed and reports no problem.
    fs::remove(file);
    EXPECT_TRUE((*connection)->finish().empty());
    EXPECT_FALSE(fs::exists(file)) << "a finished connection writes nothing more";
}

TEST(Connection, TheDemoBoardIsNamedAsSuchAndNeverWritten) {
    TempDir dir("torvex-connect");
    const fs::path demo = dir.write("demo.board", "port LPT1\npower on\n\ndevice zanKMR4210\n");
    auto connection = Connection::open({.demo_boards = {demo}});
    ASSERT_TRUE(connection) << connection.error().text;
    EXPECT_EQ((*connection)->notice(),
              "using a simulated board (" + demo.string() + ", the built-in demo board, not saved), not real hardware");
    fs::remove(demo);
    // Leaving the demo board unwritten counts as success: save_back() returns true and finish()
    // lists no problem.
    EXPECT_TRUE((*connection)->save_back());
    EXPECT_TRUE((*connection)->finish().empty());
    EXPECT_FALSE(fs::exists(demo)) << "the demo board is not written";
}

TEST(Connection, ABoardThatCannotBeSavedIsReported) {
    TempDir dir("torvex-connect");
    // The board gets a folder of its own, so that removing it blocks the save while the map file
    // in the outer directory can still be written.
    const fs::path sub = dir.path() / "gone";
    fs::create_directory(sub);
    const fs::path file = sub / "one.board";
    std::ofstream(file) << kOneDeviceOnLpt2;
    auto connection = Connection::open({.port = "sim:" + file.string()});
    ASSERT_TRUE(connection) << connection.error().text;
    // Without a real change finish() would have nothing to save, and so no problem to report.
    change_the_board((*connection)->engine(), dir);
    fs::remove_all(sub);
    const std::vector<std::string> problems = (*connection)->finish();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("the board could not be saved: ", 0), 0u) << problems[0];
}

TEST(Connection, TheTraceFileAppearsWholeAtTheEnd) {
    TempDir dir("torvex-connect");
    const fs::path board = dir.write("one.board", kOneDeviceOnLpt2);
    const fs::path trace = dir.write("old.tra", "an older trace\n");
    {
        auto connection = Connection::open({.port = "sim:" + board.string(), .trace_file = trace});
        ASSERT_TRUE(connection) << connection.error().text;
        Engine& engine = (*connection)->engine();
        engine.find_cable_port();
        EXPECT_EQ(engine.get_daisychain_elements(), result::kOk);
        EXPECT_EQ(test::read_whole(trace), "an older trace\n") << "the old trace stays until the run ends";
        EXPECT_TRUE((*connection)->finish().empty());
    }
    EXPECT_NE(test::read_whole(trace).find("entering function"), std::string::npos);

    // Destroyed without finish(): the older trace is left as it was.
    const fs::path kept = dir.write("kept.tra", "kept\n");
    {
        // The engine does run here, so the run has something to trace and the kept text is not
        // merely the result of an idle connection.
        auto connection = Connection::open({.port = "sim:" + board.string(), .trace_file = kept});
        ASSERT_TRUE(connection) << connection.error().text;
        (*connection)->engine().get_daisychain_elements();
    }
    EXPECT_EQ(test::read_whole(kept), "kept\n");
}

TEST(Connection, EveryFailureHasItsKind) {
    TempDir dir("torvex-connect");
    const fs::path board = dir.write("one.board", kOneDeviceOnLpt2);
    const fs::path bad = dir.write("bad.board", "port LPT1\npower on\ndevice zanKMR9999\n");
    struct Case {
        const char* name;
        ConnectOptions options;
        ConnectErrorKind kind;
        std::string starts_with;
    };
    // The bad board has its unknown device on the third line, hence the path followed by ":3:". An
    // empty starts_with matches any text, so the missing board file is checked by its name after
    // the loop. A trace path in an absent directory fails already at open(), so no run starts
    // whose trace could not be written.
    const Case cases[] = {
        {"malformed option", {.port = "lpt1"}, ConnectErrorKind::bad_port_spec, "unknown port 'lpt1'"},
        {"malformed environment", {.environment = "sim:"}, ConnectErrorKind::bad_port_spec, "TORVEX_PORT: "},
        {"no demo board",
         {.demo_boards = {dir.path() / "absent.board"}},
         ConnectErrorKind::no_demo_board,
         "no port given"},
        {"bad board file", {.port = "sim:" + bad.string()}, ConnectErrorKind::backend, bad.string() + ":3:"},
        {"missing board file", {.port = "sim:" + (dir.path() / "none.board").string()}, ConnectErrorKind::backend, ""},
        {"trace in no directory",
         {.port = "sim:" + board.string(), .trace_file = dir.path() / "no-such-dir/x.tra"},
         ConnectErrorKind::trace_file,
         "cannot create the trace file: "},
    };
    for (const Case& c : cases) {
        const auto connection = Connection::open(c.options);
        ASSERT_FALSE(connection) << c.name;
        EXPECT_EQ(connection.error().kind, c.kind) << c.name;
        EXPECT_EQ(connection.error().text.rfind(c.starts_with, 0), 0u) << c.name << ": " << connection.error().text;
        EXPECT_EQ(connection.error().text.find('\n'), std::string::npos) << c.name;
    }
    const auto missing = Connection::open({.port = "sim:" + (dir.path() / "none.board").string()});
    EXPECT_NE(missing.error().text.find("none.board"), std::string::npos) << missing.error().text;
}

}  // namespace
}  // namespace torvex::connect
