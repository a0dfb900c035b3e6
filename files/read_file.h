// Reading a named file whole, for the readers that take bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace torvex::files {

// The file's bytes; the error text names the file and the reason (a directory is refused).
std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path);

// Reads the contents from the given stream; false when they are not what it reads (its own reason is the
// caller's to keep).
using ContentsReader = std::function<bool(std::istream&)>;
// The file's bytes, read whole, handed to `read` as a stream.
std::expected<void, std::string> read_file(const std::filesystem::path& path, const ContentsReader& read);

}  // namespace torvex::files
