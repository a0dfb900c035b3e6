// The served board as a Xilinx Virtual Cable server: getinfo, settck, a shift that walks to Shift-DR and
// brings the IDCODE out, messages that are none refused without stopping the server, and openFPGALoader
// (skipped where absent) reading the IDCODE through it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "tests/interop/interop_files.h"

namespace torvex::test {
namespace {

int connect_to(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Up to `count` bytes within `timeout_ms`; fewer when the server closes.
std::string receive(int fd, std::size_t count, int timeout_ms) {
    std::string got;
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) break;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

std::string u32(std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// A shift message from TMS and TDI levels given as '0'/'1' texts, bit 0 first.
std::string shift(std::string_view tms, std::string_view tdi) {
    const std::size_t bytes = (tms.size() + 7) / 8;
    std::string m(bytes, '\0'), d(bytes, '\0');
    for (std::size_t i = 0; i < tms.size(); ++i) {
        if (tms[i] == '1') m[i / 8] = static_cast<char>(m[i / 8] | (1 << (i % 8)));
        if (tdi[i] == '1') d[i / 8] = static_cast<char>(d[i / 8] | (1 << (i % 8)));
    }
    return "shift:" + u32(static_cast<std::uint32_t>(tms.size())) + m + d;
}

class Xvc : public ::testing::Test {
protected:
    void SetUp() override {
        board_ = dir_.file("xvc.board");
        ASSERT_EQ(cli({"board", "new", "--chain", "5110QN", "--jtag", "-o", board_}).status, 0);
    }
    TempDir dir_{"torvex-xvc"};
    std::string board_;
};

TEST_F(Xvc, AShiftBringsTheIdcodeOutInPiecesAsTheClientSendsThem) {
    ServedBoard served(board_, "--xvc");
    ASSERT_GT(served.port(), 0) << served.process().output();
    const int fd = connect_to(served.port());
    ASSERT_GE(fd, 0);
    const std::string info = "getinfo:";
    ASSERT_EQ(::send(fd, info.data(), info.size(), MSG_NOSIGNAL), static_cast<ssize_t>(info.size()));
    EXPECT_EQ(receive(fd, 20, 5000), "xvcServer_v1.0:2048\n");
    // settck: in three pieces, answered with the period the board really runs at (3 port accesses of
    // 1 us a cycle), not the one asked for.
    const std::string tck = "settck:" + u32(100);
    for (const auto& [from, length] : {std::pair<std::size_t, std::size_t>{0, 4}, {4, 5}, {9, 2}}) {
        ::send(fd, tck.data() + from, length, MSG_NOSIGNAL);
        if (from == 0) {
            EXPECT_EQ(receive(fd, 1, 100), "") << "answered before the period was whole";
        }
    }
    EXPECT_EQ(receive(fd, 4, 5000), u32(3000));
    // Test-Logic-Reset, Run-Test/Idle, Select-DR, Capture-DR, then 32 bits in Shift-DR; sent in two pieces.
    const std::string message = shift(
        "11111"
        "0100" +
            std::string(32, '0'),
        std::string(41, '0'));
    ::send(fd, message.data(), 7, MSG_NOSIGNAL);
    ::send(fd, message.data() + 7, message.size() - 7, MSG_NOSIGNAL);
    const std::string tdo = receive(fd, 6, 5000);
    ASSERT_EQ(tdo.size(), 6u);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 6; ++i)
        bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(tdo[i])) << (8 * i);
    EXPECT_EQ((bits >> 9) & 0xFFFFFFFFu, 0x1A7C5111u);  // each bit sampled before its clock
    ::close(fd);
    ASSERT_TRUE(served.process().read_until("board saved to", 5000));
    EXPECT_EQ(served.stop(), 0);
}

TEST_F(Xvc, WhatIsNoMessageClosesTheConnectionOnly) {
    ServedBoard served(board_, "--xvc");
    ASSERT_GT(served.port(), 0);
    // 8192 bits are 2 x 1024 bytes of TMS and TDI, all getinfo's 2048 offer; one more bit is too many.
    for (const std::string& bad : {std::string("hello"), "shift:" + u32(8193)}) {
        const int fd = connect_to(served.port());
        ASSERT_GE(fd, 0);
        ::send(fd, bad.data(), bad.size(), MSG_NOSIGNAL);
        EXPECT_EQ(receive(fd, 1, 5000), "") << bad;
        ::close(fd);
        ASSERT_TRUE(served.process().read_until("the client was refused", 5000, bad[0] == 'h' ? 1 : 2));
    }
    EXPECT_TRUE(served.process().running());
    EXPECT_EQ(served.stop(), 0);
    EXPECT_NE(served.process().output().find("which starts no XVC message"), std::string::npos);
    EXPECT_NE(served.process().output().find("needs 2050 bytes of TMS and TDI, more than the 2048 getinfo offers"),
              std::string::npos);
}

// openFPGALoader's xvc-client, a client nobody here wrote: it finds the server, sets TCK and reads the
// IDCODE the board holds (then stops, as it knows no such part).
TEST_F(Xvc, OpenFpgaLoaderReadsTheIdcodeThroughIt) {
    const std::string loader = find_on_path("openFPGALoader");
    if (loader.empty())
        GTEST_SKIP() << "openFPGALoader is not installed (scripts/setup installs it); skipping its XVC test";
    ServedBoard served(board_, "--xvc");
    ASSERT_GT(served.port(), 0);
    const Finished run = run_process(
        {loader, "-c", "xvc-client", "--ip", "127.0.0.1", "--port", std::to_string(served.port()), "--detect"}, 30000);
    EXPECT_NE(run.output.find("detected xvcServer version v1.0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("IDCODE: 0x1a7c5111"), std::string::npos) << run.output;
    EXPECT_EQ(served.stop(), 0);
}

}  // namespace
}  // namespace torvex::test
