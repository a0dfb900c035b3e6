// Program, verify, read back, checksum, security fuse and chip UES of every family on simulated boards.
#include <gtest/gtest.h>

#include "engine/device/device_routines.h"

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "jedec/jedec_files.h"
#include "jedec/random_map.h"
#include "tests/device/device_rig.h"
#include "tests/support/jedec_checker.h"

namespace torvex::test {
namespace {

struct FamilyCase {
    const char* name;
    std::vector<int> chain;  // table rows, position 1 first
    bool jtag;
    int position;
    bool ues_in_file;  // a zanKMR file with a U field (zanTRV and zanWXS maps always hold theirs)
};

// Rows: 1 zanKMR4210, 3 zanKMR4220, 10 zanKMR6320, 11 zanKMR7410, 12 zanKMR5110, 13 zanKMR5120,
// 17 zanTRV26M08, 19 zanWXS09, 21 zanKMR5110QN, 25 zanKMR6320X.
const FamilyCase kFamilies[] = {
    {"kmr_with_ues", {12, 1, 19}, false, 2, true},
    {"kmr_without_ues", {3}, false, 1, false},
    {"user_code_part_in_jtag_chain", {1, 21, 13}, true, 2, true},
    {"kmr6320x", {25}, false, 1, true},
    {"trv", {1, 17}, false, 2, false},
    {"wxs", {19, 1}, false, 1, false},
    // Rows of 338 and 300 bits (UES after 178 and 140 leading ones); the zanKMR6320 is initialized before
    // its global erase.
    {"kmr6320", {10}, false, 1, false},
    {"kmr7410", {1, 11}, false, 2, true},
    // A part that comes up in bypass in a JTAG chain, found by its ISP code.
    {"kmr_in_jtag_chain", {1, 21, 13}, true, 3, true},
};

// The zanKMR cases: the parts with a security fuse that protects reads, a non-ISP variant, and two read levels.
const FamilyCase kKmrFamilies[] = {kFamilies[0], kFamilies[1], kFamilies[2], kFamilies[3],
                                   kFamilies[6], kFamilies[7], kFamilies[8]};
const FamilyCase kOtherFamilies[] = {kFamilies[4], kFamilies[5]};

const DeviceEntry& device_of(const FamilyCase& c) {
    return device_row(c.chain[static_cast<std::size_t>(c.position - 1)]);
}

bool kmr(const FamilyCase& c) {
    return is_kmr_code(device_of(c).device_code);
}

// Bits of the UES the chip reports: the 32-bit user code, else the row's UES bits.
std::uint32_t ues_bits_of(const DeviceEntry& device) {
    return is_user_code_part(device) ? 32u : device.ues_bits;
}

// A pseudo-random map with a UES pattern that is neither all ones nor all zeros.
FuseBuffer map_for(const DeviceEntry& device, std::uint64_t seed) {
    FuseBuffer fuses = random_fuse_map(device, seed);
    const std::uint32_t first = ues_first_fuse(device);
    for (std::uint32_t j = 0; j < ues_bits_of(device); ++j) fuses.set(first + j, (j * 7 + seed) % 3 != 0);
    return fuses;
}

// The UES as hexadecimal text, first UES fuse the most significant bit of the first digit.
std::string expected_ues_hex(const DeviceEntry& device, const FuseBuffer& fuses) {
    std::string text;
    const std::uint32_t first = ues_first_fuse(device);
    for (std::uint32_t k = 0; k < ues_bits_of(device) / 4; ++k) {
        int v = 0;
        for (std::uint32_t b = 0; b < 4; ++b) v = v * 2 + (fuses.get(first + 4 * k + b) ? 1 : 0);
        text += "0123456789ABCDEF"[v];
    }
    return text;
}

class FamilyTest : public ::testing::TestWithParam<FamilyCase> {
protected:
    const FamilyCase& c() const { return GetParam(); }
    const DeviceEntry& device() const { return device_of(c()); }
    sim::BoardDescription board() const { return board_of_rows(c().chain, c().jtag); }

