// Board files: a long chain and a chain of every model survive writing and reading, the board's state
// goes back to its file atomically after a run, bad lines are refused with file, line and reason, and a
// "jedec" line takes the fuse map of a real JEDEC file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "boards.h"
#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "isp_steps.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "sim/board_file.h"
#include "tests/files/file_size_limit.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"
#include "wire.h"

namespace torvex::sim::testing {
namespace {

// Checks the board file reader and writer from both ends: descriptions built in memory go out as
// text and come back for comparison, and hand-written texts are checked for the error or the fuses
// they give. every_model picks table rows, scrambled fills a description for them from a seed,
// reread takes it through a string stream and expect_same compares the two. Tests that write real
// files share the SavedBoardTest fixture and use load_board_file. The in-memory ones pass this
// loader, which refuses every name, so a "jedec" line can only end in an error there.
const JedecLoader kNoFiles = [](const std::string& name) -> std::expected<std::vector<std::uint8_t>, std::string> {
    return std::unexpected("no file " + name);
};

// Compares field by field, so a failure names the field that was lost. A field added to the
// description is not covered until it gets a line here.
void expect_same(const BoardDescription& a, const BoardDescription& b) {
    EXPECT_EQ(a.comments, b.comments);
    EXPECT_EQ(a.lpt, b.lpt);
    EXPECT_EQ(a.operation, b.operation);
    EXPECT_EQ(a.cable, b.cable);
    EXPECT_EQ(a.power, b.power);
    EXPECT_EQ(a.power_lost_after_clock, b.power_lost_after_clock);
    EXPECT_EQ(a.sdo_float, b.sdo_float);
    EXPECT_EQ(a.sdo_stuck, b.sdo_stuck);
    EXPECT_EQ(a.ispen_stuck, b.ispen_stuck);
    EXPECT_EQ(a.sdi_open, b.sdi_open);
    EXPECT_EQ(a.sdo_open, b.sdo_open);
    EXPECT_EQ(a.sdo_settle_us, b.sdo_settle_us);
    // The loop indexes both lists, so the counts must agree first. ASSERT returns from this helper
    // only; the calling test goes on.
    ASSERT_EQ(a.devices.size(), b.devices.size());
    for (std::size_t i = 0; i < a.devices.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i + 1));
        EXPECT_EQ(a.devices[i].table_row, b.devices[i].table_row);
        EXPECT_EQ(a.devices[i].fuses, b.devices[i].fuses);
        EXPECT_EQ(a.devices[i].security, b.devices[i].security);
        EXPECT_EQ(a.devices[i].non_isp, b.devices[i].non_isp);
        EXPECT_EQ(a.devices[i].no_answer, b.devices[i].no_answer);
        EXPECT_EQ(a.devices[i].weak_fuses, b.devices[i].weak_fuses);
        EXPECT_EQ(a.devices[i].dead_fuses, b.devices[i].dead_fuses);
        EXPECT_EQ(a.devices[i].version, b.devices[i].version);
        EXPECT_EQ(a.devices[i].events, b.devices[i].events);
    }
}

// A failed read is reported here, then an empty description is returned, so the caller compares
// against defaults instead of reaching into an error.
BoardDescription reread(const BoardDescription& board) {
    std::stringstream text;
    write_board_description(text, board);
    auto back = read_board_description(text, "mem.board", kNoFiles);
    EXPECT_TRUE(back.has_value()) << (back ? "" : back.error().text());
    return back.value_or(BoardDescription{});
}

