// Text from the command line, the environment or a peer as it appears inside a message: in single quotes, with
// every byte that is not printable ASCII written as an escape, so a message stays one line and never
// carries terminal control codes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace torvex {

inline std::string quoted_text(std::string_view text) {
    std::string out = "'";
    for (unsigned char c : text) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return out + "'";
}

}  // namespace torvex
