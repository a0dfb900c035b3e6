// The JEDEC writer: header lines, the per-family L field layout, C, the U field and the transmission sum.
#include "jedec/jedec_writer.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "jedec/creation_date.h"
#include "jedec/fuse_layout.h"
#include "jedec/internal/jedec_chars.h"

namespace torvex {

namespace {

constexpr char kStx = static_cast<char>(jedec_detail::kStx);
constexpr char kEtx = static_cast<char>(jedec_detail::kEtx);

// L fields of a zanKMR part: one piece per column half (the whole row for zanKMR6320X).
std::uint32_t write_kmr_array(JedecLineWriter& out, const DeviceEntry& device, const FuseBuffer& fuses) {
    // The field start stands on a line of its own and write_fuse_digits ends each piece with a
    // line end, so the closing "*" also gets its own line.
    out.line("L00000");
    const std::uint32_t sum =
        write_fuse_digits(out, fuses, 0, device.fuse_count, device.row_bits, kmr_line_length(device));
    out.line("*");
    return sum;
}

// zanWXS: the main array (rows of 11 after five leading ones on the device), the two UES half-rows, then
// the P1 architecture rows, each section starting an L field of its own.
std::uint32_t write_wxs_array(JedecLineWriter& out, const DeviceEntry& device, const FuseBuffer& fuses) {
    // The sections follow one another in fuse order: main array, UES, then p1 rows of p3 fuses.
    // With 1000 main fuses, 64 UES bits and p3 = 10, the rows start at 1064, 1074 and so on.
    const std::uint32_t main_fuses = static_cast<std::uint32_t>(device.row_bits) * device.p2;
    const std::uint32_t half_ues = device.ues_bits / 2u;
    std::uint32_t sum = 0;
    out.line("L00000");
    sum += write_fuse_digits(out, fuses, 0, main_fuses, device.row_bits, device.row_bits);
    out.line("*");
    out.line(number_field("L%04lu", main_fuses));
    // The line length is the full UES, longer than a piece, so the only breaks come from the end
    // of each half.
    sum += write_fuse_digits(out, fuses, main_fuses, device.ues_bits, half_ues, device.ues_bits);
    // Each pass first closes the field before it, the UES field on the first pass. The "*" after
    // the loop therefore closes the last row, or the UES field when p1 is 0.
    for (std::uint32_t k = 0; k < device.p1; ++k) {
        const std::uint32_t first = main_fuses + device.ues_bits + k * device.p3;
        out.line("*");
        out.line(number_field("L%04lu", first));
        sum += write_fuse_digits(out, fuses, first, device.p3, device.p3, device.p3);
    }
    out.line("*");
    return sum;
}

// zanTRV, written from the map save_to_memory filled: the AND array, the architecture row and the UES
// row, each in lines of `rows` digits.
std::uint32_t memory_to_file(JedecLineWriter& out, const DeviceEntry& device, const FuseBuffer& fuses) {
    const std::uint32_t array = static_cast<std::uint32_t>(device.rows) * device.row_bits;
    // The array goes out as one piece, so its breaks come from this line length and not from
    // row_bits.
    const std::uint32_t line = device.rows;
    std::uint32_t sum = 0;
    out.line("N And Array Rows*");
    out.line("L00000");
    sum += write_fuse_digits(out, fuses, 0, array, array, line);
    out.line("*");
    out.line("N Architecture Row*");
    out.line(number_field("L%04lu", array));
    sum += write_fuse_digits(out, fuses, array, device.p3, device.p3, line);
    out.line("*");
    out.line("N UES Row*");
    out.line(number_field("L%04lu", array + device.p3));
    sum += write_fuse_digits(out, fuses, array + device.p3, device.ues_bits, device.ues_bits, line);
    out.line("*");
    return sum;
}

// The U field of a zanKMR part in binary, a line end before every bit i with i mod 60 = 59.
void write_ues_field(JedecLineWriter& out, const DeviceEntry& device, const FuseBuffer& fuses) {
    out.line("N User Electronic Signature in Binary Format*");
    out.put('U');
    const std::uint32_t first = ues_first_fuse(device);
    const std::uint32_t bits = ues_field_bits(device);
    for (std::uint32_t i = 0; i < bits; ++i) {
        if (i % 60 == 59) out.line_end();
        out.put(fuses.get(first + i) ? '1' : '0');
    }
    out.line("*");
}

}  // namespace

// Going through put(char) keeps the sum right and expands a line feed inside the text as well.
void JedecLineWriter::put(std::string_view text) {
    for (const char c : text) put(c);
}

// Callers pass a bare line feed: 23 is 13 for the carriage return plus 10 for the line feed. A
// "\r\n" passed in would put two carriage returns in the file.
void JedecLineWriter::put(char c) {
    if (c == '\n') {
        out_.write("\r\n", 2);
        sum_ += 23;
    } else {
        out_.put(c);
        // Where char is signed, a byte above 0x7F would otherwise lower the sum.
        sum_ += static_cast<unsigned char>(c);
    }
}

// ETX goes through put to be counted, while the digits go straight to the stream and leave sum()
// unchanged. A sum of 0x1A2B3 is written as A2B3. Call it once, after all other output.
void JedecLineWriter::finish() {
    put(kEtx);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(sum_ & 0xFFFFu));
    out_ << digits << "\r\n";
}

