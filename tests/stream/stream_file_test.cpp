// .isp files: what a save writes, what a load accepts and refuses, and operations 16 and 17.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/result_text.h"
#include "files/read_file.h"
#include "stream/stream_file.h"
#include "tests/stream/small_stream.h"
#include "tests/stream/stream_rig.h"

namespace torvex::stream::test {
namespace {

// A stream made by hand: S + 1 steps of the given lengths, the bits a fixed pseudo-random pattern. Its
// layout fits no chain: for what a save writes only.
TurboStream synthetic(std::vector<std::uint16_t> lengths, std::uint16_t q = 9, bool jtag = false) {
    TurboStream s;
    s.summary.jtag = jtag;
    s.summary.last_chip_index = 3;
    s.summary.erase_pulse_ms = 220;
    s.summary.program_pulse_ms = 80;
    // Nine lengths give last step 8. The size must be read here, because the vector is moved away
    // two lines below.
    s.summary.last_step = static_cast<std::uint16_t>(lengths.size() - 1);
    s.summary.blank_check_end = q;
    s.steps = std::move(lengths);
    // The table has one entry beyond the last step, so its size is last_step + 2.
    s.steps.push_back(0);
    // Comes last, since the number of stored bits depends on the step lengths and on
    // blank_check_end: data steps of the blank check store nothing.
    fill_pseudo_random(s);
    return s;
}

std::vector<std::uint8_t> bytes_of(const TurboStream& s) {
    return encode_stream(s).bytes;
}

// The chain mixes two programmed rows and one that is only verified, so the file holds steps to
// which a row adds nothing.
TEST(StreamFile, SaveThenLoadGivesTheSameStreamBitForBit) {
    StreamRig rig({1, 18, 17}, false);
    const std::string working = rig.working_file({{"4210", "PV", 4, true, 1}, {"WXS07", "PV", 5}, {"26M08", "V", 6}});
    ASSERT_EQ(rig.op(EngineOp::stream_build, working), result::kOk) << rig.holder->problem;
    // A copy, so that the comparison at the end uses the stream as it was before the save.
    const TurboStream built = *rig.holder->stream();
    const std::string path = rig.dir.file("chain.isp");
    ASSERT_EQ(save_stream(built, path), result::kOk);
    const LoadedStream loaded = load_stream(path);
    ASSERT_EQ(loaded.result, result::kOk) << loaded.problem;
    EXPECT_TRUE(same_stream(built, *loaded.stream));
}

// The header gives the program pulse a single byte, unlike the erase pulse with two: 0x1234 comes
// back as 0x34, which is 52 ms. The load still succeeds.
TEST(StreamFile, ProgramPulseKeepsItsLowEightBits) {
    TurboStream s = small_stream({});
    s.summary.program_pulse_ms = 0x1234;
    const LoadedStream loaded = decode_stream(bytes_of(s));
    ASSERT_EQ(loaded.result, result::kOk) << loaded.problem;
    EXPECT_EQ(loaded.stream->summary.program_pulse_ms, 0x34);
}

TEST(StreamFile, HeaderAndChecksumAreWhereTheLayoutSays) {
    // Nine steps make the last step 8, and 80 is the greatest length; these are the values
    // expected in bytes 5 to 8. The fields of two bytes have the high byte first.
    const TurboStream s = synthetic({16, 5, 5, 80, 80, 0, 0, 0, 5}, 9, true);
    const std::vector<std::uint8_t> b = bytes_of(s);
    // The checks below read up to b[12], the second byte of the first step length.
    ASSERT_GE(b.size(), 13u);
    EXPECT_EQ(b[0], kJtagKind);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ((b[2] << 8) | b[3], 220);
    EXPECT_EQ(b[4], 80);
    EXPECT_EQ((b[5] << 8) | b[6], 8);
    EXPECT_EQ((b[7] << 8) | b[8], 80);
    EXPECT_EQ((b[9] << 8) | b[10], 9);
    std::uint32_t sum = 0;
    // The sum covers the header and the body but not the two checksum bytes. Writing the bound as
    // k + 2 < size avoids an unsigned wrap on a very short vector.
    for (std::size_t k = 0; k + 2 < b.size(); ++k) sum += b[k];
    EXPECT_EQ((b[b.size() - 2] << 8) | b[b.size() - 1], static_cast<int>(sum & 0xFFFF));
    // The first step's length, most significant bit first, right after the header.
    EXPECT_EQ((b[11] << 8) | b[12], 16);
}

TEST(StreamFile, BodyEndingOnAByteBoundaryGetsNoPadding) {
    // Nine lengths of 16 bits and 8 + 8 + 8 + 16 + 16 data bits: 200 bits, 25 bytes.
    const TurboStream s = synthetic({8, 8, 8, 16, 16, 0, 0, 0, 0});
    EXPECT_EQ(bytes_of(s).size(), 11u + 25u + 2u);
    // One more data bit makes 201 bits, which need a 26th byte padded at its end.
    const TurboStream odd = synthetic({8, 8, 8, 16, 16, 0, 0, 0, 1});
    EXPECT_EQ(bytes_of(odd).size(), 11u + 26u + 2u);
}

// A blank-check data step compares many bits against one fixed value, so its length is kept but no
// data. The group has two such steps of 200 bits, hence 400 fewer stored bits than the lengths add
// up to.
TEST(StreamFile, BlankCheckDataStepsStoreOnlyTheirLength) {
    const TurboStream s = small_stream({.blank_check_groups = 1, .read = 200});
    std::uint64_t lengths = 0;
    for (int i = 0; i <= s.last_step(); ++i) lengths += s.steps[static_cast<std::size_t>(i)];
    EXPECT_EQ(s.stored_bits(), lengths - 2 * 200) << "types 3 and 8 of the blank-check group store nothing";
    const LoadedStream loaded = decode_stream(bytes_of(s));
    ASSERT_EQ(loaded.result, result::kOk) << loaded.problem;
    // Step 12 is type 3 of the first group: 9 header steps plus 3. Its length must survive
    // although its bits are not in the file.
    EXPECT_EQ(loaded.stream->steps[12], 200);
    EXPECT_TRUE(same_stream(s, *loaded.stream));
}

TEST(StreamFile, FileLargerThanOneBlockContinuesInTheNext) {
    // Five groups with two halves of 60000 bits give 600000 data bits, more than the 522240 that
    // fit in one block.
    const TurboStream s = small_stream({.row_groups = 5, .data = 60000});
    const std::vector<std::uint8_t> b = bytes_of(s);
    ASSERT_GT(b.size(), 65279u);
    const LoadedStream loaded = decode_stream(b);
    ASSERT_EQ(loaded.result, result::kOk) << loaded.problem;
    ASSERT_GE(loaded.stream->chunk_count(), 2u);
    EXPECT_TRUE(same_stream(s, *loaded.stream));
    // Bit 522240 is the first bit of the second block.
    EXPECT_EQ((loaded.stream->chunk(1)[0] >> 7) & 1, s.bit(kChunkBits) ? 1 : 0);
}

struct DamagedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. They edit the
    // encoded file in place.
    void (*damage)(std::vector<std::uint8_t>&);
    EngineResult result;
};

// The offsets are those of the header: b[1] = 60 means 61 chips, b[5] = 0x7F raises the last step
// from 21 to 32533, and b[10] = 10 puts the blank-check end off the 9 + 12 * m grid. The stored
// sum is not recomputed after an edit. A zero first byte still gives kNotJedec, so the kind is
// judged ahead of the sum.
const DamagedCase kDamaged[] = {
    {"checksum_altered", [](std::vector<std::uint8_t>& b) { b.back() ^= 0x01; }, result::kStreamFileMissing},
    {"first_byte_zero", [](std::vector<std::uint8_t>& b) { b[0] = 0x00; }, result::kNotJedec},
    {"truncated", [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }, result::kStreamFileMissing},
    {"header_only", [](std::vector<std::uint8_t>& b) { b.resize(11); }, result::kStreamFileMissing},
    {"empty", [](std::vector<std::uint8_t>& b) { b.clear(); }, result::kStreamFileMissing},
    {"more_steps_than_bytes", [](std::vector<std::uint8_t>& b) { b[5] = 0x7F; }, result::kStreamFileMissing},
    {"sixty_one_chips", [](std::vector<std::uint8_t>& b) { b[1] = 60; }, result::kStreamFileMissing},
    {"greatest_length_lies", [](std::vector<std::uint8_t>& b) { b[8] = 1; }, result::kStreamFileMissing},
    {"blank_check_end_off_group", [](std::vector<std::uint8_t>& b) { b[10] = 10; }, result::kStreamFileMissing},
    {"bytes_after_checksum", [](std::vector<std::uint8_t>& b) { b.push_back(0); }, result::kStreamFileMissing},
};

class DamagedFileTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFileTest, IsRefusedWithAClearResult) {
    std::vector<std::uint8_t> b = bytes_of(small_stream({}));
    // Shows that the starting bytes load, so the refusal below is due to the damage.
    ASSERT_EQ(decode_stream(b).result, result::kOk) << "undamaged";
    GetParam().damage(b);
    const LoadedStream loaded = decode_stream(b);
    EXPECT_EQ(loaded.result, GetParam().result);
    EXPECT_FALSE(loaded.stream.has_value());
    EXPECT_FALSE(loaded.problem.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the layout the header implies -------------------------------------------------------------------

struct ChainCase {
    const char* name;
    std::vector<std::string> models;
    const char* token;
    bool jtag;
};

// Each chain runs through the builder and then the reader, which work out the step layout from
// different inputs: the rows on one side, the header and the lengths on the other. A new device
// family or row combination belongs in this table.
const ChainCase kBuiltChains[] = {
    {"every_family", {"4210", "26M08", "WXS07", "5110", "4240"}, "PV", false},
    {"every_family_verify", {"4210", "26M08", "WXS07", "5110", "4240"}, "V", false},
    {"trv_wxs_only", {"26M08", "WXS07"}, "PV", false},
    {"trv_verify_alone", {"26M08"}, "V", false},
    {"jtag", {"4210", "5110QN", "5120"}, "PV", true},
    {"jtag_verify", {"5110QN", "4210"}, "V", true},
    {"mode6320x", {"4220", "5110", "6320X"}, "PV", false},
    {"mode6320x_longer_other", {"6320X", "6310", "5110"}, "PV", false},
    {"mode6320x_trv_wxs", {"6320X", "26M08", "WXS07"}, "PV", false},
    {"mode6320x_verify", {"4210", "6320X"}, "V", false},
};

class BuiltLayoutTest : public ::testing::TestWithParam<ChainCase> {};

// The reader accepts only layouts that fit the header, so this fails as soon as builder and reader
// disagree on one step length.
TEST_P(BuiltLayoutTest, EveryBuiltStreamLoadsBack) {
    std::vector<int> rows;
    std::vector<RowSpec> specs;
    for (const std::string& m : GetParam().models) {
        rows.push_back(*find_build_device(m));
        specs.push_back({m, GetParam().token, 3 + specs.size()});
    }
    StreamRig rig(rows, GetParam().jtag);
    ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file(specs)), result::kOk) << rig.holder->problem;
    const LoadedStream loaded = decode_stream(bytes_of(*rig.holder->stream()));
    ASSERT_EQ(loaded.result, result::kOk) << loaded.problem;
    EXPECT_TRUE(same_stream(*rig.holder->stream(), *loaded.stream));
}

