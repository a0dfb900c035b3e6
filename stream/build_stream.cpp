// The stream build: the rows' fuse files, their shares, and the corrections after the last row.
#include "stream/build_stream.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <new>
#include <stdexcept>

#include "jedec/jedec_files.h"
#include "jedec/jedec_reader.h"
#include "stream/internal/row_shares.h"
#include "stream/internal/share_writer.h"

namespace torvex::stream {

namespace {

constexpr std::uint8_t kStx = 0x02;
// The array is 44 rows of 132 bits, and 44 x 132 = 5808. The transposition divides by one factor
// and multiplies by the other, so these constants can only change together.
constexpr std::uint32_t kTrvArrayFuses = 5808;
constexpr std::uint32_t kTrvArchitectureFuses = 20;
constexpr std::uint32_t kTrvRows = 44;
constexpr std::uint32_t kTrvRowBits = 132;

// What one fuse file gave for one device. After a refusal only the result is set; the fuses stay
// empty and both flags false.
struct RowFile {
    EngineResult result = result::kOk;
    FuseBuffer fuses;
    bool ues = false;
    bool security = false;
};

// Only printable characters and white space may stand before STX.
bool text_before_stx(const std::vector<std::uint8_t>& bytes) {
    // The scan ends at the first STX, so the bytes behind it are not looked at here. An empty
    // file, or one that ends without STX, gives false.
    for (std::uint8_t b : bytes) {
        if (b == kStx) return true;
        if (!std::isprint(b) && !std::isspace(b)) return false;
    }
    return false;
}

RowFile read_row_file(const BuildRow& row) {
    RowFile out;
    std::vector<std::uint8_t> bytes;
    // Whatever code the load fails with, the caller sees the one code for a file not found.
    if (load_file_bytes(row.file_name, bytes) != result::kOk) {
        out.result = result::kFileNotFound;
        return out;
    }
    if (!text_before_stx(bytes)) {
        out.result = result::kFileDeviceMismatch;
        return out;
    }
    JedecRead read = read_jedec_file(bytes);
    if (read.result != result::kOk) {
        out.result = read.result;
        return out;
    }
    const DeviceEntry& device = row.device();
    // For a device of 1000 fuses and 64 UES bits, counts of 1000 and 1064 are accepted and 1032 is
    // refused.
    const std::uint32_t count = read.image.defined_count;
    // A map that fits neither the device nor the device with its UES is a file for another device.
    if (count != device.fuse_count && count != device.fuse_count + device.ues_bits) {
        out.result = result::kFileDeviceMismatch;
        return out;
    }
    out.ues = read.image.ues_present;
    out.security = effective_security_flag(read.image, 0) != 0;
    out.fuses = std::move(read.image.fuses);
    return out;
}

// The fuse files, each read once however many rows name it.
class FileCache {
public:
    // A refusal is cached like a success. The reference stays valid while further files are added,
    // because a std::map does not move its elements; the build keeps a pointer into it while a row
    // is written.
    const RowFile& get(const BuildRow& row) {
        // The table row belongs to the key because the fuse count is checked against the device:
        // the same file named for two devices must pass both checks.
        const auto key = std::make_pair(row.file_name, row.table_row);
        auto found = files_.find(key);
        if (found == files_.end()) found = files_.emplace(key, read_row_file(row)).first;
        return found->second;
    }

private:
    std::map<std::pair<std::string, int>, RowFile> files_;
};

// The UES step closed up and the final step dropped: every step's stored bits moved to follow the one
// before, first bit first (bits only ever move toward the start).
void close_gaps(TurboStream& stream, const std::vector<std::uint64_t>& layout_offsets) {
    // The new offsets come from the lengths as they are now, the old ones from before the
    // corrections. Lengths 10, 5, 8 start at 0, 10, 15; once the 5 has become 0, the third step
    // moves from 15 to 10.
    const std::vector<std::uint64_t> offsets = stream.bit_offsets();
    const int last = stream.last_step();
    for (int i = 0; i <= last; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (!stream.stores_bits(i) || offsets[k] == layout_offsets[k]) continue;
        for (std::uint64_t b = 0; b < stream.steps[k]; ++b)
            stream.set_bit(offsets[k] + b, stream.bit(layout_offsets[k] + b));
    }
    // In that example the bits now end at 18, and 18 to 22 still hold copies of moved bits, so
    // they are cleared.
    const std::uint64_t end = offsets[static_cast<std::size_t>(last) + 1];
    for (std::uint64_t p = end; p < layout_offsets.back(); ++p) stream.set_bit(p, false);
}

void correct(TurboStream& stream, const ChainValues& c, bool security_needed,
             const std::vector<std::uint64_t>& layout_offsets) {
    const int last = c.last_step;
    if (!security_needed || !c.program_mode) stream.steps[static_cast<std::size_t>(last)] = 0;
    // The UES group goes when no programmed row carries a UES (R = 0 < T); with no zanKMR row programmed
    // (T = 0) it stays.
    const int u = c.ues_step;
    if (c.kmr_work && u != kNoStep && c.program_mode && stream.steps[static_cast<std::size_t>(u)] == 0 && c.ues_sum > 0)
        for (int step : {u - 1, u + 1, u + 2, u + 3}) stream.steps[static_cast<std::size_t>(step)] = 0;
    close_gaps(stream, layout_offsets);
}

BuildResult fail(EngineResult code, std::string problem = {}, int row = 0) {
    BuildResult out;
    out.result = code;
    out.problem = std::move(problem);
    out.failing_row = row;
    return out;
}

// Offsets are fixed from the layout, the rows write into them, and only then are lengths
// corrected. The stream is handed to the result at the very end, so a failed build returns none.
BuildResult build_from_rows(BuildRows& rows, const BuildOptions& options) {
    BuildResult out;
    StreamLayout layout = lay_out_stream(rows, options.j_flag);
    const ChainValues& c = layout.chain;
    TurboStream stream;
    stream.summary.jtag = c.jtag;
    stream.summary.last_chip_index = static_cast<std::uint8_t>(rows.last_row_index());
    stream.summary.erase_pulse_ms = c.erase_pulse_ms;
    stream.summary.program_pulse_ms = c.program_pulse_ms;
    stream.summary.last_step = static_cast<std::uint16_t>(c.last_step);
    stream.summary.blank_check_end = static_cast<std::uint16_t>(c.blank_check_end);
    // Only the lengths are moved out of the layout; the chain values that c refers to stay in
    // place and are used to the end.
    stream.steps = std::move(layout.steps);
    const std::vector<std::uint64_t> layout_offsets = stream.bit_offsets();
    stream.allocate_bits(layout_offsets.back());
    ShareWriter writer(stream, layout_offsets);

    FileCache files;
    bool security_needed = false;
    // Rows go from last to first, so in each step the last row's bits come first in the stream. If
    // the files of rows 2 and 5 are both bad, row 5 is the one reported.
    for (int index = rows.last_row_index(); index >= 0; --index) {
        BuildRow& row = rows.rows[static_cast<std::size_t>(index)];
        FuseBuffer transposed;
        // A row that does nothing keeps this cursor on an empty map, and its file is not opened,
        // so a missing file does not stop the build.
        FuseCursor cursor{&transposed, 0};
        if (row.operation_code != kNothingCode) {
            const RowFile& file = files.get(row);
            if (file.result != result::kOk) return fail(file.result, row.file_name, index + 1);
            row.ues = file.ues;
            row.security = file.security;
            if (row.security && row.family() == DeviceFamily::kmr) security_needed = true;
            cursor.fuses = &file.fuses;
            if (row.family() == DeviceFamily::trv) {
                // The transposition works on a copy, because the cached map may serve another row
                // with the same file and would otherwise be transposed twice.
                transposed = file.fuses;
                transpose_26m08_fuses(transposed);
                cursor.fuses = &transposed;
            }
            const bool kmr_program = row.family() == DeviceFamily::kmr && row.operation_code == kProgramCode;
            if (kmr_program && !row.ues && c.program_mode && c.ues_step != kNoStep) {
                std::uint16_t& ues_length = writer.length(c.ues_step);
                // A programming row without a UES gives up its part of the step: 160 bits for two
                // rows of 80 become 80, then 0. The min keeps the unsigned length from wrapping
                // below zero. The writer's limits come from the layout offsets, so the shorter
                // length causes no overrun.
                ues_length = static_cast<std::uint16_t>(ues_length - std::min(ues_length, row.row_data_bits));
            }
        }
        write_row_shares(writer, row, index, c, cursor);
    }
    // One test after all rows is enough: the writer drops bits that do not fit and remembers it,
    // so neighbouring steps are not overwritten.
    if (writer.overrun()) return fail(result::kUnknownOperation, "a row's share is longer than its step");
    correct(stream, c, security_needed, layout_offsets);
    // Taken after the corrections, which may have shortened the longest step.
    stream.summary.greatest_step_length = stream.greatest_length();
    out.chain = c;
    out.stream = std::move(stream);
    return out;
}

}  // namespace

void transpose_26m08_fuses(FuseBuffer& fuses) {
    // Sources and targets overlap, so every fuse is read from an untouched copy. Fuse 45 goes to
    // (45 mod 44) x 132 + 45 / 44 = 133.
    const FuseBuffer original = fuses;
    for (std::uint32_t f = 0; f < kTrvArrayFuses; ++f)
        fuses.set((f % kTrvRows) * kTrvRowBits + f / kTrvRows, original.get(f));
    // Flipping the lowest bit of k swaps neighbours: 5808 with 5809, 5810 with 5811.
    for (std::uint32_t k = 0; k < kTrvArchitectureFuses; ++k)
        fuses.set(kTrvArrayFuses + (k ^ 1u), original.get(kTrvArrayFuses + k));
}

// The rows are taken by value, so the UES and security flags filled in during the build do not
// reach the caller's copy.
BuildResult build_stream(BuildRows rows, const BuildOptions& options) {
    if (rows.result != result::kOk) return fail(rows.result, rows.problem);
    try {
        return build_from_rows(rows, options);
    } catch (const std::length_error&) {
        return fail(result::kTooManyFuses, "a step of the stream would be longer than 65535 bits");
    } catch (const std::bad_alloc&) {
        return fail(result::kOutOfMemory);
    }
}

BuildResult build_stream(const std::string& working_file, const BuildOptions& options) {
    return build_stream(scan_build_rows_file(working_file), options);
}

}  // namespace torvex::stream
