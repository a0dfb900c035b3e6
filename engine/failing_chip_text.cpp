// Listing the chips a stream failed to verify.
#include "engine/internal/failing_chip_text.h"

namespace torvex {

// Asks for results in index order. A last_chip_index of -1 gives an empty text; failures at
// indexes 0 and 2 give "Chip(s) #1,3".
std::optional<std::string> failing_chip_text(int last_chip_index, const std::function<EngineResult(int)>& chip_result) {
    std::string text;
    int listed = 0;
    for (int index = 0; index <= last_chip_index; ++index) {
        const EngineResult r = chip_result(index);
        if (r == result::kInterrupted) return std::nullopt;
        if (r != result::kVerifyFailed) continue;
        // Tested before appending, so " and more" needs one failure beyond the limit; exactly
        // kFailingChipsListed failures end without it.
        if (listed == kFailingChipsListed) {
            text += " and more";
            break;
        }
        text += listed == 0 ? "Chip(s) #" : ",";
        text += std::to_string(index + 1);
        ++listed;
    }
    return text;
}

}  // namespace torvex