INSTANTIATE_TEST_SUITE_P(Chains, BuiltLayoutTest, ::testing::ValuesIn(kBuiltChains),
                         [](const auto& info) { return std::string(info.param.name); });

// The stream of a chain 4210, 5110 (ISP, program mode) with some step lengths changed and its checksum
// made right: the file is refused, never played.
struct LyingCase {
    const char* name;
    // Gets a step, its built length and the blank-check end q, and returns the length to write.
    // Steps a case does not touch must return their length unchanged.
    std::uint16_t (*length)(int step, std::uint16_t length, int q);
};

// With two chips an instruction step has 5 bits for each, 10 in all: the short erase instruction
// covers one chip, and the long step has 11. Step q + 2 is the data instruction of the first row
// group, and kHeaderSteps + 5 the first verify instruction of the blank check. Conditions on i >=
// q leave the blank check as built.
const LyingCase kLying[] = {
    {"data_steps_empty",
     [](int i, std::uint16_t n, int q) -> std::uint16_t {
         return i >= q && (body_type(i) == 3 || body_type(i) == 8) ? 0 : n;
     }},
    {"odd_data_steps_empty",
     [](int i, std::uint16_t n, int q) -> std::uint16_t { return i >= q && body_type(i) == 8 ? 0 : n; }},
    {"verify_steps_empty",
     [](int i, std::uint16_t n, int) -> std::uint16_t {
         return i >= kHeaderSteps && (body_type(i) == 5 || body_type(i) == 10) ? 0 : n;
     }},
    {"identification_empty", [](int i, std::uint16_t n, int) -> std::uint16_t { return i == 0 ? 0 : n; }},
    {"erase_instruction_short", [](int i, std::uint16_t n, int) -> std::uint16_t { return i == 8 ? 5 : n; }},
    {"one_instruction_step_long",
     [](int i, std::uint16_t n, int q) -> std::uint16_t { return i == q + 2 ? n + 1 : n; }},
    {"blank_check_instruction_empty",
     [](int i, std::uint16_t n, int) -> std::uint16_t { return i == kHeaderSteps + 5 ? 0 : n; }},
};

