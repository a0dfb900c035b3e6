// Operations 10 and 11 over bytes: the UES of a JEDEC file, and the file rewritten with a new UES.
#include "jedec/ues_file.h"

#include <ostream>

#include "jedec/creation_date.h"
#include "jedec/fuse_layout.h"
#include "jedec/internal/jedec_chars.h"
#include "jedec/jedec_writer.h"

namespace torvex {

namespace {

// The first row whose fuse count, or fuse count plus UES bits, equals the count.
std::optional<int> ues_file_row(std::uint32_t defined_count) {
    // The table order decides when several rows fit, since the first match wins. A row with 1000
    // fuses and 64 UES bits accepts a count of 1000 or 1064.
    for (int row = 0; row < kDeviceTableRows; ++row) {
        const DeviceEntry& entry = device_row(row);
        if (entry.fuse_count == defined_count || entry.fuse_count + entry.ues_bits == defined_count) return row;
    }
    return std::nullopt;
}

}  // namespace

// Finds the device by fuse count alone and takes the UES text from the fuse map. It also keeps the
// file's leading and design text, which write_file_ues puts in front of the rewritten file.
UesFileRead read_file_ues(std::span<const std::uint8_t> file, UesForm form) {
    UesFileRead out;
    jedec_detail::Cursor cursor(file);
    if (!jedec_detail::skip_to_stx(cursor)) {
        out.result = result::kFileDeviceMismatch;
        return out;
    }
    // The cursor has already passed STX, so STX is one byte back. Neither kept text includes it,
    // nor the "*" that ends the design text.
    const std::size_t stx = cursor.pos() - 1;
    std::size_t design_end = cursor.pos();
    while (design_end < file.size() && file[design_end] != '*' && jedec_detail::is_text(file[design_end])) ++design_end;
    out.leading_text.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(stx));
    out.design_text.assign(file.begin() + static_cast<std::ptrdiff_t>(stx) + 1,
                           file.begin() + static_cast<std::ptrdiff_t>(design_end));

    // This parses the file again from its first byte; the cursor above served only to find the
    // texts.
    JedecRead read = read_jedec_file(file);
    out.result = read.result;
    out.image = std::move(read.image);
    // kNoSecurityField is -2, and write_file_ues turns any nonzero value into G1, so a file
    // without a G field must be set to 0 here.
    if (out.image.security == kNoSecurityField) out.image.security = 0;
    // A failed read goes on if it still delivered a UES, so its text can be shown. The failure
    // stays in out.result unless no row fits, which replaces it.
    if (out.result != result::kOk && !out.image.ues_present) return out;

    const std::optional<int> row = ues_file_row(out.image.defined_count);
    if (!row) {
        out.result = result::kFileDeviceMismatch;
        return out;
    }
    out.device_row = *row;
    const DeviceEntry& device = device_row(*row);
    // Outside zanKMR the UES is taken from the fuse map itself, so it counts as present. A zanKMR
    // file without a U field has its fuses past the array set to ones, the erased state, instead
    // of the 0 of undefined fuses.
    if (!is_kmr_code(device.device_code))
        out.image.ues_present = true;
    else if (!out.image.ues_present)
        out.image.fuses.set_ones_from(device.fuse_count);
    out.image.device_row = *row;
    out.text = ues_text(device, out.image.fuses, form);
    return out;
}

EngineResult write_file_ues(std::ostream& out, UesFileRead& read, std::string_view text, UesForm form,
                            const std::tm& created) {
    // A map whose read failed (a wrong checksum, not a JEDEC file) never gets a fresh C field.
    if (read.result != result::kOk) return read.result;
    if (read.device_row < 0) return result::kFileDeviceMismatch;
    const DeviceEntry& device = device_row(read.device_row);
    FuseBuffer& fuses = read.image.fuses;
    // This changes the caller's map, which keeps the new UES even if the output fails later. It
    // must come before the digits and sums below are made from that map.
    store_ues_text(device, fuses, text, form);

    // The old texts go straight to the stream, ahead of the new STX, so the transmission sum does
    // not count them. The added line end makes STX start a line.
    std::string kept = read.leading_text + read.design_text;
    if (!kept.empty() && kept.back() != '\n') kept += "\r\n";
    out << kept;

    JedecLineWriter w(out);
    w.line(std::string_view("\x02", 1));
    w.line("CREATED BY:    Veltrane Semiconductor UES Editor " + std::string(kProgramVersion));
    w.line("CREATION DATE: " + format_creation_date(created) + "\n");
    w.line("*");
    // A pin count of 0 means the file had no QP field, and none is added.
    if (read.image.pin_count > 0) w.line(number_field("QP%03lu*", static_cast<unsigned long>(read.image.pin_count)));
    w.line(number_field("QF%lu*", jedec_fuse_count(device)));
    w.line(read.image.security != 0 ? "G1*" : "G0*");
    w.line("F0*");
    // All three branches below continue this L field and close it themselves.
    w.line("L00000");

    const std::uint32_t ues_first = ues_first_fuse(device);
    std::uint32_t sum = 0;
    if (is_kmr_code(device.device_code)) {
        const std::uint32_t line = kmr_line_length(device);
        // Piece 0 writes the array as one run, broken only by the line length.
        sum = write_fuse_digits(w, fuses, 0, device.fuse_count, 0, line);
        w.line("*");
        w.line(number_field("C%04lX*", sum & 0xFFFFu));
        w.line("N User Electronic Signature Data*");
        w.put('U');
        // The returned sum is dropped on purpose: C is already written and covers the array alone.
        write_fuse_digits(w, fuses, ues_first, device.ues_bits, 0, line);
        w.line("*");
    } else if (is_trv_code(device.device_code)) {
        const std::uint32_t line = device.rows;
        sum = write_fuse_digits(w, fuses, 0, device.fuse_count, 0, line);
        w.line("*");
        w.line("N User Electronic Signature Data*");
        w.line(number_field("L%05lu", ues_first));
        // Here the UES is an L field, so its sum is added and C has to wait until after it.
        sum += write_fuse_digits(w, fuses, ues_first, device.ues_bits, 0, line);
        w.line("*");
        w.line(number_field("C%04lX*", sum & 0xFFFFu));
    } else {
        const std::uint32_t line = device.row_bits;
        // The UES lies inside the map, between the main array and the architecture rows. With
        // ues_first 60, 10 UES bits and 100 fuses, the last field starts at 70 and holds 30.
        // fuse_count must not be below this start, or the unsigned difference would wrap.
        const std::uint32_t architecture = ues_first + device.ues_bits;
        sum = write_fuse_digits(w, fuses, 0, ues_first, 0, line);
        w.line("*");
        w.line("N User Electronic Signature Data*");
        w.line(number_field("L%05lu", ues_first));
        sum += write_fuse_digits(w, fuses, ues_first, device.ues_bits, 0, line);
        w.line("*");
        w.line("N Architecture Rows*");
        w.line(number_field("L%05lu", architecture));
        sum += write_fuse_digits(w, fuses, architecture, device.fuse_count - architecture, 0, line);
        w.line("*");
        w.line(number_field("C%04lX*", sum & 0xFFFFu));
    }
    // finish adds ETX and the digits, so no field may follow. The stream test after it also covers
    // the kept text, written to the same stream.
    w.finish();
    return out ? result::kOk : result::kOutputFileError;
}

}  // namespace torvex
