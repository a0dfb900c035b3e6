// remote_bitbang characters to cable levels: '0'..'7' write TCK (4), TMS (2) and TDI (1); 'R' reads TDO;
// 'r'..'u' set TRST (2) and SRST (1); 'B'/'b' the LED; 'Q' quits.
#include "sim/serve/remote_bitbang.h"

#include "sim/serve/internal/board_lines.h"

namespace torvex::sim {

RemoteBitbang::RemoteBitbang(SimulatedBoard& board) : lines_(std::make_unique<BoardLines>(board)) {}
RemoteBitbang::~RemoteBitbang() = default;

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string byte_text(unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "0x";
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
    if (byte >= 0x21 && byte < 0x7F) text += std::string(" '") + static_cast<char>(byte) + "'";
    return text;
}

SessionFeed RemoteBitbang::feed(std::span<const char> bytes, std::string& replies) {
    SessionFeed fed;
    for (const char c : bytes) {
        if (c >= '0' && c <= '7') {
            const int v = c - '0';
            ++counts_.writes;
            lines_->set((v & 4) != 0, (v & 2) != 0, (v & 1) != 0);
        } else if (c == 'R') {
            ++counts_.reads;
            replies.push_back(lines_->tdo() ? '1' : '0');
        } else if (c >= 'r' && c <= 'u') {
            // SRST (bit 0) has no line on the cable: the devices have no system reset to give.
            ++counts_.resets;
            lines_->set_trst(((c - 'r') & 2) != 0);
        } else if (c == 'B' || c == 'b') {
            ++counts_.blinks;
        } else if (c == 'Q') {
            fed.stop = SessionStop::quit;
            return fed;
        } else if (!is_blank(c)) {
            fed.stop = SessionStop::refused;
            fed.refusal = byte_text(static_cast<unsigned char>(c)) + ", which is no remote_bitbang command";
            return fed;
        }
        ++fed.used;
    }
    return fed;
}

std::string RemoteBitbang::summary() const {
    return std::to_string(counts_.writes) + " writes, " + std::to_string(counts_.reads) + " reads, " +
           std::to_string(counts_.resets) + " resets";
}

}  // namespace torvex::sim
