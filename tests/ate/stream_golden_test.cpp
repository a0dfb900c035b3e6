// The stream's bytes pinned: for a few chains, the .isp file a build writes, the tester vectors made from
// it, and what a play writes to the cable (run, verify with its failing-chip search, a run that fails in
// the blank check) are each held to a hash taken from the code as it stood. A change to how the steps
// are walked that changes any of them shows here; a change meant to change them updates the hash.
#include <gtest/gtest.h>

#include "ate/generator.h"
#include "stream/stream_file.h"
#include "tests/ate/golden_hash.h"
#include "tests/stream/stream_rig.h"

namespace torvex::ate {
namespace {

using stream::test::RowSpec;
using stream::test::StreamRig;
using test::Fnv;
using test::hex;
using test::text_of;

// The board behind a port and a clock that hash every write, every read with what it read, and every wait.
class HashingBoard final : public PortIo, public Clock {
public:
    explicit HashingBoard(sim::SimulatedBoard& board) : board_(board) {}
    std::uint8_t read(std::uint16_t address) override {
        const std::uint8_t v = board_.read(address);
        hash.add(0x100000u | (std::uint64_t{address} << 8) | v);
        return v;
    }
    void write(std::uint16_t address, std::uint8_t value) override {
        hash.add(0x200000u | (std::uint64_t{address} << 8) | value);
        board_.write(address, value);
    }
    std::uint32_t now_ms() override { return board_.now_ms(); }
    void wait_ms(std::uint32_t ms) override {
        hash.add(0x300000000ull | ms);
        board_.wait_ms(ms);
    }
    Fnv hash;

private:
    sim::SimulatedBoard& board_;
};

struct GoldenCase {
    const char* name;
    std::vector<std::string> models;
    const char* token;
    bool jtag;
    std::uint64_t isp, vectors, run, verify, weak_run;
};

// The hash of what playing `stream` by `op` writes, reads and waits on a board of `rows` (erased; with a
// weak fuse in its first device when asked).
std::uint64_t play_hash(const std::vector<int>& rows, bool jtag, const stream::TurboStream& stream, EngineOp op,
                        bool weak) {
    sim::BoardDescription description = torvex::test::board_of_rows(rows, jtag);
    if (weak) description.devices[0].weak_fuses = {7};
    sim::SimulatedBoard board(std::move(description));
    HashingBoard hashing(board);
    Engine engine(hashing, hashing);
    install_device_operations(engine);
    const auto holder = stream::install_stream_operations(engine);
    holder->hold(stream);
    engine.select_lpt_port(1);
    hashing.hash.add(static_cast<std::uint64_t>(engine.run_operation(0, op) + 1000));
    hashing.hash.add(engine.context().failing_chip_text);
    return hashing.hash.value();
}

class StreamGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(StreamGoldenTest, FilesAndWiresAreAsTheyWere) {
    const GoldenCase& c = GetParam();
    std::vector<int> rows;
    std::vector<RowSpec> specs;
    for (const std::string& m : c.models) {
        rows.push_back(*stream::find_build_device(m));
        specs.push_back({m, c.token, 7 + specs.size()});
    }
    StreamRig rig(rows, c.jtag);
    ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file(specs)), result::kOk) << rig.holder->problem;
    const stream::TurboStream stream = *rig.holder->stream();
    const std::vector<std::uint8_t> isp = stream::encode_stream(stream).bytes;
    Fnv isp_hash;
    isp_hash.add(std::string_view(reinterpret_cast<const char*>(isp.data()), isp.size()));

    Fnv vector_hash;
    for (Tester tester : {Tester::zanpattern, Tester::teral200}) {
        VectorOptions options{.tester = tester};
        options.timestamp = "Tue Dec 22 10:00:00 2026";
        const OutputNaming naming = vector_file_naming(rig.dir.file("GOLD"), tester);
        ASSERT_EQ(generate_vectors(stream, options, naming).result, result::kOk);
        vector_hash.add(text_of(naming(0)));
    }
    const std::uint64_t run = play_hash(rows, c.jtag, stream, EngineOp::stream_run, false);
    const std::uint64_t verify = play_hash(rows, c.jtag, stream, EngineOp::stream_verify, false);
    const std::uint64_t weak_run = play_hash(rows, c.jtag, stream, EngineOp::stream_run, true);
    EXPECT_EQ(hex(isp_hash.value()), hex(c.isp)) << "the .isp file";
    EXPECT_EQ(hex(vector_hash.value()), hex(c.vectors)) << "the vector files";
    EXPECT_EQ(hex(run), hex(c.run)) << "stream run";
    EXPECT_EQ(hex(verify), hex(c.verify)) << "stream verify of an erased board, its chip search";
    EXPECT_EQ(hex(weak_run), hex(c.weak_run)) << "stream run failing its blank check";
}

const GoldenCase kGolden[] = {
    {"isp_every_family",
     {"4210", "26M08", "WXS07", "5110", "4240"},
     "PV",
     false,
     0xD395A9F85B6CFFF2,
     0xBE8F58047E4F52F2,
     0x0B7511F6CC7630DA,
     0xD66A95B1DD6F7A0B,
     0x7ADA02B1EF09A5B2},
    {"isp_every_family_verify",
     {"4210", "26M08", "WXS07", "5110", "4240"},
     "V",
     false,
     0x2D5EF6EA8F53EF7E,
     0xD58D73FFE5C3453A,
     0xFA28F885BEE40C1D,
     0xFA28F885BEE40C1D,
     0xFA28F885BEE40C1D},
    {"jtag_with_user_code_part",
     {"4210", "5110QN", "5120"},
     "PV",
     true,
     0x52494F9DDA0A5748,
     0x7BFA086D79DC2C60,
     0x7467AF38C05F636E,
     0x2C6CCEA747DE8190,
     0x9AB88A5469ADC295},
    {"mode6320x",
     {"4220", "5110", "6320X"},
     "PV",
     false,
     0x30385DC409A7567A,
     0xA46673E8118E3FD8,
     0xE37DF490ED43E053,
     0xB5D393F893C3F781,
     0xCD7A5B34A505D167},
    {"mode6320x_trv_wxs",
     {"6320X", "26M08", "WXS07"},
     "PV",
     false,
     0x0513CE16E7800BA6,
     0xC8DC8C22FC925F86,
     0x38DDE492A9F3B806,
     0x1AA56FFE77B0DB21,
     0xE2FCA5632C38035F},
    {"blank_check_rows_change",
     {"5110", "4210"},
     "PV",
     false,
     0x13F0FD86830F98F6,
     0x4CA40FF76CE79CDA,
     0xCC1C999FCD03C589,
     0xDC74B88F1D3864E0,
     0x355350BDB38610DF},
};

INSTANTIATE_TEST_SUITE_P(Chains, StreamGoldenTest, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::ate
