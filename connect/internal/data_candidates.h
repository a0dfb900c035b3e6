// Where the programs' data may be, for a program at `executable`: `in_checkout` in the folder of the program
// and up to three above it (a build tree inside the checkout), then `in_share` under the installation's
// share/torvex/ (the program in bin/).
#pragma once

#include <filesystem>
#include <vector>

namespace torvex::connect {

std::vector<std::filesystem::path> data_candidates(const std::filesystem::path& executable,
                                                   const std::filesystem::path& in_checkout,
                                                   const std::filesystem::path& in_share);

}  // namespace torvex::connect
