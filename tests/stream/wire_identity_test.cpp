// The levels the engine puts on the cable, pinned: the demo run and every operation on a JTAG board are
// recorded (every data write, every status read with its answer, every wait) with the engine's trace. The
// line states and the trace are what they were before the engine drove the cable through a queue; the
// reads too, except that the JTAG scan now samples the first bit of a bypass register twice before its
// clock, as it always did the first bit of an IDCODE (whichever it is, the clock after it is the same).
// A change to the wire shows here first; a change that is meant must say so by giving the new hashes.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ate/generator.h"
#include "ate/replay.h"
#include "jedec/jedec_reader.h"
#include "svf/cable_lines.h"
#include "svf/svf_export.h"
#include "svf/svf_reader.h"
#include "tests/stream/stream_rig.h"
#include "tests/support/queued_cable.h"

namespace torvex::stream::test {
namespace {

using torvex::test::QueuedCable;

void mix(std::uint64_t& hash, std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001B3ull;
    }
}

// FNV-1a over what reaches the board: the line states (every data write and wait, in order) and, apart,
// the reads (each read's answer and the number of writes before it).
class WireTap final : public PortIo, public Clock {
public:
    explicit WireTap(sim::SimulatedBoard& board) : board_(board) {}
    std::uint8_t read(std::uint16_t address) override {
        const std::uint8_t value = board_.read(address);
        ++read_count_;
        mix(reads_, {static_cast<std::uint8_t>(address), value, static_cast<std::uint8_t>(writes_),
                     static_cast<std::uint8_t>(writes_ >> 8), static_cast<std::uint8_t>(writes_ >> 16)});
        return value;
    }
    void write(std::uint16_t address, std::uint8_t value) override {
        ++writes_;
        mix(lines_, {'w', static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8), value});
        board_.write(address, value);
    }
    std::uint32_t now_ms() override { return board_.now_ms(); }
    void wait_ms(std::uint32_t ms) override {
        mix(lines_, {'t', static_cast<std::uint8_t>(ms), static_cast<std::uint8_t>(ms >> 8),
                     static_cast<std::uint8_t>(ms >> 16)});
        board_.wait_ms(ms);
    }
    std::uint64_t lines() const { return lines_; }
    std::uint64_t reads() const { return reads_; }
    std::uint64_t writes() const { return writes_; }
    std::uint64_t read_count() const { return read_count_; }

private:
    sim::SimulatedBoard& board_;
    std::uint64_t lines_ = 0xCBF29CE484222325ull;
    std::uint64_t reads_ = 0xCBF29CE484222325ull;
    std::uint64_t writes_ = 0;
    std::uint64_t read_count_ = 0;
};