    // A source file of the case's device: map, UES field as the case says, G as asked.
    std::string source(const FuseBuffer& fuses, int security, const std::string& name = "source.jed") {
        const std::string path = dir.file(name);
        write_fuse_file(path, device(), fuses, c().ues_in_file, security);
        return path;
    }

    TempDir dir;
};

TEST_P(FamilyTest, ProgramVerifyReadBackChecksumAndChipUes) {
    Rig rig(board());
    const FuseBuffer fuses = map_for(device(), 11);
    const std::string file = source(fuses, 0);
    const CheckedFile src = check_file(read_whole(file));
    ASSERT_TRUE(src.framed());

    EXPECT_EQ(rig.run(EngineOp::program_and_verify, c().position, file), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::verify, c().position, file), result::kOk);
    EXPECT_TRUE(rig.board->events().empty()) << rig.board->events().front().text;

    // The board's own record of the device holds the file's map fuse for fuse, so program and verify
    // cannot agree on a wrong fuse order between themselves.
    const std::vector<std::uint8_t> held =
        rig.board->description().devices[static_cast<std::size_t>(c().position - 1)].fuses;
    ASSERT_GE(held.size(), jedec_fuse_count(device()));
    std::uint32_t wrong = 0;
    for (std::uint32_t n = 0; n < jedec_fuse_count(device()); ++n)
        if (held[n] != (fuses.get(n) ? 1 : 0)) ++wrong;
    EXPECT_EQ(wrong, 0u);
    if (kmr(c()) && c().ues_in_file) {
        std::uint32_t ues_wrong = 0;
        for (std::uint32_t j = 0; j < ues_bits_of(device()); ++j)
            if (held[ues_first_fuse(device()) + j] != (fuses.get(ues_first_fuse(device()) + j) ? 1 : 0)) ++ues_wrong;
        EXPECT_EQ(ues_wrong, 0u);
    }

    // Read & Save: the map, both checksums and the UES checked apart from the engine's writer.
    const std::string saved = dir.file("saved.jed");
    ASSERT_EQ(rig.run(EngineOp::read_and_save, c().position, saved), result::kOk);
    const CheckedFile back = check_file(read_whole(saved));
    ASSERT_TRUE(back.framed());
    EXPECT_EQ(back.stated_transmission, std::optional<std::uint32_t>(back.transmission_sum & 0xFFFFu));
    ASSERT_TRUE(back.c.has_value());
    EXPECT_EQ(*back.c, back.fuse_sum & 0xFFFFu);
    EXPECT_EQ((back.fuse_sum & 0xFFFFu), src.fuse_sum & 0xFFFFu);
    ASSERT_EQ(back.qf, std::optional<std::uint32_t>(jedec_fuse_count(device())));
    std::uint32_t differing = 0;
    for (std::uint32_t n = 0; n < *back.qf; ++n)
        if (back.fuse(n) != (fuses.get(n) ? 1 : 0)) ++differing;
    EXPECT_EQ(differing, 0u);
    if (kmr(c())) {
        const std::string ues_hex = expected_ues_hex(device(), fuses);
        std::string bits;
        for (std::uint32_t j = 0; j < ues_bits_of(device()); ++j)
            bits += c().ues_in_file ? (fuses.get(ues_first_fuse(device()) + j) ? '1' : '0') : '1';
        EXPECT_EQ(back.u_digits, bits);
    }
    EXPECT_EQ(read_and_check_jedec_path(saved, device(), c().jtag ? ChainKind::jtag : ChainKind::isp).result,
              result::kOk);

    // Checksum: the full sum whose low 16 bits are the file's C field.
    rig.engine.context().checksum = 0xDEADBEEF;
    EXPECT_EQ(rig.run(EngineOp::checksum, c().position), result::kOk);
    EXPECT_EQ(rig.engine.context().checksum & 0xFFFFu, src.fuse_sum & 0xFFFFu);

