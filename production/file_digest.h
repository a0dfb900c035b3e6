// SHA-256 of a file's contents, as lower-case hexadecimal: how a record names exactly which file a board
// got.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace torvex::production {

std::string sha256_hex(std::span<const std::uint8_t> bytes);

// A regular file read whole (at most 256 MiB); the error says why it cannot be read. A FIFO or a device is
// never read for its digest: its contents are the command's to read (or write) once.
std::expected<std::string, std::string> file_sha256(const std::string& path);

}  // namespace torvex::production
