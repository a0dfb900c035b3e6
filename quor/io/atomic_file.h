// The one place quor opens files: whole-file reads, and writes that go to a temporary file beside the
// target and are renamed into place only when every byte was written (a failed write leaves no partial file).
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

namespace torvex::quor {

struct IoError {
    std::string what;
};

using StreamWriter = std::function<bool(std::ostream&)>;
using StreamReader = std::function<bool(std::istream&)>;

std::expected<void, IoError> write_file_atomically(const std::filesystem::path& target, const StreamWriter& write);
// Fails when the file cannot be opened or the reader reports a stream failure.
std::expected<void, IoError> read_file(const std::filesystem::path& source, const StreamReader& read);

}  // namespace torvex::quor
