// Messages put together from pieces (the compiler's library has no std::format yet).
#pragma once

#include <sstream>
#include <string>

namespace torvex::production::internal {

template <typename... Pieces>
std::string text_of(const Pieces&... pieces) {
    std::ostringstream out;
    (out << ... << pieces);
    return out.str();
}

}  // namespace torvex::production::internal
