// The remote_bitbang characters on a simulated JTAG chain: writes clock the TAPs, 'R' answers TDO,
// TRST holds Test-Logic-Reset, blanks pass, 'Q' ends, and a byte of no command is refused where it stands.
#include "sim/serve/remote_bitbang.h"

#include <gtest/gtest.h>

#include "boards.h"

namespace torvex::sim::testing {
namespace {

// Test-Logic-Reset, then to Shift-DR: TMS 1 x5, 0, 1, 0, 0, each a low and a high write, then TCK low:
// TDO changes on the falling edge (IEEE 1149.1), so the register's first bit shows after it.
constexpr std::string_view kToShiftDr = "2626262626042604040";

std::string read_idcode(RemoteBitbang& session) {
    std::string replies;
    std::string bits;
    for (int i = 0; i < 32; ++i) bits += "R40";  // read with TCK low, then a clock with TDI 0
    session.feed(bits, replies);
    return replies;
}

TEST(RemoteBitbang, WritesClockTheTapsAndReadsAnswerTdo) {
    auto board = board_of({"5110QN"}, ChainOperation::jtag);
    RemoteBitbang session(*board);
    std::string replies;
    EXPECT_EQ(session.feed(kToShiftDr, replies).stop, SessionStop::more);
    EXPECT_EQ(board->device_state(1), "Shift-DR");
    // 0x1A7C5111, least significant bit first.
    EXPECT_EQ(read_idcode(session), "10001000100010100011111001011000");
    EXPECT_EQ(session.counts().reads, 32u);
}

// A client that samples TDO while TCK is high (each bit: TCK low, TCK high, then 'R') reads the same
// register: TDO changed on the falling edge and holds through the rising one.
TEST(RemoteBitbang, AClientSamplingWithTckHighReadsTheSameIdcode) {
    auto board = board_of({"5110QN"}, ChainOperation::jtag);
    RemoteBitbang session(*board);
    std::string replies;
    session.feed("262626262604260404", replies);  // Shift-DR, TCK high
    std::string bits;
    for (int i = 0; i < 32; ++i) bits += "04R";
    session.feed(bits, replies);
    EXPECT_EQ(replies, "10001000100010100011111001011000");
}

TEST(RemoteBitbang, TrstHoldsTestLogicResetUntilReleased) {
    auto board = board_of({"4210", "5110QN"}, ChainOperation::jtag);
    RemoteBitbang session(*board);
    std::string replies;
    session.feed(kToShiftDr, replies);
    session.feed("t", replies);  // TRST asserted, SRST not
    EXPECT_EQ(board->device_state(1), "Test-Logic-Reset");
    session.feed("0404", replies);  // clocks while held
    EXPECT_EQ(board->device_state(2), "Test-Logic-Reset");
    session.feed("r0404", replies);
    EXPECT_EQ(board->device_state(2), "Run-Test/Idle");
}

struct FeedCase {
    std::string_view bytes;
    SessionStop stop;
    std::size_t used;
    std::string_view replies;
};

const FeedCase kFeedCases[] = {
    {"R \r\nR", SessionStop::more, 5, "11"},  // TDO reads 1 outside a shift; blanks pass
    {"BbR", SessionStop::more, 3, "1"},       // the LED is nobody's business
    {"RQR", SessionStop::quit, 1, "1"},       // nothing after 'Q' is taken
    {"R8R", SessionStop::refused, 1, "1"},    // '8' is no write
    {std::string_view("0\0R", 3), SessionStop::refused, 1, ""},
    {"Rv", SessionStop::refused, 1, "1"},
};

TEST(RemoteBitbang, EveryCharacterOfTheProtocolTableIsTaken) {
    auto board = board_of({"4210"}, ChainOperation::jtag);
    RemoteBitbang session(*board);
    std::string replies;
    const std::string_view all = "01234567rstuBbR0Q";
    const SessionFeed fed = session.feed(all, replies);
    EXPECT_EQ(fed.stop, SessionStop::quit);
    EXPECT_EQ(fed.used, all.size() - 1);
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(session.counts().writes, 9u);
    EXPECT_EQ(session.counts().resets, 4u);
    EXPECT_EQ(session.counts().blinks, 2u);
}

// On an ISP chain the reset line is ispEN: 't' or 'u' assert it and the devices show their identification
// register in idle (zanKMR4210: 0x01, least significant bit first); 'r' or 's' release it and the
// released devices drive SDO high.
TEST(RemoteBitbang, OnAnIspChainTrstIsIspen) {
    for (const auto& [reset, bits] : {std::pair<std::string, std::string>{"u", "10000000"},
                                      {"t", "10000000"},
                                      {"r", "11111111"},
                                      {"s", "11111111"}}) {
        auto board = board_of({"4210"}, ChainOperation::isp);
        RemoteBitbang session(*board);
        std::string replies;
        std::string message = reset + "0";
        for (int i = 0; i < 8; ++i) message += "R40";
        session.feed(message, replies);
        EXPECT_EQ(replies, bits) << reset;
        EXPECT_EQ(board->device_state(1), "idle") << reset;
    }
}

TEST(RemoteBitbang, EveryStretchOfBytesStopsWhereTheProtocolSays) {
    for (const FeedCase& c : kFeedCases) {
        auto board = board_of({"4210"}, ChainOperation::jtag);
        RemoteBitbang session(*board);
        std::string replies;
        const SessionFeed fed = session.feed(c.bytes, replies);
        EXPECT_EQ(fed.stop, c.stop) << c.bytes;
        EXPECT_EQ(fed.used, c.used) << c.bytes;
        EXPECT_EQ(replies, c.replies) << c.bytes;
    }
}

}  // namespace
}  // namespace torvex::sim::testing
