// What a tester's rewriter makes of generator lines alone (no header, opener or closer): the tester's
// statements for a piece of a zanPATTERN file, e.g. to show or check one sequence.
#pragma once

#include <span>
#include <string>

#include "ate/generator.h"

namespace torvex::ate {

// Starts from the state of a fresh run (previous vector "1000X", nothing pending).
std::string rewrite_lines(const VectorOptions& options, std::span<const std::string> lines);

}  // namespace torvex::ate
