// The answers to 'R'.
#include "port/internal/rbb_protocol.h"

#include "text/quoted_text.h"

namespace torvex::rbb {

// Turns '0' into 0 and '1' into 1, up to the shorter span's length; "10" gives 1, 0. Another
// character ends it with an error, the levels before it already written.
std::expected<void, std::string> decode_answers(std::span<const char> answers, std::span<std::uint8_t> levels) {
    for (std::size_t i = 0; i < answers.size() && i < levels.size(); ++i) {
        const char c = answers[i];
        if (c != '0' && c != '1')
            return std::unexpected("answered a read with " + quoted_text(std::string_view(&answers[i], 1)) +
                                   ", not '0' or '1'");
        levels[i] = c == '1' ? 1 : 0;
    }
    return {};
}

}  // namespace torvex::rbb
