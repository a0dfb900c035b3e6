// OpenOCD, a JTAG tool nobody here wrote, against the served simulated board: its chain
// examination sees every TAP with the IDCODE the board holds, and its svf command plays an exported
// SVF that leaves every device verifying, the same board file as torvex-cli's own player, and a
// TDO mismatch for a file with one bit flipped.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "jedec/jedec_files.h"
#include "tests/interop/interop_files.h"

namespace torvex::test {
namespace {

constexpr const char* kIdcode5110qn = "0x1a7c5111";

class OpenOcd : public ::testing::Test {
protected:
    void SetUp() override {
        openocd_ = find_on_path("openocd");
        if (openocd_.empty())
            GTEST_SKIP() << "openocd is not installed (scripts/setup installs it); skipping the "
                            "OpenOCD interop tests";
    }

    // The TAP declarations, the one nearest TDO first as OpenOCD wants them, and the commands.
    Finished openocd(int port, const std::vector<std::string>& models, const std::string& commands) {
        std::string config = "adapter driver remote_bitbang; remote_bitbang host 127.0.0.1; remote_bitbang port " +
                             std::to_string(port) + "; transport select jtag;";
        for (std::size_t i = models.size(); i-- > 0;) {
            config += " jtag newtap p" + std::to_string(i + 1) + " tap -irlen 5";
            if (models[i] == "5110QN") config += std::string(" -expected-id ") + kIdcode5110qn;
            config += ";";
        }
        return run_process({openocd_, "-c", config + " init; " + commands + " shutdown"}, 120000);
    }

    std::string new_board(const std::string& name, const std::string& models) {
        const std::string board = dir_.file(name);
        EXPECT_EQ(cli({"board", "new", "--chain", models, "--jtag", "-o", board}).status, 0);
        return board;
    }

