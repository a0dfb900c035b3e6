/*
 * Gives the caller sole ownership of a rewriter behind TesterFormat.
 */
#pragma once

#include <memory>

#include "ate/internal/tester_format.h"

namespace torvex::ate {

std::unique_ptr<TesterFormat> make_teradyne_l200_format();

}  // namespace torvex::ate
