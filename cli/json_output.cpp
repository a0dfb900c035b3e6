// Result texts and checksums as the documents and tables give them.
#include "cli/json_output.h"

#include <cstdio>

#include "engine/result_text.h"

namespace torvex::cli {

std::string result_text(EngineResult code, std::int16_t row, const ConfigRowLookup* rows) {
    const std::string text = engine_result_text(code, row, rows, 1).value_or("");
    const auto first = text.find_first_not_of("\r\n\t ");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of("\r\n\t ");
    std::string line = text.substr(first, last - first + 1);
    // A text of two lines ("...\r\n\tThe board...") reads as one.
    std::string joined;
    bool gap = false;
    for (const char c : line) {
        if (c == '\r' || c == '\n' || c == '\t') {
            gap = true;
            continue;
        }
        if (gap && !joined.empty() && joined.back() != ' ') joined += ' ';
        gap = false;
        joined += c;
    }
    return joined;
}

std::string hex4(std::uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFFu));
    return text;
}

}  // namespace torvex::cli