// Random fuses (a quarter of them programmed), some devices secured or flagged.
BoardDescription scrambled(std::vector<int> rows, std::uint32_t seed) {
    // The same rows and seed give the same board each run. The draws below share one generator, so
    // adding or reordering one changes the values that follow.
    std::mt19937 gen(seed);
    BoardDescription board;
    board.lpt = 3;
    board.comments = {" a board for the tests", "", " with two lines"};
    board.sdo_float = FloatLevel::noise;
    board.power_lost_after_clock = 123456789;
    // The line faults come from the seed, not the generator. Seed 1 opens only SDO and settles in
    // 1 us; seed 60 sets ispen_stuck and sdi_open and settles in 60 mod 17 = 9 us.
    board.ispen_stuck = seed % 2 == 0;
    board.sdi_open = seed % 3 == 0;
    board.sdo_open = seed % 2 == 1;
    board.sdo_settle_us = seed % 17;
    for (int row : rows) {
        DeviceDescription d = erased_device(row);
        for (auto& fuse : d.fuses) fuse = (gen() % 4) != 0;
        d.security = gen() % 3 == 0;
        // The reader refuses "non-isp" on a part that is not a zanKMR, so the flag is drawn only
        // for those; otherwise the written text could not be read back.
        if (is_kmr_code(device_row(row).device_code)) d.non_isp = gen() % 5 == 0;
        d.no_answer = gen() % 7 == 0;
        if (gen() % 2) d.weak_fuses = {static_cast<std::uint32_t>(gen() % d.fuses.size())};
        if (gen() % 2) d.dead_fuses = {static_cast<std::uint32_t>(gen() % d.fuses.size())};
        // A version needs a 32-bit identification value and must lie in 0 to 15; the reader
        // refuses anything else. Rows that fail the test keep the version erased_device gave them.
        if (device_row(row).id_bits == 32 && gen() % 3 == 0) d.version = static_cast<int>(gen() % 16);
        // The text carries colons, parentheses, a comma and spaces, all of which must come back
        // unchanged.
        d.events = {"short program pulse (program even): 39.004 ms of 40 ms, nothing changed"};
        board.devices.push_back(std::move(d));
    }
    return board;
}

// Collects the table rows whose device code has a model number; the others are left out, since a
// "device" line names its part by model.
std::vector<int> every_model() {
    std::vector<int> rows;
    for (int row = 0; row < kDeviceTableRows; ++row)
        if (model_number_of_code(device_row(row).device_code)) rows.push_back(row);
    return rows;
}

TEST(BoardFileTest, EveryModelSurvivesWritingAndReading) {
    const std::vector<int> rows = every_model();
    // Pins the number of models, so that a row dropping out of every_model fails here instead of
    // quietly narrowing the test.
    ASSERT_EQ(rows.size(), 21u);
    const BoardDescription board = scrambled(rows, 1);
    expect_same(board, reread(board));
}

TEST(BoardFileTest, SixtyAndAHundredDevicesSurviveWritingAndReading) {
    for (int count : {60, kMaxBoardDevices}) {
        std::vector<int> rows;
        const std::vector<int> models = every_model();
        // Repeats the models in turn until the chain is full: with 21 models, position 22 starts
        // again at the first, and a chain of 60 holds two full rounds and 18 more.
        for (int i = 0; i < count; ++i) rows.push_back(models[static_cast<std::size_t>(i) % models.size()]);
        const BoardDescription board = scrambled(rows, static_cast<std::uint32_t>(count));
        expect_same(board, reread(board));
    }
}

struct BadLine {
    const char* text;
    int line;
    const char* reason_part;
};

class BadBoardFileTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadBoardFileTest, IsRefusedWithFileLineAndReason) {
    std::istringstream in(GetParam().text);
    auto board = read_board_description(in, "bad.board", kNoFiles);
    ASSERT_FALSE(board.has_value());
    EXPECT_EQ(board.error().file, "bad.board");
    EXPECT_EQ(board.error().line, GetParam().line);
    EXPECT_NE(board.error().reason.find(GetParam().reason_part), std::string::npos) << board.error().reason;
    // rfind with start 0 matches only at the beginning, so this checks that the message opens with
    // file, line and a colon.
    EXPECT_EQ(board.error().text().rfind("bad.board:" + std::to_string(GetParam().line) + ": ", 0), 0u);
}