    // The UES written with the file reads back from the chip (an erased one without a U field).
    std::string text;
    ASSERT_EQ(rig.chip_ues(c().position, true, text), result::kOk);
    const bool ues_programmed = !kmr(c()) || c().ues_in_file;
    EXPECT_EQ(text, ues_programmed ? expected_ues_hex(device(), fuses) : std::string(ues_bits_of(device()) / 4, 'F'));
    EXPECT_EQ(rig.outputs->chip_model, device().model_name);
}

TEST_P(FamilyTest, OneFlippedFuseFailsVerify) {
    Rig rig(board());
    FuseBuffer fuses = map_for(device(), 5);
    ASSERT_EQ(rig.run(EngineOp::program_and_verify, c().position, source(fuses, 0)), result::kOk);
    // A fuse in the middle of the array, and the last one before the UES (the last architecture fuse of
    // zanTRV and zanWXS parts); verify without its UES check must find each.
    for (const std::uint32_t n : {device().fuse_count / 2, device().fuse_count - 1}) {
        FuseBuffer flipped = fuses;
        flipped.set(n, !flipped.get(n));
        const std::string file = source(flipped, 0, "flipped.jed");
        EXPECT_EQ(rig.run(EngineOp::verify, c().position, file), result::kVerifyFailed) << "fuse " << n;
    }
}

// A UES cell that does not take (it stays erased, the file programs it) fails Program & Verify, whose verify
// reads the UES back; a UES the file leaves erased is not programmed and not compared.
TEST_P(FamilyTest, UesCellThatDoesNotTakeFailsProgramAndVerify) {
    const FuseBuffer fuses = map_for(device(), 13);
    std::uint32_t dead = ues_first_fuse(device());
    while (fuses.get(dead)) ++dead;  // a UES fuse the map programs
    ASSERT_LT(dead, ues_first_fuse(device()) + ues_bits_of(device()));
    sim::BoardDescription b = board();
    b.devices[static_cast<std::size_t>(c().position - 1)].dead_fuses = {dead};
    Rig rig(std::move(b));
    const bool ues_programmed = !kmr(c()) || c().ues_in_file;
    EXPECT_EQ(rig.run(EngineOp::program_and_verify, c().position, source(fuses, 1)),
              ues_programmed ? result::kVerifyFailed : result::kOk);
    // Nor is the security fuse set after the failure: the array still reads, and verifies (Verify alone
    // does not compare the UES).
    if (ues_programmed) {
        EXPECT_EQ(rig.run(EngineOp::verify, c().position, source(fuses, 0, "again.jed")), result::kOk);
    }
}

using KmrTest = FamilyTest;  // zanTRV and zanWXS parts are always in-system-programmable and read at one level
using OtherTest = FamilyTest;

TEST_P(KmrTest, NonIspVariantIsRefusedBeforeItsFileIsOpened) {
    sim::BoardDescription b = board();
    b.devices[static_cast<std::size_t>(c().position - 1)].non_isp = true;
    Rig rig(std::move(b));
    const std::string missing = dir.file("does-not-exist.jed");  // opening it would give -8
    EXPECT_EQ(rig.run(EngineOp::program_and_verify, c().position, missing), result::kNotIspDevice);
    EXPECT_EQ(rig.run(EngineOp::verify, c().position, missing), result::kNotIspDevice);
    EXPECT_EQ(rig.run(EngineOp::check_file, c().position, missing), result::kNotIspDevice);
    // An erase would be ignored by the part: it is refused as programming is, and nothing is sent.
    EXPECT_EQ(rig.run(EngineOp::erase, c().position), result::kNotIspDevice);
    for (const sim::BoardEvent& event : rig.board->events())
        EXPECT_NE(event.kind, sim::BoardEventKind::programming_ignored) << event.text;
    std::string text = "stale";
    EXPECT_EQ(rig.chip_ues(c().position, true, text), result::kNotIspDevice);
    EXPECT_EQ(text, "");
    EXPECT_EQ(rig.outputs->chip_model, "Due To Device Is Not An ISP Parts!");
}

TEST_P(KmrTest, SecurityFuseFromTheFileProtectsTheDevice) {
    Rig rig(board());
    const FuseBuffer fuses = map_for(device(), 7);
    const std::string file = source(fuses, 1);
    ASSERT_EQ(rig.run(EngineOp::program_and_verify, c().position, source(fuses, 0, "open.jed")), result::kOk);
    EXPECT_EQ(rig.engine.status_security_fuse(), result::kOk);
    EXPECT_EQ(rig.engine.context().read_protect, 0);
    std::uint64_t before = rig.board->clocks();
    EXPECT_EQ(rig.run(EngineOp::verify, c().position, file), result::kOk);
    const std::uint64_t open_verify = rig.board->clocks() - before;
    ASSERT_EQ(rig.run(EngineOp::program_and_verify, c().position, file), result::kOk);
    EXPECT_EQ(rig.engine.status_security_fuse(), result::kOk);
    EXPECT_EQ(rig.engine.context().read_protect, 1) << "the engine's own test finds the fuse set";
    before = rig.board->clocks();
    EXPECT_EQ(rig.run(EngineOp::verify, c().position, file), result::kReadProtected);
    // Refused after the security test: no row is read (a verify of the open part clocks every row).
    EXPECT_LT(rig.board->clocks() - before, open_verify / 10);

    const std::string saved = dir.file("saved.jed");
    ASSERT_EQ(rig.run(EngineOp::read_and_save, c().position, saved), result::kOk);
    const CheckedFile back = check_file(read_whole(saved));
    ASSERT_TRUE(back.framed());
    EXPECT_EQ(back.stated_transmission, std::optional<std::uint32_t>(back.transmission_sum & 0xFFFFu));
    EXPECT_TRUE(back.l_starts.empty());
    EXPECT_FALSE(back.c.has_value());
    EXPECT_EQ(back.qf, std::optional<std::uint32_t>(device().fuse_count));

    // The UES stays readable on a secured part.
    std::string text;
    ASSERT_EQ(rig.chip_ues(c().position, true, text), result::kOk);
    EXPECT_EQ(text, c().ues_in_file ? expected_ues_hex(device(), fuses) : std::string(ues_bits_of(device()) / 4, 'F'));
}

TEST_P(KmrTest, WeakFuseFailsVerifyAndKeepsTheSecurityFuseOff) {
    const FuseBuffer fuses = map_for(device(), 9);
    std::uint32_t weak = device().fuse_count / 3;
    while (fuses.get(weak)) ++weak;  // a fuse the map programs
    sim::BoardDescription b = board();
    b.devices[static_cast<std::size_t>(c().position - 1)].weak_fuses = {weak};
    Rig rig(std::move(b));
    const std::string file = source(fuses, 1);
    EXPECT_EQ(rig.run(EngineOp::program_and_verify, c().position, file), result::kVerifyFailed);
    // A failed program and verify never sets the security fuse: the device still verifies (and fails).
    EXPECT_EQ(rig.run(EngineOp::verify, c().position, file), result::kVerifyFailed);
}

// A map that programs every fuse (every row reads zeros, as a secured part's rows do) is not taken for a
// secured part: it programs, verifies, reads back and sums as itself; and the part once secured still is.
TEST_P(KmrTest, FullyProgrammedMapIsNotASecuredPart) {
    Rig rig(board());
    FuseBuffer zeros;
    zeros.set_ones_from(jedec_fuse_count(device()));
    const std::string file = source(zeros, 0, "zeros.jed");
    EXPECT_EQ(rig.run(EngineOp::program_and_verify, c().position, file), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::verify, c().position, file), result::kOk);
    EXPECT_EQ(rig.engine.context().read_protect, 0);
    // Read & Save as its callers run it: the security test from the state the scan left first (in a JTAG
    // chain the operation's own test reads the row the address register already holds).
    const std::string saved = dir.file("saved.jed");
    ASSERT_EQ(rig.scan(), result::kOk);
    rig.engine.context().current_position = static_cast<std::int16_t>(c().position);
    rig.engine.status_security_fuse();
    ASSERT_EQ(rig.engine.dl_win_down(kStatus, kData, static_cast<std::int16_t>(c().position),
                                     static_cast<int>(EngineOp::read_and_save), saved),
              result::kOk);
    const CheckedFile back = check_file(read_whole(saved));
    EXPECT_FALSE(back.l_starts.empty());
    EXPECT_EQ(back.c, std::optional<std::uint32_t>(0));
    ASSERT_EQ(rig.run(EngineOp::program_and_verify, c().position, source(zeros, 1, "zeros-g1.jed")), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::verify, c().position, file), result::kReadProtected);
}

