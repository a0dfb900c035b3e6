// Reading a named file whole, for the readers that take bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace torvex::files {

// The file's bytes; the error text names the file and the reason (a directory is refused).
std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path);

}  // namespace torvex::files