std::string hundred_and_one() {
    std::string text;
    for (int i = 0; i < 101; ++i) text += "device 4210\n";
    return text;
}
// BadLine keeps only a char pointer, so the generated texts live at namespace scope; a temporary
// string would be gone before the tests read it.
const std::string kTooMany = hundred_and_one();
const std::string kLongLine = "device 6320X\nfuses 0 " + std::string(70000, 'F') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, BadBoardFileTest,
    ::testing::Values(
        BadLine{"port LPT1\ndevice zanKMR9999\n", 2, "unknown device model 'zanKMR9999'"},
        BadLine{"device 4210\ncolour blue\n", 2, "unknown keyword 'colour'"},
        BadLine{"security on\ndevice 4210\n", 1, "before the first 'device'"},
        BadLine{"port LPT4\n", 1, "unknown port"}, BadLine{"ispen low\ndevice 4210\n", 1, "unknown ISPEN state"},
        BadLine{"device 4210\nsdo-line cut\n", 2, "unknown line state"},
        BadLine{"device 4210\nsdo-settle 2000000\n", 2, "above 1000000"},
        BadLine{"device 4210\nversion 16\n", 2, "above 15"},
        BadLine{"device 5110\nversion 1\n", 2, "32-bit identification value"},
        BadLine{"device 4210\nsecurity maybe\n", 2, "security"},
        BadLine{"operation jtag\ndevice 4210\n\ndevice WXS07\n", 4, "ISP chain"},
        BadLine{"device WXS07\nfuses 216 FF\n", 2, "past the last fuse"},
        BadLine{"device WXS07\nfuses 0 FG\n", 2, "hexadecimal"}, BadLine{"device WXS07\nues 123456789\n", 2, "1 to 8"},
        BadLine{"device 5110\nweak-fuse 99999999999999999999\n", 2, "not a number"},
        BadLine{"device 26M08\nnon-isp\n", 2, "zanKMR"},
        BadLine{"device 4210\njedec missing.jed\n", 2, "no file missing.jed"},
        BadLine{"device zanKMR????\n", 1, "unknown device model"}, BadLine{"port LPT1\n", 0, "no 'device' line"},
        BadLine{kTooMany.c_str(), 101, "at most 100"}, BadLine{kLongLine.c_str(), 2, "line longer than"}),
    [](const auto& info) { return torvex::test::case_name(info.index, info.param.reason_part); });

// The board's own checksum, worked by hand: fuse n weighs 2^(n mod 8), over the map and (zanTRV) its UES row.
TEST(BoardFileTest, FuseChecksumCountsTheMapAsEightBitWords) {
    struct Case {
        const char* model;
        std::uint16_t erased;  // 27 whole words of 219 fuses + 7; 736 words of 5892 fuses + 15, low 16 bits
    };
    for (const Case& c : {Case{"WXS07", 27 * 255 + 7}, Case{"26M08", (736 * 255 + 15) & 0xFFFF}}) {
        DeviceDescription d = erased_device(*find_row_by_model(c.model));
        EXPECT_EQ(fuse_checksum(d), c.erased) << c.model;
        d.fuses[9] = 0;  // bit 1 of word 1
        // Fuse 9 weighs 2^(9 mod 8) = 2, so the WXS07 sum falls from 6892 to 6890. The cast brings
        // the int difference back to 16 bits.
        EXPECT_EQ(fuse_checksum(d), static_cast<std::uint16_t>(c.erased - 2)) << c.model;
    }
    // A zanKMR UES lies past the map and is not counted.
    DeviceDescription kmr = erased_device(*find_row_by_model("4210"));
    const std::uint16_t erased = fuse_checksum(kmr);
    // Programs the whole UES, which starts at fuse 15360. The sum must stay at 1920 words of 255,
    // 489600, whose low 16 bits are 30848.
    std::fill(kmr.fuses.begin() + 15360, kmr.fuses.end(), 0);
    EXPECT_EQ(fuse_checksum(kmr), erased);
    EXPECT_EQ(erased, (15360 / 8 * 255) & 0xFFFF);
}