// An erased map programs nothing but the even halves of the rows at addresses 1, P1 + 1 and P1 + P2 + 1,
// which always get their pulse; one programmed fuse adds its own half-row, in address order.
TEST_P(KmrTest, OnlyTheAlwaysProgrammedRowsGetAPulseOfAnErasedMap) {
    const DeviceEntry& d = device();
    const auto even_half = [](int address) { return static_cast<std::uint32_t>(2 * (address - 1)); };
    const std::vector<std::uint32_t> forced = {even_half(1), even_half(d.p1 + 1), even_half(d.p1 + d.p2 + 1)};
    FuseBuffer ones;
    ones.fill(0xFF);
    Rig erased(board());
    ASSERT_EQ(erased.run(EngineOp::program_and_verify, c().position, source(ones, 0, "ones.jed")), result::kOk);
    EXPECT_EQ(erased.board->programmed_halves(c().position), forced);

    // One fuse programmed at address 5: its half, between the forced rows.
    const bool single_half = is_6320x(d);
    const std::uint32_t half = single_half ? 4u : 9u;  // 6320X: the whole row; others: the odd half
    FuseBuffer one = ones;
    one.set(half * d.row_bits + 3, false);
    Rig programmed(board());
    ASSERT_EQ(programmed.run(EngineOp::program_and_verify, c().position, source(one, 0, "one.jed")), result::kOk);
    const std::uint32_t at = single_half ? 2 * half : half;
    std::vector<std::uint32_t> expected = forced;
    expected.insert(expected.begin() + 1, at);
    EXPECT_EQ(programmed.board->programmed_halves(c().position), expected);
}

