// Loading a text file into the viewer's line table: at most 15000 lines of at most 255 characters.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "readme/line_table.h"

namespace torvex::readme {

inline constexpr std::size_t kMaxLines = 15000;
inline constexpr std::size_t kMaxLineLength = 255;
// "Lines read : " is shown before every line number that is a multiple of this.
inline constexpr std::size_t kProgressInterval = 51;
// Loading stops when the largest free block falls below this.
inline constexpr std::size_t kLowMemoryBytes = 1000;
// Reading stops after this many bytes: 15000 lines of any sensible length come far sooner, and a device
// that never ends (/dev/zero) or never ends a line is not read for ever.
inline constexpr std::size_t kMaxTextBytes = std::size_t{64} << 20;

struct LoadHooks {
    // Before line k = 51, 102, 153, ...; also when the file has ended just before line k.
    std::function<void(std::size_t k)> progress;
    // Memory ran low: show the message and wait for one key. Loading then stops.
    std::function<void()> low_memory;
};

struct LoadedText {
    LineTable lines;
    bool stopped_for_memory = false;
    bool stopped_at_byte_limit = false;  // the text went on past kMaxTextBytes
    // Set when reading failed; lines holds what was read before.
    std::optional<std::string> read_error;
};

// Reads lines as a DOS text file is read: a line ends at a line feed (a carriage return just before it
// is dropped), a Ctrl-Z ends the file, a last line without a line feed still counts. A longer line is
// cut to its first 255 characters and the rest of it skipped. Every other byte, NUL included, is kept.
//
// memory_bytes models the free memory of the machine: each line takes a block of its length plus one;
// when no limit is given, memory never runs low.
LoadedText load_lines(std::istream& in, const LoadHooks& hooks = {},
                      std::optional<std::size_t> memory_bytes = std::nullopt);

}  // namespace torvex::readme
