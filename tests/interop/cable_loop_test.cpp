// torvex-cli through --port xvc: against `board serve --xvc`, on a JTAG chain of every zanKMR kind,
// through --port rbb: against `board serve --remote-bitbang`, on an ISP chain of every family and on a JTAG
// chain, and through --port ftdi-sim: (the simulated FT232H in front of the board file) on both: the scan names every part, Run programs and verifies every row, the checksum is the file's, the read-back
// is the fuse file bit for bit, the chip UES is the file's, the stream programs and verifies the chain,
// and an exported SVF plays through the cable. The served board file is the witness.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

#include "tests/interop/cable_loop.h"
#include "tests/support/fuse_file.h"

namespace torvex::test {
namespace {

const CableLoopCase kLoops[] = {
    {"xvc_every_kmr", "--xvc", "xvc:", true, kEveryKmr},
    {"rbb_isp_every_family", "--remote-bitbang", "rbb:", false, {"4210", "5110", "26M08", "WXS07"}},
    {"rbb_jtag", "--remote-bitbang", "rbb:", true, {"4210", "5110QN", "6320X"}},
    {"ftdi_sim_isp_every_family", nullptr, "ftdi-sim:", false, {"4210", "5110", "26M08", "WXS07"}},
    {"ftdi_sim_jtag", nullptr, "ftdi-sim:", true, {"4210", "5110QN", "6320X"}},
};

// What one case does through the cable; each of a loop's parts is its own case, so that they run side by
// side. The reads take the chain's positions a few at a time, each share on a board of its own.
enum class Stage { run, reads, stream, svf };
struct LoopPart {
    const CableLoopCase* loop;
    Stage stage;
    std::size_t first = 0, last = 0;  // the positions of a share of the reads (from 1)
};
constexpr std::size_t kReadsPerShare = 6;

std::vector<LoopPart> loop_parts() {
    std::vector<LoopPart> parts;
    for (const CableLoopCase& loop : kLoops) {
        parts.push_back({&loop, Stage::run});
        for (std::size_t first = 1; first <= loop.models.size(); first += kReadsPerShare)
            parts.push_back({&loop, Stage::reads, first, std::min(first + kReadsPerShare - 1, loop.models.size())});
        parts.push_back({&loop, Stage::stream});
        if (loop.jtag) parts.push_back({&loop, Stage::svf});
    }
    return parts;
}

const CableLoopCase& case_of(const LoopPart& part) {
    return *part.loop;
}

std::string part_name(const LoopPart& part) {
    const std::string loop = part.loop->name;
    switch (part.stage) {
        case Stage::run: return loop + "_run";
        case Stage::reads: return loop + "_reads_" + std::to_string(part.first) + "_to_" + std::to_string(part.last);
        case Stage::stream: return loop + "_stream";
        case Stage::svf: return loop + "_svf";
    }
    return loop;
}

std::string last_line(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end + 1 - (start == std::string::npos ? 0 : start + 1));
}

class CableLoop : public ServedChainTestOf<LoopPart> {
protected:
    void SetUp() override {
        ServedChainTestOf::SetUp();
        setup_ = write_setup(dir_, chain_);
    }
    std::vector<std::string> through(const std::optional<ServedBoard>& served, std::vector<std::string> args) const {
        args.insert(args.begin(), {"--port", port_of(served)});
        return args;
    }
    // The witness: the board file the server saved verifies every row, read directly.
    void expect_every_row_verifies() {
        for (std::size_t i = 0; i < chain_.size(); ++i) {
            const Finished v = cli(
                {"--port", "sim:" + board_, "op", "verify", "--pos", std::to_string(i + 1), dir_.file(chain_[i].file)});
            EXPECT_EQ(v.status, 0) << chain_[i].model << "\n" << v.output;
        }
    }

