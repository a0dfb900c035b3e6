// The .isp stream file: an 11-byte header (kind, last chip index, erase pulse, program pulse, S, greatest
// step length, Q; numbers big-endian), the body (per step its 16-bit length, then its stored bits, packed
// most significant bit first and padded to a byte), and the 16-bit sum of every byte before it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalog/result.h"
#include "stream/turbo_stream.h"

namespace torvex::stream {

inline constexpr std::uint8_t kIspKind = 0x0F;
inline constexpr std::uint8_t kJtagKind = 0xF0;
// A 60-device chain of the largest device makes a stream of 1.3 MB.
inline constexpr std::size_t kStreamFileLimit = 16u << 20;

struct EncodedStream {
    std::vector<std::uint8_t> bytes;
    std::uint32_t byte_sum = 0;  // of header and body; its low 16 bits are the checksum
};

// The file form of `stream`.
EncodedStream encode_stream(const TurboStream& stream);

struct LoadedStream {
    EngineResult result = result::kOk;
    std::string problem;  // what is wrong with the file, in words, for a nonzero result
    std::optional<TurboStream> stream;
};

// The stream a file's bytes hold. Nothing in the file is trusted: -17 a first byte that is neither kind,
// before anything is allocated; -18 a checksum that differs, a file shorter than its steps say, S below 8,
// Q not 12 x M + 9 at or below S, a last chip index above 59, a greatest step length that is not the
// table's, bytes after the checksum, steps that do not have the layout of a chain of that many chips in
// that mode (stream/internal/layout_fit.h); -20 out of memory.
LoadedStream decode_stream(std::span<const std::uint8_t> file);

// Writes the stream through a temporary file renamed into place. 0, or -8 when it cannot be written
// (the old file, if any, is left as it was); `byte_sum` receives the file's byte sum.
EngineResult save_stream(const TurboStream& stream, const std::string& path, std::uint32_t* byte_sum = nullptr);
// Reads a stream file: -8 when it cannot be read or is larger than any stream, else as decode_stream.
LoadedStream load_stream(const std::string& path);

}  // namespace torvex::stream
