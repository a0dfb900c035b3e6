// Board files: the plain-text form of a board description (docs/board-format.md), read from a stream and
// written to a stream. Opening files is left to the caller; a "jedec FILE" line asks `load_jedec` for the
// file's bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board_description.h"
#include "sim/simulated_board.h"

namespace torvex::sim {

// The most of a board file that is read: a hundred of the largest devices, every fuse in `fuses` lines,
// stay well below it.
inline constexpr std::size_t kBoardFileBytes = std::size_t{16} << 20;

// The bytes of the JEDEC file a board file names (as written in the line), or why they cannot be had.
using JedecLoader = std::function<std::expected<std::vector<std::uint8_t>, std::string>(const std::string& name)>;

std::expected<BoardDescription, BoardFileError> read_board_description(std::istream& in, std::string_view file_name,
                                                                       const JedecLoader& load_jedec);

// The JEDEC files the board file at `path` names (as found from its folder), in the order of their
// devices; empty when it cannot be read. Each is read too (a board's reading reads them all).
std::vector<std::filesystem::path> board_fuse_files(const std::filesystem::path& path);

// Writes every setting and each device's state; reading the text back gives the same description.
void write_board_description(std::ostream& out, const BoardDescription& board);

}  // namespace torvex::sim
