// remote_bitbang characters to cable levels: '0'..'7' write TCK (4), TMS (2) and TDI (1); 'R' reads TDO;
// 'r'..'u' set TRST (2) and SRST (1); 'B'/'b' the LED; 'Q' quits.
#include "sim/serve/remote_bitbang.h"

namespace torvex::sim {

namespace {

struct LptRegisters {
    std::uint16_t data;
    std::uint16_t status;
};
constexpr LptRegisters kLptRegisters[] = {{0x378, 0x379}, {0x278, 0x279}, {0x3BC, 0x3BD}};

// The cable's data register bits and the status bit the chain's last TDO reaches.
constexpr std::uint8_t kTdi = 0x01, kTck = 0x02, kTms = 0x04, kIspen = 0x08;
constexpr std::uint8_t kTdo = 0x40;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

RemoteBitbang::RemoteBitbang(SimulatedBoard& board) : board_(board) {
    const int lpt = board.description().lpt;
    const LptRegisters& registers = kLptRegisters[lpt >= 1 && lpt <= 3 ? lpt - 1 : 0];
    data_port_ = registers.data;
    status_port_ = registers.status;
    set_lines(0);
}

void RemoteBitbang::set_lines(std::uint8_t data) {
    lines_ = data;
    // The cable has no TRST line: a TRST asserted is ISPEN high, which holds every TAP in Test-Logic-Reset
    // and makes it ignore TCK, as a TRST does.
    board_.write(data_port_, static_cast<std::uint8_t>(lines_ | (trst_ ? kIspen : 0)));
}

BitbangFeed RemoteBitbang::feed(std::span<const char> bytes, std::string& replies) {
    BitbangFeed fed;
    for (const char c : bytes) {
        if (c >= '0' && c <= '7') {
            const int v = c - '0';
            ++counts_.writes;
            set_lines(static_cast<std::uint8_t>(((v & 4) ? kTck : 0) | ((v & 2) ? kTms : 0) | ((v & 1) ? kTdi : 0)));
        } else if (c == 'R') {
            ++counts_.reads;
            replies.push_back((board_.read(status_port_) & kTdo) ? '1' : '0');
        } else if (c >= 'r' && c <= 'u') {
            // SRST (bit 0) has no line on the cable: the devices have no system reset to give.
            ++counts_.resets;
            trst_ = ((c - 'r') & 2) != 0;
            set_lines(lines_);
        } else if (c == 'B' || c == 'b') {
            ++counts_.blinks;
        } else if (c == 'Q') {
            fed.stop = BitbangStop::quit;
            return fed;
        } else if (!is_blank(c)) {
            fed.stop = BitbangStop::refused;
            fed.refused_byte = static_cast<unsigned char>(c);
            return fed;
        }
        ++fed.used;
    }
    return fed;
}

}  // namespace torvex::sim