TEST(BoardFileTest, UesLineSetsTheUesFusesFirstFuseMostSignificant) {
    // Six digits set 24 of the 32 UES fuses, which sit at 121 to 152 in this part. A 1 bit is an
    // erased fuse, so the eight fuses not given read back as FF.
    std::istringstream in("device WXS07\nues 8000A0\n");
    auto board = read_board_description(in, "ues.board", kNoFiles);
    ASSERT_TRUE(board.has_value()) << board.error().text();
    const DeviceDescription& d = board->devices[0];
    EXPECT_EQ(ues_hex(d), "8000A0FF");  // fuses past the text stay erased
    EXPECT_EQ(d.fuses[121], 1);         // UES fuse 0: the top bit of the first digit
    EXPECT_EQ(d.fuses[122], 0);
    EXPECT_EQ(d.fuses[137], 1);  // 8000 A0: fuses 16 and 18 of the UES
    EXPECT_EQ(d.fuses[138], 0);
    EXPECT_EQ(d.fuses[139], 1);
    EXPECT_EQ(d.fuses[152], 1);
    EXPECT_EQ(d.fuses[120], 1);  // the array around it untouched
}

class SavedBoardTest : public ::testing::Test {
protected:
    test::TempDir temp_{"torvex-sim-board"};
    // Refers into temp_, so it must stay declared after it: members are initialised in declaration
    // order.
    const std::filesystem::path& dir_ = temp_.path();
};

TEST_F(SavedBoardTest, ARunProgramsAndTheNextLoadSeesTheFusesAndTheEvents) {
    const auto path = dir_ / "run.board";
    { std::ofstream(path) << "device 4210\ndevice 5110\n"; }
    auto board = load_board_file(path);
    ASSERT_TRUE(board.has_value()) << board.error().text();
    Wire wire(**board);
    IspSteps isp(wire, 2);
    isp.start();
    isp.execute(kAddress, 2);
    // move ends back in the shift state, so the next execute can follow directly; start is needed
    // only once. Cell 0 of the address register selects the first row.
    isp.move(one_hot(102, 0));
    isp.execute(kDataShift, 2);
    isp.move(std::vector<std::uint8_t>(40, 0));
    // One millisecond under the 40 ms the part needs: leaving execute changes no fuse but logs the
    // event looked for after the reload.
    isp.pulse(kProgramEven, 39, 2, board->get());  // short: recorded
    // The address and data registers keep their contents, so the full pulse programs the same row
    // without loading them again.
    isp.pulse(kProgramEven, 40, 2, board->get());
    ASSERT_TRUE(save_board_file(**board, path).has_value());
    // The save must leave nothing but the board file itself in the directory.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(entry.path(), path) << "left beside the board file";

    auto again = load_board_file(path);
    ASSERT_TRUE(again.has_value()) << again.error().text();
    const BoardDescription now = (*again)->description();
    for (std::size_t c = 0; c < 40; ++c) EXPECT_EQ(now.devices[1].fuses[c], 0) << c;
    // Fuse 40 is the first one past the 40 columns that were programmed and must still be erased.
    EXPECT_EQ(now.devices[1].fuses[40], 1);
    // Exactly one event: the short pulse was saved with the board, and the full one added none.
    ASSERT_EQ(now.devices[1].events.size(), 1u);
    EXPECT_NE(now.devices[1].events[0].find("short program pulse"), std::string::npos);
    expect_same((*board)->description(), now);
}

TEST_F(SavedBoardTest, SixtyDevicesSavedAndLoadedKeepTheirState) {
    std::vector<int> rows;
    const std::vector<int> models = every_model();
    for (int i = 0; i < 60; ++i) rows.push_back(models[static_cast<std::size_t>(i * 7) % models.size()]);
    const SimulatedBoard board(scrambled(rows, 60));
    const auto path = dir_ / "sixty.board";
    ASSERT_TRUE(save_board_file(board, path).has_value());
    auto loaded = load_board_file(path);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().text();
    expect_same(board.description(), (*loaded)->description());
    EXPECT_EQ((*loaded)->device_count(), 60);
}