class LyingLayoutTest : public ::testing::TestWithParam<LyingCase> {};

TEST_P(LyingLayoutTest, IsRefused) {
    StreamRig rig({1, 12}, false);
    ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file({{"4210", "PV", 3}, {"5110", "PV", 4}})), result::kOk);
    const TurboStream& built = *rig.holder->stream();
    const int q = built.summary.blank_check_end;
    // with_lengths moves the bits to their new offsets and recomputes the greatest length, and
    // encoding writes a matching sum. That leaves the layout as the reason for a refusal.
    const TurboStream lying = with_lengths(built, [&](int i, std::uint16_t n) { return GetParam().length(i, n, q); });
    const LoadedStream loaded = decode_stream(bytes_of(lying));
    EXPECT_EQ(loaded.result, result::kStreamFileMissing);
    EXPECT_FALSE(loaded.stream.has_value());
    // The same result code also stands for a bad sum or a truncated file; the words in the problem
    // text show that the layout check refused it.
    EXPECT_NE(loaded.problem.find("do not fit"), std::string::npos) << loaded.problem;
}

INSTANTIATE_TEST_SUITE_P(Streams, LyingLayoutTest, ::testing::ValuesIn(kLying),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamFile, FourChipsWithEveryStepEmptyAreRefused) {
    TurboStream s;
    s.summary.last_chip_index = 3;
    s.summary.erase_pulse_ms = 220;
    s.summary.program_pulse_ms = 80;
    s.summary.last_step = 9;
    s.summary.blank_check_end = 9;
    // Last step 9 means ten steps, plus the extra entry at the end of the table.
    s.steps.assign(11, 0);
    const std::vector<std::uint8_t> b = bytes_of(s);
    // 11 header bytes, ten lengths of two bytes and the two checksum bytes make 33.
    ASSERT_EQ(b.size(), 33u) << "a valid header, ten empty steps and a right sum";
    const LoadedStream loaded = decode_stream(b);
    EXPECT_EQ(loaded.result, result::kStreamFileMissing);
    EXPECT_NE(loaded.problem.find("do not fit"), std::string::npos) << loaded.problem;
}