std::uint32_t write_fuse_digits(JedecLineWriter& out, const FuseBuffer& fuses, std::uint32_t first, std::uint32_t count,
                                std::uint32_t piece, std::uint32_t line_length) {
    std::uint32_t n = first;
    const std::uint32_t end = first + count;
    while (n < end) {
        // A piece of 0 means the whole run at once. Comparing the remainder avoids adding past the
        // end: 10 fuses in pieces of 4 give 4, 4 and 2. A count of 0 writes nothing, not even a
        // line end.
        const std::uint32_t piece_end = piece == 0 || end - n < piece ? end : n + piece;
        std::uint32_t on_line = 0;
        for (; n < piece_end; ++n) {
            // The break waits until another digit follows, so a piece that exactly fills its last
            // line gets one line end and no blank line.
            if (on_line == line_length) {
                out.line_end();
                on_line = 0;
            }
            out.put(fuses.get(n) ? '1' : '0');
            ++on_line;
        }
        out.line_end();
    }
    return fuse_checksum(fuses, first, count);
}

// The width in a format is only a minimum: with "L%04lu", 44 gives L0044 and 12345 gives L12345.
// Text beyond 31 characters would be cut off.
std::string number_field(const char* format, unsigned long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string design_name_text(std::string_view name) {
    std::string text(name);
    // Bytes from 0x80 up are replaced whether char is signed (they are negative, below 0x20) or
    // unsigned (above 0x7E). Line feeds go too, so a name cannot start a new header line.
    for (char& c : text)
        if (c < 0x20 || c > 0x7E || c == '*') c = '_';
    return text;
}

JedecWriteSums write_jedec_file(std::ostream& out, const JedecFileContent& content) {
    const DeviceEntry& device = content.device;
    JedecLineWriter w(out);
    JedecWriteSums sums;
    w.line(std::string_view(&kStx, 1));
    w.line("DESIGN NAME:   " + design_name_text(content.design_name));
    w.line("DEVICE NAME:   " + std::string(device.model_name));
    w.line("CREATED BY:    Veltrane Semiconductor zanKMR Down(load) Program Version " + std::string(kProgramVersion));
    w.line("CREATION DATE: " + format_creation_date(content.created) + "\n");
    // This ends the design text; the fields begin after it.
    w.line("*");
    if (is_wxs_code(device.device_code))
        w.line(number_field("QP%03lu*", static_cast<unsigned long>(wxs_pin_count(device.device_code))));
    w.line(number_field("QF%lu*", jedec_fuse_count(device)));
    w.line(content.security != 0 ? "G1*" : "G0*");
    w.line("F0*");
    const bool kmr = is_kmr_code(device.device_code);
    // fuse_data counts only for zanKMR parts; the other families get their L and C fields
    // regardless. When both are left out, sums.fuse_checksum stays 0.
    if (content.fuse_data || !kmr) {
        if (is_wxs_code(device.device_code))
            sums.fuse_checksum = write_wxs_array(w, device, content.fuses);
        else if (is_trv_code(device.device_code))
            sums.fuse_checksum = memory_to_file(w, device, content.fuses);
        else
            sums.fuse_checksum = write_kmr_array(w, device, content.fuses);
        // Only the written field is cut to 16 bits: 0x1234F becomes C234F, while the caller gets
        // the full sum.
        w.line(number_field("C%04lX*", sums.fuse_checksum & 0xFFFFu));
    }
    // These UES bits are not added to the fuse checksum, which is already written.
    if (kmr && content.ues_field) write_ues_field(w, device, content.fuses);
    // The sum is read after finish so that it includes ETX. A stream that has failed stays failed,
    // so one test after the last write covers the earlier ones.
    w.finish();
    sums.transmission = w.sum();
    if (!out) sums.result = result::kOutputFileError;
    return sums;
}

}  // namespace torvex