TEST_F(SavedBoardTest, AFailedSaveLeavesTheOldFileAndSaysWhy) {
    const auto path = dir_ / "kept.board";
    { std::ofstream(path) << "device 4210\n"; }
    auto board = load_board_file(path);
    ASSERT_TRUE(board.has_value());
    // The lambda confines the size limit to the save; it is gone before the assertions run and the
    // file is read back.
    const auto saved = [&] {
        const test::FileSizeLimit full_disk(4);  // the new contents cannot be written
        return save_board_file(**board, path);
    }();
    ASSERT_FALSE(saved.has_value());
    EXPECT_NE(saved.error().find("kept.board"), std::string::npos);
    std::string text = test::read_whole(path);
    EXPECT_EQ(text, "device 4210\n");
}

TEST(BoardFileTest, ExampleBoardsLoad) {
    for (const char* name : {"demo.board", "no-power.board", "jtag.board"}) {
        auto board = load_board_file(std::filesystem::path(TORVEX_SOURCE_DIR) / "examples/boards" / name);
        ASSERT_TRUE(board.has_value()) << board.error().text();
    }
}

TEST_F(SavedBoardTest, JedecLineTakesTheFileFuseMapAndUes) {
    for (const char* model : {"4210", "5110QN", "26M08", "WXS07", "6320X"}) {
        SCOPED_TRACE(model);
        const int row = *find_row_by_model(model);
        const DeviceEntry& entry = device_row(row);
        FuseBuffer map = random_fuse_map(entry, 77);
        // Programs every third UES fuse, for a 32-fuse UES 0, 3 and so on to 30, so that a reader
        // which skipped the UES and left it erased would fail the comparison below.
        for (std::size_t j = 0; j < ues_length(row); j += 3)
            map.set(static_cast<std::uint32_t>(ues_first_fuse(row) + j), false);
        {
            // The enclosing block closes the stream, so the JEDEC file is complete on disk before
            // the board file that names it is loaded.
            std::ofstream out(dir_ / "design.jed", std::ios::binary);
            JedecFileContent content{entry, map, "design.jed"};
            ASSERT_EQ(write_jedec_file(out, content).result, result::kOk);
        }
        std::ofstream(dir_ / "jedec.board") << "device " << model << "\njedec design.jed\n";  // beside the board
        auto board = load_board_file(dir_ / "jedec.board");
        ASSERT_TRUE(board.has_value()) << board.error().text();
        const DeviceDescription d = (*board)->description().devices[0];
        ASSERT_EQ(d.fuses.size(), fuse_image_size(row));
        // The map holds true for an intact fuse and the description holds 1, so the two compare
        // directly over the array and the UES.
        for (std::size_t n = 0; n < d.fuses.size(); ++n)
            ASSERT_EQ(d.fuses[n], map.get(static_cast<std::uint32_t>(n)) ? 1 : 0) << n;
    }
}

TEST_F(SavedBoardTest, JedecLineForAnotherDeviceIsRefused) {
    const DeviceEntry& entry = device_row(*find_row_by_model("WXS07"));
    FuseBuffer map = random_fuse_map(entry, 1);
    {
        std::ofstream out(dir_ / "wxs.jed", std::ios::binary);
        ASSERT_EQ(write_jedec_file(out, JedecFileContent{entry, map, "wxs.jed"}).result, result::kOk);
    }
    std::ofstream(dir_ / "wrong.board") << "port LPT1\ndevice 4210\njedec wxs.jed\n";
    auto board = load_board_file(dir_ / "wrong.board");
    ASSERT_FALSE(board.has_value());
    // The error points at the "jedec" line, the third, not at the "device" line it conflicts with,
    // and the reason gives the full model name though the file says only 4210.
    EXPECT_EQ(board.error().line, 3);
    EXPECT_NE(board.error().reason.find("does not fit zanKMR4210"), std::string::npos) << board.error().reason;
}

}  // namespace
}  // namespace torvex::sim::testing
