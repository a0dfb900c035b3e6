// The two binary files: "QUOR.CFG" (port, printer, zoom) and the .LA data file (samples, records,
// trigger and clock settings). Readers take streams, writers write to streams; values are validated
// on the way in so that nothing read from a file reaches a port, a divisor or a table index unchecked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <span>

#include "quor/model/analyser_data.h"

namespace torvex::quor {

inline constexpr std::size_t kConfigFileSize = 6;
inline constexpr std::size_t kDataFileSize = 131557;

// Offsets of the .LA pieces.
inline constexpr std::size_t kDontCareOffset = 131072;
inline constexpr std::size_t kTriggerLevelOffset = 131104;
inline constexpr std::size_t kLabelOffset = 131136;
inline constexpr std::size_t kLabelRecordSize = 10;
inline constexpr std::size_t kUsedOffset = 131456;
inline constexpr std::size_t kTypeOffset = 131488;
inline constexpr std::size_t kSettingsOffset = 131552;

// Reads QUOR.CFG into the port, printer and zoom settings. Missing, short or invalid words leave the
// setting as it was.
void read_config(std::istream& in, AnalyserSettings& settings);
bool write_config(std::ostream& out, const AnalyserSettings& settings);

// Loads what the bytes hold; a short file fills what it has. Returns the number of bytes used.
std::size_t decode_data_file(std::span<const std::uint8_t> bytes, AnalyserState& state);
// Reads a .LA stream; false when the stream failed (not when it was short).
bool read_data_file(std::istream& in, AnalyserState& state);
bool write_data_file(std::ostream& out, const AnalyserState& state);

}  // namespace torvex::quor
