// Reading JEDEC fuse files: the field grammar, the fuse checksum, the device a file was made for and
// whether it fits the device at hand. Pure functions over bytes; nothing here opens a file.
//
// Typical use by a device operation (program, verify, check file):
//     JedecRead read = read_and_check_jedec_file(bytes, device_row(target_row), ChainKind::isp);
//     if (read.result != result::kOk) return read.result;        // never use read.image after a failure
//     context.file_security = effective_security_flag(read.image, context.file_security);
//     ... program from read.image.fuses, read.image.ues_present, read.image.pin_count ...
// The simulated board loads "jedec FILE" lines with get_jedec_file(bytes, chain) and takes image.fuses.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>

#include "catalog/device_table.h"
#include "catalog/result.h"
#include "jedec/fuse_buffer.h"

namespace torvex {

// How the chain is driven; it decides which of two table rows with the same fuse count a file names.
enum class ChainKind { isp, jtag };

inline constexpr std::int16_t kNoSecurityField = -2;  // no G field was read
inline constexpr int kNoDeviceRow = -2;               // no table row identified

// Everything one read found out about a file.
struct JedecImage {
    FuseBuffer fuses;                          // the map; fuses no field gave are 0
    FuseBuffer defined;                        // bit set where the file gave the fuse a value (same layout)
    std::uint32_t defined_count = 0;           // distinct fuses the L fields defined; QF after an F or a good U field
    std::uint32_t fuse_count = 0;              // QF, 0 when absent
    std::int16_t pin_count = 0;                // QP, 0 when absent
    std::int16_t security = kNoSecurityField;  // G value
    std::optional<int> default_state;          // F value, when an F field came
    bool fuse_data_read = false;               // an L field with a fuse digit, or an F fill, was stored
    bool ues_present = false;                  // a good U field, or a zanTRV map that counts its UES fuses
    int device_row = kNoDeviceRow;             // table row the file was made for (set by get_jedec_file)

    // Fuse checksum: C as written (a value of 65536 or more is kept to show it), and the sum computed
    // over the first checksum_span fuses (QF, or up to the highest fuse defined when QF is absent).
    std::optional<std::uint32_t> stated_fuse_checksum;
    std::uint16_t computed_fuse_checksum = 0;
    std::uint32_t checksum_span = 0;

    // Transmission checksum: the four hexadecimal digits after ETX, and the sum of every byte from STX to
    // ETX inclusive as the file holds them; the second sum counts a line feed without a carriage return
    // before it as both (what a writer on a CR LF system saw).
    bool etx_seen = false;
    std::optional<std::uint16_t> stated_transmission_checksum;
    std::uint16_t computed_transmission_checksum = 0;
    std::uint16_t computed_transmission_checksum_crlf = 0;
};

struct JedecRead {
    EngineResult result = result::kOk;
    JedecImage image;
};

// The field grammar alone: the text before STX, every field up to ETX, the fuse checksum. Results: 0;
// -9 C field wrong, or a U field misplaced (before any L field) or malformed; -10 fuse data or a QF beyond
// the buffer; -17 no STX, no ETX, no L or F field, a start fuse beyond the buffer, a stray character.
JedecRead read_jedec_file(std::span<const std::uint8_t> file);

// The table row a map of `defined_count` fuses was made for: the first row with that fuse count, the last
// such row in a JTAG chain; the zanTRV row also matches its fuse count plus its UES bits (and then sets
// *ues_in_map when given). nullopt when no row fits.
std::optional<int> identify_device_row(std::uint32_t defined_count, ChainKind chain, bool* ues_in_map = nullptr);

// Reading a fuse file from its first byte, every read starting from a fresh image: the text up to STX
// and the fields (both read_jedec_file), then the device identification: image.device_row. -9 when no
// row fits.
JedecRead get_jedec_file(std::span<const std::uint8_t> file, ChainKind chain);
JedecRead get_jedec_file(std::istream& in, ChainKind chain);

// Whether a file identified as image.device_row may be used for `target`: same code; a zanWXS target
// whose pin count matches (20 / 24 / 28 for codes 112 / 113 / 114); the same fuse count; the zanTRV part
// with its UES fuses counted. 0 or -9.
EngineResult check_device_fit(const JedecImage& image, const DeviceEntry& target);

// get_jedec_file followed by check_device_fit.
JedecRead read_and_check_jedec_file(std::span<const std::uint8_t> file, const DeviceEntry& target, ChainKind chain);

// The file security flag after a read: the G value when fuse data were read (no G field then means 0),
// else the flag as it stood before the read.
std::int16_t effective_security_flag(const JedecImage& image, std::int16_t before);

}  // namespace torvex