// A bad checksum shares its result code with a missing file, so the user reads the same message
// for both.
TEST(StreamFile, AlteredChecksumReadsIspFileIsNotFound) {
    EXPECT_EQ(engine_result_text(result::kStreamFileMissing, 0, nullptr, 1), "\r\n    ISP file is not found.\r\n");
}

// --- operations 16 and 17 --------------------------------------------------------------------------

TEST(StreamOperations, SaveReadsTheFileBackAndLoadKeepsTheOldStreamOnFailure) {
    StreamRig rig({1}, false);
    ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file({{"4210", "PV", 4}})), result::kOk);
    // Copied, because the later operations replace or free the stream that holder points to.
    const TurboStream built = *rig.holder->stream();
    const std::string path = rig.dir.file("a.isp");
    ASSERT_EQ(rig.op(EngineOp::stream_save, path), result::kOk);
    EXPECT_TRUE(same_stream(built, *rig.holder->stream()));
    const std::vector<std::uint8_t> file = *files::read_file_bytes(path);
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k + 2 < file.size(); ++k) sum += file[k];
    // The context holds the whole sum, not cut to the 16 bits stored in the file, so no mask is
    // applied here.
    EXPECT_EQ(rig.engine.context().checksum, sum) << "the byte sum of the file written";

    // A save that cannot create its file reads nothing back; the stream stays.
    EXPECT_EQ(rig.op(EngineOp::stream_save, rig.dir.file("no/such/dir/a.isp")), result::kFileNotFound);
    EXPECT_EQ(rig.engine.context().stream_loaded, 1);

    // A damaged file: the stream held before and the JTAG flag stay as they were.
    std::vector<std::uint8_t> damaged = file;
    // Flipping the bits of the last byte spoils the low half of the stored sum and leaves the body
    // intact.
    damaged.back() ^= 0xFF;
    const std::string bad = rig.dir.write("bad.isp", std::string(damaged.begin(), damaged.end()));
    rig.engine.context().jtag_flag = 0;
    EXPECT_EQ(rig.op(EngineOp::stream_load, bad), result::kStreamFileMissing);
    EXPECT_EQ(rig.engine.context().stream_loaded, 1);
    // Stops the test here if the failed load dropped the stream, since the next line dereferences
    // the pointer.
    ASSERT_NE(rig.holder->stream(), nullptr);
    EXPECT_TRUE(same_stream(built, *rig.holder->stream()));

    // Discard: 0, and nothing held.
    EXPECT_EQ(rig.op(EngineOp::stream_discard), result::kOk);
    EXPECT_EQ(rig.holder->stream(), nullptr);
    EXPECT_EQ(rig.engine.context().stream_loaded, 0);
    // Nothing is held at this point, so the load must restore the stream from the file alone.
    EXPECT_EQ(rig.op(EngineOp::stream_load, path), result::kOk);
    EXPECT_EQ(rig.engine.context().stream_loaded, 1);
}

// Unlike a failed load, which keeps the old stream, a failed build leaves nothing held: here the
// second working file is refused for its C operation, and the stream from the first build is gone.
TEST(StreamOperations, BuildFreesTheStreamHeldBeforeEvenWhenItFails) {
    StreamRig rig({1}, false);
    ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file({{"4210", "PV", 4}})), result::kOk);
    EXPECT_EQ(rig.op(EngineOp::stream_build, rig.dir.write("bad.dld", "4210 C a.jed\n")), result::kUnknownOperation);
    EXPECT_EQ(rig.holder->stream(), nullptr);
    EXPECT_EQ(rig.engine.context().stream_loaded, 0);
}

}  // namespace
}  // namespace torvex::stream::test