    std::string setup_;
};

// The scan names every part, and Run programs and verifies every row through the cable.
void run_through_the_cable(const std::vector<SparseDevice>& chain, const std::string& setup,
                           const std::function<Finished(std::vector<std::string>, int)>& through) {
    const Finished scan = through({"scan"}, 60000);
    ASSERT_EQ(scan.status, 0) << scan.output;
    for (const SparseDevice& d : chain)
        EXPECT_NE(scan.output.find(std::string(listed_device(d.model).model_name)), std::string::npos) << scan.output;
    const Finished run = through({"run", setup}, 300000);
    ASSERT_EQ(run.status, 0) << run.output;
}

TEST_P(CableLoop, EveryOperationThroughTheCableHoldsOnTheServedBoard) {
    const LoopPart& part = GetParam();
    // The reads are of a chain that holds its files already: Run on the board file itself.
    if (part.stage == Stage::reads) {
        ASSERT_EQ(cli({"--port", "sim:" + board_, "run", setup_}, 300000).status, 0);
    }
    std::optional<ServedBoard> served;
    if (loop_case().protocol) {
        served.emplace(board_, loop_case().protocol);
        ASSERT_GT(served->port(), 0) << served->process().output();
    }
    const auto cable = [&](std::vector<std::string> args, int timeout_ms) {
        return cli(through(served, std::move(args)), timeout_ms);
    };
    std::vector<std::string> ues_read;
    switch (part.stage) {
        case Stage::run: run_through_the_cable(chain_, setup_, cable); break;
        case Stage::reads:
            // The checksum is the file's, the read-back is the fuse file bit for bit, the chip UES is the file's.
            for (std::size_t i = part.first - 1; i < part.last; ++i) {
                const std::string position = std::to_string(i + 1);
                const std::string file = dir_.file(chain_[i].file);
                std::string want_sum;
                const std::vector<bool> want = fuse_map_of(file, &want_sum);
                ASSERT_FALSE(want.empty()) << file;
                const Finished sum = cable({"op", "checksum", "--pos", position}, 60000);
                EXPECT_EQ(sum.status, 0) << sum.output;
                EXPECT_NE(sum.output.find("checksum " + want_sum), std::string::npos) << chain_[i].model << "\n"
                                                                                      << sum.output;
                const std::string back = dir_.file("back" + position + ".jed");
                const Finished read = cable({"op", "readback", "--pos", position, back}, 60000);
                EXPECT_EQ(read.status, 0) << read.output;
                EXPECT_EQ(fuse_map_of(back), want) << chain_[i].model << ": the read-back differs from the fuse file";
                const Finished ues = cable({"ues", "chip", "--pos", position}, 60000);
                EXPECT_EQ(ues.status, 0) << ues.output;
                ues_read.push_back(last_line(ues.output));
                // A zanKMR part takes the file's U field with Program & Verify.
                if (is_kmr_code(listed_device(chain_[i].model).device_code)) {
                    EXPECT_NE(ues_read.back().find(chain_[i].ues_hex), std::string::npos) << chain_[i].model << "\n"
                                                                                          << ues.output;
                }
            }
            break;
        case Stage::stream: {
            // The stream programs and verifies the chain.
            const Finished stream = cable({"stream", "run", setup_}, 300000);
            EXPECT_EQ(stream.status, 0) << stream.output;
            const Finished verified = cable({"stream", "verify", setup_}, 300000);
            EXPECT_EQ(verified.status, 0) << verified.output;
            break;
        }
        case Stage::svf: {
            // An exported SVF plays through the cable.
            const std::string svf = dir_.file("loop.svf");
            ASSERT_EQ(cli({"svf", "export", setup_, "-o", svf}).status, 0);
            const Finished played = cable({"svf", "play", svf}, 300000);
            EXPECT_EQ(played.status, 0) << played.output;
            break;
        }
    }
    if (served) {
        EXPECT_EQ(served->stop(), 0) << served->process().output();
    }
    expect_every_row_verifies();
    for (std::size_t i = part.first; part.stage == Stage::reads && i <= part.last; ++i) {
        const Finished ues = cli({"--port", "sim:" + board_, "ues", "chip", "--pos", std::to_string(i)});
        EXPECT_EQ(last_line(ues.output), ues_read.at(i - part.first))
            << chain_[i - 1].model << ": the UES read through the cable";
    }
}

INSTANTIATE_TEST_SUITE_P(Cables, CableLoop, ::testing::ValuesIn(loop_parts()),
                         [](const ::testing::TestParamInfo<LoopPart>& info) { return part_name(info.param); });

}  // namespace
}  // namespace torvex::test

