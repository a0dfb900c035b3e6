// The served board against clients that misbehave: garbage, a huge burst, a client that vanishes in the
// middle of a shift, a second client while one is served. The server goes on (or stops cleanly when
// told) and the board file stays whole; a board that is no JTAG chain is not served at all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "tests/interop/interop_files.h"

namespace torvex::test {
namespace {

class Client {
public:
    explicit Client(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return connected_; }
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // What arrives within `timeout_ms`, up to `count` bytes; `closed` tells whether the server hung up.
    std::string receive(std::size_t count, int timeout_ms, bool* closed = nullptr) {
        std::string got;
        if (closed) *closed = false;
        while (got.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) break;
            char buffer[256];
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0) {
                if (closed) *closed = true;
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Gone at once, with a reset instead of an orderly close.
    void vanish() {
        const linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Test-Logic-Reset, a walk to Shift-DR, and the first two bits out, each read with TCK low after its
// falling edge: the IDCODE of the part at the TDO end (zanKMR5110QN) starts 1, 0.
constexpr std::string_view kToShiftDr = "2626262626042604040R40R";

class ServeInput : public ::testing::Test {
protected:
    void SetUp() override {
        board_ = dir_.file("chain.board");
        ASSERT_EQ(cli({"board", "new", "--chain", "4210,5110QN", "--jtag", "-o", board_}).status, 0);
        before_ = read_whole(board_);
    }
    // The server still answers a well-behaved client.
    static void expect_answers(int port) {
        Client c(port);
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.send(kToShiftDr));
        EXPECT_EQ(c.receive(2, 5000), "10");
    }
    void expect_board_whole() {
        EXPECT_EQ(cli({"board", "show", board_}).status, 0);
        EXPECT_EQ(read_whole(board_), before_);  // nothing these clients did programs a fuse
    }

    TempDir dir_{"torvex-serve"};
    std::string board_, before_;
};

TEST_F(ServeInput, GarbageClosesThatConnectionAndTheServerGoesOn) {
    ServedBoard served(board_);
    ASSERT_GT(served.port(), 0) << served.process().output();
    {
        Client c(served.port());
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.send(std::string("04R") + "\x01\xFFgarbage"));
        bool closed = false;
        EXPECT_EQ(c.receive(8, 5000, &closed).size(), 1u);  // the 'R' before the garbage is answered
        EXPECT_TRUE(closed);
    }
    ASSERT_TRUE(served.process().read_until("board saved to", 5000)) << served.process().output();
    expect_answers(served.port());
    EXPECT_TRUE(served.process().running());
    EXPECT_EQ(served.stop(), 0);
    EXPECT_NE(served.process().output().find("which is no remote_bitbang command"), std::string::npos);
    expect_board_whole();
}

// A client that samples TDO while TCK is high, as openFPGALoader's remote_bitbang cable does, reads the
// chain as a client that samples with TCK low does: 0x1A7C5111 at the TDO end, then a bypass bit.
TEST_F(ServeInput, AClientSamplingWithTckHighReadsTheIdcodes) {
    ServedBoard served(board_);
    ASSERT_GT(served.port(), 0);
    Client c(served.port());
    ASSERT_TRUE(c.connected());
    std::string message(kToShiftDr.substr(0, 18));  // Shift-DR, TCK high
    for (int i = 0; i < 64; ++i) message += "04R";
    ASSERT_TRUE(c.send(message));
    const std::string bits = c.receive(64, 5000);
    ASSERT_EQ(bits.size(), 64u);
    std::uint64_t value = 0;
    for (int i = 0; i < 64; ++i)
        if (bits[static_cast<std::size_t>(i)] == '1') value |= std::uint64_t{1} << i;
    EXPECT_EQ(value & 0xFFFFFFFFu, 0x1A7C5111u);
    EXPECT_EQ(value >> 32, 0u) << "the zanKMR4210's bypass bit, then the zeros shifted in";
}

TEST_F(ServeInput, AHugeBurstIsTakenWhole) {
    ServedBoard served(board_);
    ASSERT_GT(served.port(), 0);
    Client c(served.port());
    ASSERT_TRUE(c.connected());
    std::string burst;
    for (int i = 0; i < (1 << 20); ++i) burst += "0404040404040404";  // 16 MiB of clocks in Run-Test/Idle
    ASSERT_TRUE(c.send(kToShiftDr.substr(0, 12)));                    // Run-Test/Idle
    ASSERT_TRUE(c.send(burst));
    ASSERT_TRUE(c.send(kToShiftDr));
    EXPECT_EQ(c.receive(2, 60000), "10");
    EXPECT_EQ(served.stop(), 0);
    expect_board_whole();
}

TEST_F(ServeInput, AClientThatVanishesMidShiftOrOwesAnswersLeavesTheServerRunning) {
    ServedBoard served(board_);
    ASSERT_GT(served.port(), 0);
    {
        Client c(served.port());
        ASSERT_TRUE(c.send(kToShiftDr.substr(0, 18)));  // Shift-DR
        ASSERT_TRUE(c.send("1515"));                    // bits under way
        c.vanish();
    }
    // One client at a time: the next may come once the server has seen this one go.
    ASSERT_TRUE(served.process().read_until("the client went away", 5000)) << served.process().output();
    {
        Client c(served.port());
        std::string reads(200000, 'R');  // answers the client never reads
        ASSERT_TRUE(c.send(reads));
        c.vanish();
    }
    ASSERT_TRUE(served.process().read_until("board saved to", 5000, 2));
    expect_answers(served.port());
    EXPECT_EQ(served.stop(), 0);
    EXPECT_NE(served.process().output().find("the client went away"), std::string::npos);
    expect_board_whole();
}

TEST_F(ServeInput, ASecondClientIsTurnedAwayWhileOneIsServed) {
    ServedBoard served(board_);
    ASSERT_GT(served.port(), 0);
    Client first(served.port());
    ASSERT_TRUE(first.send("04R"));
    ASSERT_EQ(first.receive(1, 5000).size(), 1u);
    Client second(served.port());
    bool closed = false;
    second.send("R");
    EXPECT_EQ(second.receive(1, 5000, &closed), "");
    EXPECT_TRUE(closed);
    ASSERT_TRUE(first.send("R"));
    EXPECT_EQ(first.receive(1, 5000).size(), 1u);
    ASSERT_TRUE(first.send("Q"));
    EXPECT_TRUE(served.process().read_until("the client quit", 5000)) << served.process().output();
    EXPECT_TRUE(served.process().read_until("board saved", 5000));
    EXPECT_EQ(served.process().stop(SIGINT), 0);  // Ctrl-C stops it as cleanly as SIGTERM
    EXPECT_NE(served.process().output().find("stopped by signal 2"), std::string::npos);
    expect_board_whole();
}

// XVC carries TAPs only; an ISP chain is served over remote_bitbang, ispEN on TRST.
TEST_F(ServeInput, AnIspBoardIsServedOverRemoteBitbangOnly) {
    const std::string isp = dir_.file("isp.board");
    ASSERT_EQ(cli({"board", "new", "--chain", "4210,WXS07", "-o", isp}).status, 0);
    const Finished run = cli({"board", "serve", isp, "--xvc", "127.0.0.1:0"}, 10000);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("holds an ISP chain"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("serve it with --remote-bitbang"), std::string::npos) << run.output;
    ServedBoard served(isp);
    ASSERT_GT(served.port(), 0) << served.process().output();
    Client c(served.port());
    // ispEN asserted: the code of the device at the SDO end, the zanWXS07's 0x70, least significant bit first.
    ASSERT_TRUE(c.send("u0R40R40R40R40R40R40R40R40"));
    EXPECT_EQ(c.receive(8, 5000), "00001110");
    EXPECT_EQ(served.stop(), 0);
}

}  // namespace
}  // namespace torvex::test
