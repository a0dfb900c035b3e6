// Whether a stream's step table has the layout its header implies: the steps whose lengths follow from
// the number of chips, the kind of chain and the mode (program when the erase pulse is above 0) have
// them, and the groups end where the last step says.
#pragma once

#include <optional>
#include <string>

#include "stream/turbo_stream.h"

namespace torvex::stream {

// nullopt when the layout fits; else the first misfit in words.
std::optional<std::string> layout_misfit(const TurboStream& stream);

}  // namespace torvex::stream
