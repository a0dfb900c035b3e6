// The one case-insensitive text compare for model names, model numbers and identification texts.
#pragma once

#include <string_view>

namespace torvex {

// True when `a` and `b` hold the same ASCII text, letters in any case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace torvex