// zanWXS parts have no security fuse; the zanTRV one sits in a row that no read sees. A G1 file leaves
// both readable.
TEST_P(OtherTest, SecurityRequestLeavesTheDeviceReadable) {
    Rig rig(board());
    const FuseBuffer fuses = map_for(device(), 3);
    const std::string file = source(fuses, 1);
    EXPECT_EQ(rig.run(EngineOp::program_and_verify, c().position, file), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::verify, c().position, file), result::kOk);
    // The zanTRV part took its security fuse (the "program even" at address 61); a zanWXS part has none.
    EXPECT_EQ(rig.board->description().devices[static_cast<std::size_t>(c().position - 1)].security,
              is_trv_code(device().device_code));
    const std::string saved = dir.file("saved.jed");
    ASSERT_EQ(rig.run(EngineOp::read_and_save, c().position, saved), result::kOk);
    const CheckedFile back = check_file(read_whole(saved));
    EXPECT_FALSE(back.l_starts.empty());
    EXPECT_EQ(back.c, std::optional<std::uint32_t>(back.fuse_sum & 0xFFFFu));
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Families, FamilyTest, ::testing::ValuesIn(kFamilies), kCaseName);
INSTANTIATE_TEST_SUITE_P(Families, KmrTest, ::testing::ValuesIn(kKmrFamilies), kCaseName);
INSTANTIATE_TEST_SUITE_P(Families, OtherTest, ::testing::ValuesIn(kOtherFamilies), kCaseName);

}  // namespace
}  // namespace torvex::test
