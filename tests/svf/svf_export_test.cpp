// The export against the simulated board (the witness): a chain's Program & Verify rows played by the
// player through the cable's JTAG wiring leave every device holding its file, UES and user code
// included, with every pulse long enough; Verify rows compare for real; Erase rows erase; rows without
// a JTAG path are refused by number.
#include "svf/svf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "catalog/device_facts.h"
#include "jedec/random_map.h"
#include "sim/simulated_board.h"
#include "svf/cable_lines.h"
#include "svf/svf_player.h"
#include "svf/svf_reader.h"

namespace torvex::svf {
namespace {

using Models = std::vector<std::string>;
const Models kChain = {"4210", "5110QN", "6320X"};

struct Chain {
    Models models;
    std::vector<JedecImage> images;
    std::unique_ptr<sim::SimulatedBoard> board;
};

Chain make_chain(std::uint64_t seed, const Models& models = kChain) {
    Chain c;
    c.models = models;
    sim::BoardDescription description;
    description.operation = sim::ChainOperation::jtag;
    for (const std::string& model : models) {
        const int row = *find_row_by_model(model);
        description.devices.push_back(sim::erased_device(row));
        JedecImage image;
        image.fuses = random_fuse_map(device_row(row), seed++);
        // A UES (user code) of its own: some programmed, some erased fuses.
        const DeviceEntry& d = device_row(row);
        const std::uint32_t ues = ues_field_bits(d);
        for (std::uint32_t j = 0; j < ues; ++j) image.fuses.set(d.fuse_count + j, ((j * 7 + seed) % 3) != 0);
        image.ues_present = true;
        c.images.push_back(std::move(image));
    }
    c.board = std::make_unique<sim::SimulatedBoard>(std::move(description));
    return c;
}

std::vector<ExportRow> rows_of(const Chain& c, RowWork work) {
    std::vector<ExportRow> rows;
    for (std::size_t i = 0; i < c.images.size(); ++i)
        rows.push_back({*find_row_by_model(c.models[i]), work, "file" + std::to_string(i + 1), &c.images[i], false});
    return rows;
}

// Takes the rows the whole way: export to text, read the text back, play it on the board. The
// board keeps its fuses between calls, so a test can program in one call and verify in the next.
PlayOutcome play_on(sim::SimulatedBoard& board, const std::vector<ExportRow>& rows) {
    std::ostringstream out;
    write_svf_export(rows, "test", out);
    const std::string text = out.str();
    const auto file = read_svf(std::span<const char>(text.data(), text.size()));
    EXPECT_TRUE(file) << file.error().text();
    if (!file) return {};
    CableLines lines(Signals(board, board, 0x378, 0x379));
    PlayOutcome played = play_svf(*file, lines);
    // Reached after a mismatch too, because play_svf reports one in its return value.
    lines.release();
    return played;
}

// Returns void because ASSERT_EQ needs it; the first wrong fuse ends this check instead of
// reporting thousands.
void expect_holds(const sim::SimulatedBoard& board, const Chain& c) {
    const sim::BoardDescription now = board.description();
    for (std::size_t i = 0; i < c.images.size(); ++i) {
        const DeviceEntry& d = device_row(now.devices[i].table_row);
        const std::uint32_t ues = ues_field_bits(d);
        for (std::uint32_t n = 0; n < d.fuse_count + ues; ++n)
            ASSERT_EQ(now.devices[i].fuses[n] != 0, c.images[i].fuses.get(n)) << d.model_name << " fuse " << n;
        // Matching fuses are not enough: the board must also have recorded no event. front() is
        // evaluated only when the check fails, so never on an empty list.
        EXPECT_TRUE(now.devices[i].events.empty()) << d.model_name << ": " << now.devices[i].events.front();
    }
}

TEST(SvfExport, ProgramAndVerifyLeavesEveryDeviceHoldingItsFileAndUes) {
    Chain c = make_chain(11);
    const PlayOutcome played = play_on(*c.board, rows_of(c, RowWork::program_and_verify));
    ASSERT_TRUE(played.ok()) << (played.mismatch ? played.mismatch->text() : played.fault->text());
    expect_holds(*c.board, c);
}

// Four plays on one board, each relying on the state the last one left. The first must end in a
// mismatch, not just fail, which proves that the later passing verify really compares.
TEST(SvfExport, VerifyComparesWithTheDeviceAndEraseErases) {
    Chain c = make_chain(5);
    const PlayOutcome erased = play_on(*c.board, rows_of(c, RowWork::verify));
    ASSERT_TRUE(erased.mismatch) << "an erased chain must not verify against random maps";
    ASSERT_TRUE(play_on(*c.board, rows_of(c, RowWork::program_and_verify)).ok());
    EXPECT_TRUE(play_on(*c.board, rows_of(c, RowWork::verify)).ok());
    ASSERT_TRUE(play_on(*c.board, rows_of(c, RowWork::erase)).ok());
    const sim::BoardDescription now = c.board->description();
    for (const sim::DeviceDescription& d : now.devices) {
        const DeviceEntry& e = device_row(d.table_row);
        for (std::uint32_t n = 0; n < e.fuse_count; ++n) ASSERT_EQ(d.fuses[n], 1) << e.model_name << " fuse " << n;
    }
}

TEST(SvfExport, TheSecurityFuseIsProgrammedLastWhenTheFileAsksForIt) {
    Chain c = make_chain(3);
    auto rows = rows_of(c, RowWork::program_and_verify);
    rows[1].program_security = true;
    // This pass shows the order: a secured array reads zeros, so securing row 2 before its verify
    // would end in a mismatch.
    ASSERT_TRUE(play_on(*c.board, rows).ok());
    const sim::BoardDescription now = c.board->description();
    EXPECT_FALSE(now.devices[0].security);
    EXPECT_TRUE(now.devices[1].security);
    // A verify of the secured part now fails: its array reads zeros.
    EXPECT_TRUE(play_on(*c.board, rows_of(c, RowWork::verify)).mismatch);
}

// The export's chain check stops a play on a board whose chain is not the setup's, before any row's block
// moves a fuse: a part of another type at position 1 (nearest TDI, its bits out last) or elsewhere, seen by
// its IDCODE or BYPASS (the only check that sees a part where the user-code part should be, whose ISP code
// is not compared) or by its ISP code.
TEST(SvfExport, TheChainCheckStopsAPlayOnAnotherChain) {
    const Models kUserCodeFirst = {"5110QN", "4210", "6320X"};
    const struct {
        const Models* chain;
        int position;
        const char* model;  // in place of the chain's
        const char* seen_by;
    } kOthers[] = {{&kChain, 1, "4220", "ISP code"},
                   {&kChain, 1, "5110QN", "IDCODE or BYPASS"},
                   {&kChain, 2, "5110", "IDCODE or BYPASS"},
                   {&kChain, 3, "6320", "ISP code"},
                   {&kChain, 3, "5110QN", "IDCODE or BYPASS"},
                   {&kUserCodeFirst, 1, "4210", "IDCODE or BYPASS"},
                   {&kUserCodeFirst, 1, "5110", "IDCODE or BYPASS"},
                   {&kUserCodeFirst, 2, "4220", "ISP code"}};
    for (const auto& other : kOthers) {
        const Chain c = make_chain(7, *other.chain);
        std::ostringstream out;
        write_svf_export(rows_of(c, RowWork::program_and_verify), "test", out);
        const std::string text = out.str();
        const auto file = read_svf(std::span<const char>(text.data(), text.size()));
        ASSERT_TRUE(file) << file.error().text();
        const std::string before_rows = text.substr(0, text.find("! row 1:"));
        const int last_check_line = static_cast<int>(std::count(before_rows.begin(), before_rows.end(), '\n'));
        sim::BoardDescription description;
        description.operation = sim::ChainOperation::jtag;
        for (int p = 1; p <= 3; ++p)
            description.devices.push_back(sim::erased_device(
                *find_row_by_model(p == other.position ? std::string(other.model) : c.models[p - 1])));
        sim::SimulatedBoard board(description);
        CableLines lines(Signals(board, board, 0x378, 0x379));
        const PlayOutcome played = play_svf(*file, lines);
        lines.release();
        const std::string what = std::string(other.model) + " at position " + std::to_string(other.position) + " of " +
                                 c.models[0] + "," + c.models[1] + "," + c.models[2];
        ASSERT_TRUE(played.mismatch) << what << " (" << other.seen_by << ") was not seen";
        EXPECT_LE(played.mismatch->line, last_check_line) << what << ": " << played.mismatch->text();
        for (const sim::DeviceDescription& d : board.description().devices) {
            const DeviceEntry& e = device_row(d.table_row);
            for (std::uint32_t n = 0; n < e.fuse_count; ++n) ASSERT_EQ(d.fuses[n], 1) << what << ": fuse " << n;
        }
    }
}

// Row numbers count from 1, so the row at index 3 is reported as 4. Taking it away again shows
// that the first three rows were acceptable all along.
TEST(SvfExport, RowsWithoutAJtagPathOrDeviceAreRefusedByNumber) {
    Chain c = make_chain(1);
    auto rows = rows_of(c, RowWork::program_and_verify);
    rows.push_back({*find_row_by_model("26M08"), RowWork::erase, "", nullptr, false});
    auto refused = check_export_rows(rows);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().row, 4);
    EXPECT_NE(refused.error().text.find("zanTRV26M08 has no JTAG path"), std::string::npos);
    rows[3] = {0, RowWork::none, "", nullptr, false};
    EXPECT_EQ(check_export_rows(rows).error().row, 4);
    rows.pop_back();
    EXPECT_TRUE(check_export_rows(rows));
}

// Checks the exported text only; nothing is played. Two 5-bit instructions 01110 make 01 1100
// 1110, which is 1CE in 10 bits, and 80000 clocks at 500 kHz last 0.16 s.
TEST(SvfExport, OtherDevicesGetFlowthruAndPulsesCountTckAtTheStatedRate) {
    Chain c = make_chain(2);
    std::ostringstream out;
    write_svf_export(rows_of(c, RowWork::erase), "test", out);
    const std::string text = out.str();
    // Position 1 of 3: two flowthru instructions (01110) ahead of it, shifted first.
    EXPECT_NE(text.find("HIR 10 TDI (1CE);\nTIR 0;"), std::string::npos);
    // zanKMR4210's erase pulse, 160 ms, at 500 kHz.
    EXPECT_NE(text.find("RUNTEST IDLE 80000 TCK 1.600E-01 SEC ENDSTATE IDLE;"), std::string::npos);
}

}  // namespace
}  // namespace torvex::svf

namespace torvex::svf {
namespace {

// For players that read a line at a time: every line is a comment of its own or one whole statement, so
// that no statement is merged into a comment and no value is cut over lines; a title with line breaks in
// it stays one comment line.
TEST(SvfExportLines, EveryLineIsOneCommentOrOneStatement) {
    Chain c = make_chain(41);
    std::ostringstream out;
    write_svf_export(rows_of(c, RowWork::program_and_verify), "title\nwith RUNTEST IDLE 1 TCK; inside", out);
    std::istringstream lines(out.str());
    std::string line;
    int statements = 0, comments = 0, long_lines = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        if (line.front() == '!') {
            ++comments;
            continue;
        }
        EXPECT_EQ(line.find('!'), std::string::npos) << line;
        EXPECT_EQ(line.find(';'), line.size() - 1) << "not one statement: " << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '('), std::count(line.begin(), line.end(), ')')) << line;
        if (line.size() > 200) ++long_lines;
        ++statements;
    }
    EXPECT_GT(statements, 100);
    EXPECT_GT(comments, 10);
    EXPECT_GT(long_lines, 0) << "a row's data is one line, however long";
}

}  // namespace
}  // namespace torvex::svf