namespace torvex::test {
namespace {

// A server on loopback that greets as XVC servers do, then closes the connection at the first shift: a
// server that refuses the size. One client.
class RefusingXvcServer {
public:
    RefusingXvcServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RefusingXvcServer() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    void serve() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) return;
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        std::string got;
        char buffer[256];
        bool greeted = false, ticked = false;
        for (;;) {
            pollfd c{client, POLLIN, 0};
            if (::poll(&c, 1, 20000) <= 0) break;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
            if (!greeted && got.starts_with("getinfo:")) {
                ::send(client, "xvcServer_v1.0:2048\n", 20, MSG_NOSIGNAL);
                got.erase(0, 8);
                greeted = true;
            }
            if (greeted && !ticked && got.size() >= 11 && got.starts_with("settck:")) {
                ::send(client, got.data() + 7, 4, MSG_NOSIGNAL);
                got.erase(0, 11);
                ticked = true;
            }
            if (ticked && got.starts_with("shift:")) break;  // refused: the connection is closed
        }
        ::close(client);
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(XvcClient, AServerThatClosesDuringAShiftIsToldAsRefusingItsSizeAndTheCommandFails) {
    RefusingXvcServer server;
    ASSERT_GT(server.port(), 0);
    const Finished scan = cli({"--port", "xvc:127.0.0.1:" + std::to_string(server.port()), "scan"});
    EXPECT_EQ(scan.status, 1) << scan.output;
    EXPECT_NE(scan.output.find("closed the connection during a shift of"), std::string::npos) << scan.output;
    EXPECT_NE(scan.output.find("getinfo offered 2048): it refuses shifts of that size"), std::string::npos)
        << scan.output;
}

// Port 1 (tcpmux) has no listener on these machines: the connection is refused.
TEST(XvcClient, NoServerAtTheAddressIsAFailureThatSaysSo) {
    const Finished scan = cli({"--port", "xvc:127.0.0.1:1", "scan"});
    EXPECT_EQ(scan.status, 1) << scan.output;
    EXPECT_NE(scan.output.find("cannot connect to 127.0.0.1:1"), std::string::npos) << scan.output;
}

}  // namespace
}  // namespace torvex::test

namespace torvex::test {
namespace {

struct FtdiLie {
    const char* name;
    const char* faults;  // TORVEX_FTDI_SIM_FAULTS
    const char* said;    // in the output
};

class FtdiSimLies : public ::testing::TestWithParam<FtdiLie> {};

// A simulated FT232H that lies: the command fails with exit 1 and says why.
TEST_P(FtdiSimLies, FailTheCommandWithExit1) {
    TempDir dir("torvex-ftdi-lies");
    const std::vector<SparseDevice> chain = sparse_chain({"4210"});
    const std::string board = dir.file("lie.board");
    ASSERT_EQ(cli({"board", "new", "--chain", chain_models(chain), "-o", board}).status, 0);
    // A random map: every row programmed, so the lie strikes well inside the operation.
    const std::string file = random_fuse_file(dir, "map.jed", "zanKMR4210", 3);
    const Finished run = run_process({"/usr/bin/env", std::string("TORVEX_FTDI_SIM_FAULTS=") + GetParam().faults,
                                      kTorvexCli, "--port", "ftdi-sim:" + board, "op", "program", "--pos", "1", file},
                                     60000);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(GetParam().said), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("simulated FT232H"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Chip, FtdiSimLies,
                         ::testing::Values(FtdiLie{"flipped_verify", "flip-tdo:500", "The first difference"},
                                           FtdiLie{"output_pin", "flip-pin:3", "read its output pins as"},
                                           FtdiLie{"short_answer", "short:30", "a short read"},
                                           FtdiLie{"late_answer", "late:30", "did not answer within"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::test

namespace torvex::test {
namespace {

// No adapter has this VID:PID: the open fails, naming the adapter with libftdi's words (the device not
// found, or no USB at all where libusb cannot start), and the command with exit 1.
TEST(FtdiPort, NoAdapterAtTheUsbIdIsAFailureThatSaysSo) {
    const Finished scan = cli({"--port", "ftdi:ffff:fffe", "scan"});
    EXPECT_EQ(scan.status, 1) << scan.output;
    EXPECT_NE(scan.output.find("torvex-cli: FTDI adapter ffff:fffe channel A: "), std::string::npos) << scan.output;
    EXPECT_TRUE(scan.output.find("ftdi_usb_open_desc failed: ") != std::string::npos ||
                scan.output.find("libftdi could not start") != std::string::npos)
        << scan.output;
}

}  // namespace
}  // namespace torvex::test