    std::string openocd_;
    TempDir dir_{"torvex-openocd"};
};

TEST_F(OpenOcd, InitAndScanChainListEveryTapWithTheIdcodesTheBoardHolds) {
    const std::vector<std::string> models{"4210", "5110QN", "6320X", "5110QN"};
    const std::string board = new_board("scan.board", "4210,5110QN,6320X,5110QN");
    ServedBoard served(board);
    ASSERT_GT(served.port(), 0) << served.process().output();
    const Finished run = openocd(served.port(), models, "echo [capture scan_chain];");
    EXPECT_EQ(served.stop(), 0) << served.process().output();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("IR capture error"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("UNEXPECTED"), std::string::npos) << run.output;
    // Both parts with an identification register are found with the IDCODE they were declared with.
    EXPECT_NE(run.output.find("JTAG tap: p2.tap tap/device found: 0x1a7c5111"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("JTAG tap: p4.tap tap/device found: 0x1a7c5111"), std::string::npos) << run.output;
    // scan_chain lists every TAP, enabled, with IR length 5; the parts in bypass have no IDCODE.
    const std::size_t table = run.output.find("TapName");
    ASSERT_NE(table, std::string::npos) << run.output;
    for (int p = 1; p <= 4; ++p) {
        const std::string name = "p" + std::to_string(p) + ".tap";
        const std::size_t at = run.output.find(name + " ", table);
        ASSERT_NE(at, std::string::npos) << name << "\n" << run.output;
        const std::string row = run.output.substr(at, run.output.find('\n', at) - at);
        EXPECT_NE(row.find(" Y "), std::string::npos) << row;
        EXPECT_NE(row.find(" 5 "), std::string::npos) << row;
        const bool idcode = models[static_cast<std::size_t>(p - 1)] == "5110QN";
        const std::string id = idcode ? kIdcode5110qn : "0x00000000";
        EXPECT_NE(row.find(id + " " + id), std::string::npos) << row;
    }
}

class ClosedLoop : public OpenOcd {
protected:
    void SetUp() override {
        OpenOcd::SetUp();
        if (IsSkipped()) return;
        chain_ = closed_loop_chain();
        setup_ = write_setup(dir_, chain_);
        svf_ = dir_.file("chain.svf");
        const Finished exported = cli({"svf", "export", setup_, "-o", svf_});
        ASSERT_EQ(exported.status, 0) << exported.output;
        for (const SparseDevice& d : chain_) models_.push_back(d.model);
    }

    Finished play_with_openocd(const std::string& board, const std::string& svf) {
        ServedBoard served(board);
        EXPECT_GT(served.port(), 0) << served.process().output();
        const Finished run = openocd(served.port(), models_, "svf -quiet " + svf + ";");
        EXPECT_EQ(served.stop(), 0) << served.process().output();
        return run;
    }

    std::vector<SparseDevice> chain_;
    std::vector<std::string> models_;
    std::string setup_, svf_;
};

// The fuses of a read-back file equal those of the file programmed, the UES included.
void expect_same_fuses(const std::string& programmed, const std::string& read_back) {
    const JedecRead a = read_jedec_path(programmed, ChainKind::jtag);
    const JedecRead b = read_jedec_path(read_back, ChainKind::jtag);
    ASSERT_EQ(a.result, 0);
    ASSERT_EQ(b.result, 0) << read_back;
    const DeviceEntry& device = device_row(a.image.device_row);
    const std::uint32_t fuses = device.fuse_count + (a.image.ues_present ? device.ues_bits : 0);
    for (std::uint32_t n = 0; n < fuses && n < kFuseCapacity; ++n)
        ASSERT_EQ(a.image.fuses.get(n), b.image.fuses.get(n)) << read_back << " fuse " << n;
}

TEST_F(ClosedLoop, OpenOcdPlaysTheExportAndEveryDeviceVerifiesAndReadsBackEqual) {
    const std::string board = new_board("openocd.board", chain_models(chain_));
    const Finished run = play_with_openocd(board, svf_);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("tdo check error"), std::string::npos) << run.output;
    for (std::size_t i = 0; i < chain_.size(); ++i) {
        const std::string position = std::to_string(i + 1);
        const std::string file = dir_.file(chain_[i].file);
        const Finished verified = cli({"--port", "sim:" + board, "op", "verify", "--pos", position, file});
        EXPECT_EQ(verified.status, 0) << chain_[i].model << "\n" << verified.output;
        const std::string back = dir_.file("back" + position + ".jed");
        const Finished read = cli({"--port", "sim:" + board, "op", "readback", "--pos", position, back});
        ASSERT_EQ(read.status, 0) << read.output;
        expect_same_fuses(file, back);
    }

    // The same SVF through torvex-cli's own player and the cable's JTAG wiring gives the same board file.
    const std::string ours = new_board("player.board", chain_models(chain_));
    const std::string again = new_board("openocd-again.board", chain_models(chain_));
    ASSERT_EQ(play_with_openocd(again, svf_).status, 0);
    const Finished played = cli({"--port", "sim:" + ours, "svf", "play", svf_});
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(read_whole(ours), read_whole(again));
}

TEST_F(ClosedLoop, OneFlippedDataBitMakesOpenOcdReportATdoMismatch) {
    // The lowest expected bit of the first array row verified.
    std::string text = read_whole(svf_);
    const std::size_t verify = text.find("verify array row 1,");
    ASSERT_NE(verify, std::string::npos);
    const std::size_t tdo = text.find("TDO (", verify);
    const std::size_t close = text.find(')', tdo);
    ASSERT_NE(close, std::string::npos);
    char& digit = text[close - 1];
    const int value = (digit <= '9' ? digit - '0' : digit - 'A' + 10) ^ 1;
    digit = "0123456789ABCDEF"[value];
    const std::string flipped = dir_.write("flipped.svf", text);

    const std::string board = new_board("flipped.board", chain_models(chain_));
    const Finished run = play_with_openocd(board, flipped);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("tdo check error"), std::string::npos) << run.output;

    // torvex-cli's player stops there too, naming the line and the bits.
    const std::string ours = new_board("flipped-player.board", chain_models(chain_));
    const Finished played = cli({"--port", "sim:" + ours, "svf", "play", flipped});
    EXPECT_EQ(played.status, 1);
    EXPECT_NE(played.output.find("TDO mismatch in SDR"), std::string::npos) << played.output;
}

}  // namespace
}  // namespace torvex::test