std::uint64_t text_hash(const std::string& text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

struct Recorded {
    std::uint64_t lines;
    std::uint64_t reads;
    std::uint64_t trace;
    bool operator==(const Recorded&) const = default;
};

// The board, its engine with every operation installed and the trace on, files in a directory of their own.
// How the engine reaches the board: a port that executes at once, or a cable that holds everything until
// it is flushed (tests/support/queued_cable.h), answering samples as an ISP or a JTAG-only cable can.
enum class Reach { immediate, queued };

struct WireRig {
    WireRig(sim::BoardDescription description, Reach reach, QueuedCable::Sampling sampling)
        : board(std::make_unique<sim::SimulatedBoard>(std::move(description))),
          tap(*board),
          queued(tap, tap, sampling),
          immediate(tap, tap),
          engine(reach == Reach::queued ? static_cast<Cable&>(queued) : immediate),
          reach(reach) {
        outputs = install_device_operations(engine);
        holder = install_stream_operations(engine);
        engine.select_lpt_port(1);
        engine.set_trace_stream(&trace);
    }
    ~WireRig() { engine.set_trace_stream(nullptr); }
    EngineResult op(EngineOp op, int position, const std::string& file = {}) {
        return engine.dl_win_down(kStatus, kData, static_cast<std::int16_t>(position), static_cast<int>(op),
                                  file.empty() ? std::nullopt : std::optional<std::string_view>(file));
    }
    EngineResult device_op(EngineOp o, int position, const std::string& file = {}) {
        const EngineResult s = engine.get_daisychain_elements();
        return s != result::kOk ? s : op(o, position, file);
    }
    // The trace without the private directory's name, which differs from run to run.
    Recorded recorded() const {
        std::string text = trace.str();
        const std::string dir_name = dir.path().string();
        for (std::size_t at; (at = text.find(dir_name)) != std::string::npos;) text.replace(at, dir_name.size(), "DIR");
        return {tap.lines(), tap.reads(), text_hash(text)};
    }

    TempDir dir{"torvex-wire"};
    std::unique_ptr<sim::SimulatedBoard> board;
    WireTap tap;
    QueuedCable queued;
    ImmediateCable immediate;
    Engine engine;
    Reach reach;
    std::shared_ptr<const DeviceOperationOutputs> outputs;
    std::shared_ptr<StreamHolder> holder;
    std::ostringstream trace;
};

// The hashes are printed, so that a change meant to alter the wire can give its new ones. Through the
// queued cable the reads come at other moments between the writes (their hash is not compared), the line
// states and the trace are the same, and the flushes are far fewer than the samples.
void expect_recorded(const WireRig& rig, std::string_view name, const Recorded& want) {
    const Recorded got = rig.recorded();
    if (rig.reach == Reach::queued) {
        EXPECT_EQ(got.lines, want.lines) << name << ": the line states differ through the queued cable";
        EXPECT_EQ(got.trace, want.trace) << name << ": the trace differs through the queued cable";
        std::printf("%.*s: %zu flushes for %llu reads\n", static_cast<int>(name.size()), name.data(),
                    rig.queued.flushes(), static_cast<unsigned long long>(rig.tap.read_count()));
        EXPECT_LT(rig.queued.flushes() * 16, rig.tap.read_count()) << name << ": a flush for every few bits read";
        return;
    }
    std::printf("%.*s: {0x%016llxull, 0x%016llxull, 0x%016llxull} (%llu writes)\n", static_cast<int>(name.size()),
                name.data(), static_cast<unsigned long long>(got.lines), static_cast<unsigned long long>(got.reads),
                static_cast<unsigned long long>(got.trace), static_cast<unsigned long long>(rig.tap.writes()));
    EXPECT_EQ(got.lines, want.lines) << name << ": the line states differ";
    EXPECT_EQ(got.reads, want.reads) << name << ": the reads differ";
    EXPECT_EQ(got.trace, want.trace) << name << ": the trace differs";
}

sim::BoardDescription example_board(const char* name) {
    auto board = sim::load_board_file(std::filesystem::path(TORVEX_SOURCE_DIR) / "examples/boards" / name);
    if (!board) throw std::runtime_error(board.error().text());
    return (*board)->description();
}

std::string example_jedec(const char* name) {
    return (std::filesystem::path(TORVEX_SOURCE_DIR) / "examples/jedec" / name).string();
}

std::string reach_name(Reach reach) {
    return reach == Reach::immediate ? "immediate" : "queued";
}

// Tester vectors generated from the stream of a PV setup, replayed through the cable; every
// expectation met.
void replay_generated_vectors(WireRig& rig, const std::vector<std::string>& names,
                              const std::vector<std::string>& files) {
    std::string setup;
    for (std::size_t k = 0; k < names.size(); ++k) setup += names[k] + "  PV  " + files[k] + "\n";
    ASSERT_EQ(rig.op(EngineOp::stream_build, 0, rig.dir.write("ate.dld", setup)), result::kOk);
    ate::VectorOptions options{.tester = ate::Tester::zanpattern};
    options.timestamp = "Mon Jan 04 10:00:00 2027";
    const std::string base = rig.dir.file("WIRE");
    const ate::VectorCounts counts =
        ate::generate_vectors(*rig.holder->stream(), options, ate::vector_file_naming(base, ate::Tester::zanpattern));
    ASSERT_EQ(counts.result, result::kOk) << counts.problem;
    const ate::ReplayOutcome outcome =
        ate::run_ate_replay(rig.engine, {.base_name = base, .files = counts.files, .progress = {}});
    EXPECT_TRUE(outcome.successful);
    EXPECT_GT(outcome.vectors, 10000);
}

class DemoWire : public ::testing::TestWithParam<Reach> {};

// The demo run: Scan Board, Program & Verify of every row, Verify and Checksum of every row, release.
TEST_P(DemoWire, PutsTheSameLevelsOnTheCable) {
    WireRig rig(example_board("demo.board"), GetParam(), QueuedCable::Sampling::as_taken);
    const char* files[] = {"demo-4210.jed", "demo-5110.jed", "demo-26m08.jed", "demo-wxs07.jed"};
    ASSERT_EQ(rig.engine.get_daisychain_elements(), result::kOk);
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(rig.device_op(EngineOp::program_and_verify, p, example_jedec(files[p - 1])), result::kOk) << p;
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(rig.device_op(EngineOp::verify, p, example_jedec(files[p - 1])), result::kOk) << p;
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(rig.device_op(EngineOp::checksum, p), result::kOk) << p;
    EXPECT_EQ(rig.op(EngineOp::release, 0), result::kOk);
    expect_recorded(rig, "demo", {0x3ecbd45a868e678full, 0x75560d2d5cbbd73dull, 0xb3fdcdcfc6ff5d65ull});
}

// The demo board's chain programmed and verified by tester vectors replayed through the cable.
TEST_P(DemoWire, ReplayedVectorsPutTheSameLevelsOnTheCable) {
    WireRig rig(example_board("demo.board"), GetParam(), QueuedCable::Sampling::as_taken);
    replay_generated_vectors(rig, {"4210", "5110", "26M08", "WXS07"},
                             {example_jedec("demo-4210.jed"), example_jedec("demo-5110.jed"),
                              example_jedec("demo-26m08.jed"), example_jedec("demo-wxs07.jed")});
    expect_recorded(rig, "demo_ate_replay", {0x30c50111c6a4b44full, 0x70ab0637f205605cull, 0xe3ead5f638322253ull});
}

INSTANTIATE_TEST_SUITE_P(Cables, DemoWire, ::testing::Values(Reach::immediate, Reach::queued),
                         [](const auto& info) { return reach_name(info.param); });

// One JTAG-board operation, recorded from a fresh board.
struct JtagCase {
    const char* name;
    Recorded recorded;
};

class JtagWire : public ::testing::TestWithParam<std::tuple<JtagCase, Reach>> {};

// Fuse files for the three JTAG parts (positions 1 to 3) from fixed seeds.
std::vector<std::string> jtag_files(WireRig& rig) {
    std::vector<std::string> files;
    const char* names[] = {"4210", "5110QN", "5120"};
    for (int k = 0; k < 3; ++k) {
        const DeviceEntry& device = device_row(*find_build_device(names[k]));
        const std::string file = rig.dir.file("p" + std::to_string(k + 1) + ".jed");
        torvex::test::write_fuse_file(file, device, map_for(device, 11 + k), true, 0);
        files.push_back(file);
    }
    return files;
}

void run_jtag_case(WireRig& rig, std::string_view name) {
    const std::vector<std::string> files = jtag_files(rig);
    auto each = [&](EngineOp o, bool with_file) {
        for (int p = 1; p <= 3; ++p)
            EXPECT_EQ(rig.device_op(o, p, with_file ? files[static_cast<std::size_t>(p - 1)] : std::string()),
                      result::kOk)
                << name << " " << p;
    };
    if (name == "scan") {
        EXPECT_EQ(rig.engine.get_daisychain_elements(), result::kOk);
        rig.engine.sdo_stuck_level();
    } else if (name == "program_verify") {
        each(EngineOp::program_and_verify, true);
        each(EngineOp::verify, true);
    } else if (name == "read_checksum") {
        each(EngineOp::program_and_verify, true);
        for (int p = 1; p <= 3; ++p)
            EXPECT_EQ(rig.device_op(EngineOp::read_and_save, p, rig.dir.file("r" + std::to_string(p) + ".jed")),
                      result::kOk);
        each(EngineOp::checksum, false);
    } else if (name == "erase_ues") {
        each(EngineOp::program_and_verify, true);
        for (int p = 1; p <= 3; ++p) {
            ASSERT_EQ(rig.engine.get_daisychain_elements(), result::kOk);
            std::vector<char> ues(134, '\0');
            EXPECT_EQ(rig.engine.dl_win_down(kStatus, kData, static_cast<std::int16_t>(p),
                                             static_cast<int>(EngineOp::read_chip_ues), std::nullopt, ues),
                      result::kOk);
        }
        each(EngineOp::erase, false);
    } else if (name == "stream") {
        std::string setup;
        const char* names[] = {"4210", "5110QN", "5120"};
        for (int k = 0; k < 3; ++k)
            setup += std::string(names[k]) + "  PV  " + files[static_cast<std::size_t>(k)] + "\n";
        const std::string dld = rig.dir.write("tmp.dld", setup);
        ASSERT_EQ(rig.op(EngineOp::stream_build, 0, dld), result::kOk);
        EXPECT_EQ(rig.op(EngineOp::stream_run, 0), result::kOk);
        EXPECT_EQ(rig.op(EngineOp::stream_verify, 0), result::kOk);
    } else if (name == "ate_replay") {
        replay_generated_vectors(rig, {"4210", "5110QN", "5120"}, files);
    } else if (name == "svf_play") {
        std::vector<svf::ExportRow> rows;
        std::vector<JedecImage> images;
        images.reserve(3);
        for (int k = 0; k < 3; ++k) {
            std::ifstream in(files[static_cast<std::size_t>(k)], std::ios::binary);
            JedecRead read = get_jedec_file(in, ChainKind::jtag);
            ASSERT_EQ(read.result, result::kOk);
            images.push_back(std::move(read.image));
        }
        for (int k = 0; k < 3; ++k)
            rows.push_back({images[static_cast<std::size_t>(k)].device_row, svf::RowWork::program_and_verify,
                            "p" + std::to_string(k + 1) + ".jed", &images[static_cast<std::size_t>(k)], false});
        std::ostringstream text;
        svf::write_svf_export(rows, "wire", text);
        const std::string svf_text = text.str();
        auto file = svf::read_svf(svf_text);
        ASSERT_TRUE(file.has_value());
        ASSERT_EQ(rig.engine.get_daisychain_elements(), result::kOk);
        bool ok = false;
        rig.engine.drive_lines([&](ChainDriver& chain) {
            svf::CableLines lines(chain.signals());
            ok = svf::play_svf(*file, lines).ok();
            lines.release();
            return result::kOk;
        });
        EXPECT_TRUE(ok);
    }
}

TEST_P(JtagWire, PutsTheSameLevelsOnTheCable) {
    const auto& [operation, reach] = GetParam();
    WireRig rig(example_board("jtag.board"), reach, QueuedCable::Sampling::at_next_clock);
    run_jtag_case(rig, operation.name);
    expect_recorded(rig, operation.name, operation.recorded);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, JtagWire,
    ::testing::Combine(
        ::testing::Values(
            JtagCase{"scan", {0x6c946605adc1d98full, 0x8343bb374b0d90fcull, 0xda34015bd3d5d05cull}},
            JtagCase{"program_verify", {0x5d1cf0d559aec7abull, 0xd50cb1b68970a3e6ull, 0x342872f74ff627ddull}},
            JtagCase{"read_checksum", {0xc092f662b8829634ull, 0xb53a50dc85ff781full, 0xbe8489b32a12f5daull}},
            JtagCase{"erase_ues", {0x74121c85c4f2011cull, 0x09a50933084a5a87ull, 0x6ca12d3848b192f8ull}},
            JtagCase{"stream", {0x4457f0647d7b9c18ull, 0x48a33ae11b48ea27ull, 0x8d1cc8f72c656d61ull}},
            JtagCase{"ate_replay", {0xa3a3dab905666755ull, 0x51703b998bd248abull, 0xe3ead5f638322253ull}},
            JtagCase{"svf_play", {0x48a35e5701724ee3ull, 0x656ebf8c0f5ba7bcull, 0x7479f4596e5be391ull}}),
        ::testing::Values(Reach::immediate, Reach::queued)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + reach_name(std::get<1>(info.param));
    });

}  // namespace
}  // namespace torvex::stream::test
