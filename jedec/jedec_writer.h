// Writing JEDEC fuse files: the line writer that keeps the transmission sum, fuse-data runs, and the
// complete file a Read & Save writes from a device's fuse map.
//
// Typical use by Read & Save (the device read into `fuses` first, file order, UES at ues_first_fuse):
//     std::ostringstream text;
//     JedecWriteSums sums = write_jedec_file(text, {.device = entry, .fuses = fuses,
//                                                   .design_name = file_name, .created = local_time_now()});
//     // then files::replace_file(file_name, text.str()) (files/replace_file.h) puts it in place.
#pragma once

#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <string>
#include <string_view>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "catalog/result.h"
#include "jedec/fuse_buffer.h"

namespace torvex {

inline constexpr std::string_view kProgramVersion = "V1.3.2";

// Writes text and keeps the transmission sum: every character counts its code, a line feed counts 23
// (it goes to the file as carriage return and line feed, as every line end does).
class JedecLineWriter {
public:
    explicit JedecLineWriter(std::ostream& out) : out_(out) {}

    // write_jedec_line: the text, then a line end.
    void line(std::string_view text) {
        put(text);
        line_end();
    }
    void put(std::string_view text);
    void put(char c);
    void line_end() { put('\n'); }

    // ETX (counted), the low 16 bits of the sum as four hexadecimal digits, a line end (not counted).
    void finish();

    std::uint32_t sum() const { return sum_; }
    std::ostream& stream() { return out_; }

private:
    std::ostream& out_;
    std::uint32_t sum_ = 0;
};

// Writes fuses [first, first + count) as "0" / "1" digits in pieces of `piece` fuses (one device read
// each), breaking a line after `line_length` digits and ending every piece with a line end. Returns their
// fuse checksum (untruncated).
std::uint32_t write_fuse_digits(JedecLineWriter& out, const FuseBuffer& fuses, std::uint32_t first, std::uint32_t count,
                                std::uint32_t piece, std::uint32_t line_length);

// A field holding one number: `format` is a literal with a single unsigned long conversion ("QF%lu*",
// "C%04lX*", "L%05lu"), never text from a file.
std::string number_field(const char* format, unsigned long value);

// The design name as the DESIGN NAME line carries it: printable characters only and no "*" (which would
// end the design text early); anything else becomes "_".
std::string design_name_text(std::string_view name);

struct JedecFileContent {
    const DeviceEntry& device;
    const FuseBuffer& fuses;       // file order; the UES at ues_first_fuse(device)
    std::string_view design_name;  // the output file name as the caller named it
    std::tm created{};             // CREATION DATE
    bool fuse_data = true;         // false for a read-protected zanKMR part: no L fields, no C field
    bool ues_field = true;         // zanKMR parts: write the U field
    int security = 0;              // the G field (a Read & Save writes G0)
};

struct JedecWriteSums {
    EngineResult result = result::kOk;  // -23 when the stream failed
    std::uint32_t transmission = 0;     // the sum after ETX, untruncated
    std::uint32_t fuse_checksum = 0;    // the sum behind the C field, untruncated
};

// The whole file from STX to the transmission checksum after ETX.
JedecWriteSums write_jedec_file(std::ostream& out, const JedecFileContent& content);

}  // namespace torvex
