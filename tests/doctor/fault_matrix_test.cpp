// The doctor over the fault matrix of the simulated board: every fault kind of its board files at every
// position of chains of 4, 8 and 60 devices, ISP and IEEE 1149.1, and pairs of faults. The doctor must name
// each fault's kind and position; where the lines cannot tell causes apart it names them together and
// never a wrong position. The counts are printed per chain.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "doctor/doctor.h"
#include "engine/engine.h"
#include "sim/simulated_board.h"
#include "tests/doctor/fault_cases.h"
#include "tests/support/status_filter_port.h"

namespace torvex::doctor {
namespace {

using testing::FaultCase;

enum class Outcome { right, together, wrong };

struct Scored {
    Outcome outcome = Outcome::right;
    std::string why;
};

bool names(const Finding& f, const Cause& c) {
    if (f.kind == c.kind && f.position == c.position) return true;
    for (const Cause& other : f.alternatives)
        if (other == c) return true;
    return false;
}

Scored score(const FaultCase& c, const Diagnosis& d) {
    Scored s;
    if (c.injected.empty()) {
        if (!d.ok()) s = {Outcome::wrong, "a healthy board gave findings"};
        return s;
    }
    for (const Cause& cause : c.injected) {
        bool alone = false, among = false;
        for (const Finding& f : d.findings) {
            alone = alone || (f.kind == cause.kind && f.position == cause.position);
            among = among || names(f, cause);
        }
        if (!among) return {Outcome::wrong, std::string(kind_name(cause.kind)) + " not named"};
        if (!alone) s.outcome = Outcome::together;
    }
    for (const Finding& f : d.findings) {
        bool fits = false;
        for (const Cause& cause : c.injected) fits = fits || names(f, cause);
        if (!fits)
            return {Outcome::wrong, "a finding names no fault put on the board: " + std::string(kind_name(f.kind))};
    }
    return s;
}

Diagnosis run_doctor(const FaultCase& c) {
    sim::SimulatedBoard board(c.board);
    Engine engine(board, board);
    engine.select_lpt_port(1);
    return diagnose(engine, {.expected_rows = c.setup, .deep = c.deep});
}

// A chain, and whether its cases with --deep (which read every array) or the others.
struct Chain {
    int length;
    sim::ChainOperation operation;
    bool deep = false;
};

class FaultMatrix : public ::testing::TestWithParam<Chain> {};

TEST_P(FaultMatrix, NamesEveryFaultAndNoWrongPosition) {
    const Chain chain = GetParam();
    const auto cases = testing::fault_cases(chain.length, chain.operation, chain.length <= 8);
    int right = 0, together = 0, wrong = 0, count = 0;
    for (const FaultCase& c : cases) {
        if (c.deep != chain.deep) continue;
        ++count;
        const Diagnosis d = run_doctor(c);
        const Scored s = score(c, d);
        switch (s.outcome) {
            case Outcome::right: ++right; break;
            case Outcome::together: ++together; break;
            case Outcome::wrong: ++wrong; break;
        }
        EXPECT_NE(s.outcome, Outcome::wrong) << c.name << ": " << s.why << "\n" << diagnosis_text(d);
        if (c.told_apart) {
            EXPECT_EQ(s.outcome, Outcome::right) << c.name << " named only among others\n" << diagnosis_text(d);
        }
    }
    std::cout << "fault matrix " << (chain.operation == sim::ChainOperation::jtag ? "jtag" : "isp") << chain.length
              << (chain.deep ? " deep" : "") << ": cases " << count << ", named right " << right << ", named together "
              << together << ", wrong " << wrong << '\n';
}

std::vector<Chain> matrix_chains() {
    std::vector<Chain> chains;
    for (sim::ChainOperation operation : {sim::ChainOperation::isp, sim::ChainOperation::jtag})
        for (int length : {4, 8, 60})
            for (bool deep : {false, true}) chains.push_back({length, operation, deep});
    return chains;
}

INSTANTIATE_TEST_SUITE_P(Chains, FaultMatrix, ::testing::ValuesIn(matrix_chains()),
                         [](const ::testing::TestParamInfo<Chain>& info) {
                             return std::string(info.param.operation == sim::ChainOperation::jtag ? "jtag" : "isp") +
                                    std::to_string(info.param.length) + (info.param.deep ? "_deep" : "");
                         });

// Without a setup the doctor does not know how long the chain should be: a break is named without its
// position from SDI, never with a wrong one, and every other fault as with a setup.
TEST(FaultMatrixWithoutSetup, NamesNoWrongPosition) {
    for (sim::ChainOperation operation : {sim::ChainOperation::isp, sim::ChainOperation::jtag}) {
        for (const FaultCase& c : testing::fault_cases(8, operation, false)) {
            if (c.name.find("wrong") != std::string::npos || c.deep) continue;  // a setup names the parts
            sim::SimulatedBoard board(c.board);
            Engine engine(board, board);
            engine.select_lpt_port(1);
            const Diagnosis d = diagnose(engine, {});
            SCOPED_TRACE(c.name + "\n" + diagnosis_text(d));
            EXPECT_EQ(d.ok(), c.injected.empty());
            for (const Cause& injected : c.injected) {
                bool named = false;
                for (const Finding& f : d.findings)
                    named = named || names(f, injected) || names(f, {injected.kind, std::nullopt});
                EXPECT_TRUE(named) << kind_name(injected.kind);
            }
            for (const Finding& f : d.findings) {
                std::vector<Cause> said{{f.kind, f.position}};
                said.insert(said.end(), f.alternatives.begin(), f.alternatives.end());
                for (const Cause& cause : said) {
                    if (!cause.position) continue;
                    bool injected_there = false;
                    for (const Cause& injected : c.injected) injected_there = injected_there || injected == cause;
                    EXPECT_TRUE(injected_there) << kind_name(cause.kind) << " at " << *cause.position;
                }
            }
        }
    }
}

class TempBoard : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("doctor_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The doctor reads every array, security fuse and signature and changes none: the board saved back after
// it is the file it loaded, byte for byte.
TEST_F(TempBoard, TheBoardFileIsTheSameAfterTheDoctor) {
    for (sim::ChainOperation operation : {sim::ChainOperation::isp, sim::ChainOperation::jtag}) {
        const std::vector<int> rows = testing::matrix_chain(8, operation);
        sim::BoardDescription description = testing::healthy_board(rows, operation);
        for (sim::DeviceDescription& d : description.devices) d = sim::erased_device(d.table_row);
        for (std::size_t i = 0; i < description.devices.size(); i += 3) description.devices[i].fuses[i * 7] = 0;
        description.devices[0].security = true;
        description.devices[3].non_isp = true;
        description.devices[6].weak_fuses = {42};
        description.devices[6].fuses[42] = 0;
        const std::filesystem::path file = dir_ / "chain.board";
        ASSERT_TRUE(sim::save_board_file(sim::SimulatedBoard(description), file).has_value());
        const std::string before = file_bytes(file);
        auto board = sim::load_board_file(file);
        ASSERT_TRUE(board.has_value()) << board.error().text();
        Engine engine(**board, **board);
        engine.select_lpt_port(1);
        const Diagnosis d = diagnose(engine, {.expected_rows = rows, .deep = true});
        EXPECT_EQ(d.findings.size(), 3u) << diagnosis_text(d);  // secured, non-ISP, weak fuse
        EXPECT_TRUE((*board)->events().empty()) << (*board)->events().front().text;
        ASSERT_TRUE(sim::save_board_file(**board, file).has_value());
        EXPECT_EQ(file_bytes(file), before);
    }
}

TEST(DiagnosisText, AHealthyChainIsOneLineAndAFindingTellsWhatWasSeenAndWhatToCheck) {
    const FaultCase healthy = testing::fault_cases(4, sim::ChainOperation::isp, false).front();
    const std::string ok = diagnosis_text(run_doctor(healthy));
    EXPECT_EQ(ok, "healthy: 4 devices in an ISP chain, every measurement as expected\n");
    Diagnosis d;
    d.findings.push_back({.kind = FindingKind::dead_device,
                          .position = 3,
                          .evidence = "E",
                          .check = "C",
                          .alternatives = {{FindingKind::sdi_open, std::nullopt}}});
    EXPECT_EQ(diagnosis_text(d), "dead-device at position 3 or sdi-open\n  seen:  E\n  check: C\n1 finding\n");
}

// A TAP whose instruction register does not capture ...01 where the device table puts it: the lengths do
// not fit the table's TAPs, and the doctor names the TAP. The board's TAPs all capture 00001, so the fault is
// put on the line: one bit of the second capture from TDO, in the walk at speed and in the slowed one.
TEST(IrLength, ACaptureThatDoesNotEndIn01NamesItsTap) {
    const std::vector<int> rows = testing::matrix_chain(4, sim::ChainOperation::jtag);
    sim::SimulatedBoard board(testing::healthy_board(rows, sim::ChainOperation::jtag));
    // Edges before the instruction walk: 7 idle clocks and 864 bits of the ISP walk, then 10 to Shift-IR;
    // the slowed walk starts after the 1479 edges of the first.
    constexpr std::uint64_t kFirstWalk = 7 + 864 + 10 + 6, kSlowWalk = kFirstWalk + 1479;
    test::StatusFilterPort port(board, [](std::uint8_t status, std::uint64_t clocks) {
        return clocks == kFirstWalk || clocks == kSlowWalk ? static_cast<std::uint8_t>(status | test::kSdoBit) : status;
    });
    Engine engine(port, port);
    engine.select_lpt_port(1);
    const Diagnosis d = diagnose(engine, {.expected_rows = rows});
    ASSERT_EQ(d.findings.size(), 1u) << diagnosis_text(d);
    EXPECT_EQ(d.findings[0].kind, FindingKind::ir_length) << diagnosis_text(d);
    EXPECT_EQ(d.findings[0].position, 3);
}

}  // namespace
}  // namespace torvex::doctor
