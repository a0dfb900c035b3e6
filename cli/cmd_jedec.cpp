// torvex-cli jedec: "info FILE" shows what the reader finds in a fuse file (fields, both checksums, the
// device it fits, the result); "new" writes a valid file with a pseudo-random fuse map.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <sstream>
#include <string_view>

#include "catalog/device_table.h"
#include "catalog/nearest_names.h"
#include "cli/console_ui.h"
#include "cli/file_plan.h"
#include "cli/jedec_commands.h"
#include "cli/json_output.h"
#include "cli/output_file.h"
#include "engine/result_text.h"
#include "jedec/creation_date.h"
#include "jedec/fuse_layout.h"
#include "jedec/jedec_files.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "jedec/ues_text.h"
#include "text/quoted_text.h"

namespace torvex::cli {

namespace {

// "-9 File ... is not a valid file ...": the code, then its text.
std::string result_line(EngineResult code) {
    // A code without a text is shown as its bare number, with no trailing blank.
    const std::string text = result_text(code);
    return text.empty() ? std::to_string(code) : std::to_string(code) + " " + text;
}

std::string row_text(const JedecRead& read) {
    // The row is a valid index only after a good read, and a negative row means that no device
    // fits. Both tests must come before device_row is called with it.
    if (read.result != result::kOk || read.image.device_row < 0) return "none";
    return std::to_string(read.image.device_row) + " " + std::string(device_row(read.image.device_row).model_name);
}

// What the reader finds in one fuse file, read for both chain kinds: shown as lines or as the document.
struct JedecInfo {
    // Both reads come from the same bytes. The fields, the checksums and the overall result are
    // taken from isp; jtag contributes only its device row.
    std::string file;
    JedecRead isp;
    JedecRead jtag;
};

void show_info_text(std::ostream& out, const JedecInfo& info) {
    const JedecImage& im = info.isp.image;
    // Each caller decides presence in its own way: a zero count means no QF or QP, the security
    // field has the marker kNoSecurityField because G0 is a real value, and the default state is
    // an optional.
    auto optional_number = [](bool present, long value) {
        return present ? std::to_string(value) : std::string("absent");
    };

    out << "file: " << info.file << "\n";
    out << "QF: " << optional_number(im.fuse_count != 0, im.fuse_count) << "\n";
    out << "QP: " << optional_number(im.pin_count != 0, im.pin_count) << "\n";
    out << "G: " << optional_number(im.security != kNoSecurityField, im.security) << "\n";
    // The value is evaluated even when the field is absent, hence value_or and not a plain
    // dereference.
    out << "F: " << optional_number(im.default_state.has_value(), im.default_state.value_or(0)) << "\n";
    // %04X sets a minimum width and not a limit: a stated 0x12AB prints as 12AB, while 0x12345
    // prints all five digits. The wider value is thus visible when it differs from the computed
    // sum.
    if (im.stated_fuse_checksum) {
        char c[16];
        std::snprintf(c, sizeof c, "%04X", static_cast<unsigned>(*im.stated_fuse_checksum));
        out << "C: " << c << "\n";
    } else {
        out << "C: absent\n";
    }
    out << "fuse checksum computed: " << hex4(im.computed_fuse_checksum) << " over " << im.checksum_span << " fuses";
    // Without a C field the stated sum counts as 0, so only a computed sum of 0 is called a match.
    // The JSON document follows the same rule through value_or(0).
    if (im.stated_fuse_checksum)
        out << (*im.stated_fuse_checksum == im.computed_fuse_checksum ? ", matches C" : ", differs from C");
    else
        out << ", no C field (taken as 0" << (im.computed_fuse_checksum == 0 ? ", matches)" : ", differs)");
    out << "\n";
    // There are three cases: no ETX, so no transmission sum is reported; ETX with a stated sum,
    // which is compared; and ETX without one, where only the computed sum is shown.
    if (!im.etx_seen) {
        out << "transmission checksum: no ETX\n";
    } else if (im.stated_transmission_checksum) {
        const std::uint16_t stated = *im.stated_transmission_checksum;
        out << "transmission checksum: " << hex4(stated) << ", computed " << hex4(im.computed_transmission_checksum)
            << (stated == im.computed_transmission_checksum ? ", matches" : ", differs");
        // The CR LF sum is worth showing only when the plain sum fails and the line ends change
        // the result. With 1234 stated, 1200 computed and 1234 for CR LF, the line says "differs"
        // and then adds that the CR LF sum matches.
        if (stated != im.computed_transmission_checksum &&
            im.computed_transmission_checksum_crlf != im.computed_transmission_checksum)
            out << " (" << hex4(im.computed_transmission_checksum_crlf) << " with CR LF line ends"
                << (stated == im.computed_transmission_checksum_crlf ? ", which matches" : "") << ")";
        // A stated 0 that equals the computed sum is an ordinary match, so the remark is kept for
        // a nonzero computed sum.
        if (stated == 0 && im.computed_transmission_checksum != 0) out << " (0000 is written when no sum was kept)";
        out << "\n";
    } else {
        out << "transmission checksum: absent, computed " << hex4(im.computed_transmission_checksum) << "\n";
    }
    out << "UES: " << (im.ues_present ? "present" : "absent") << "\n";
    out << "device row in an ISP chain: " << row_text(info.isp) << "\n";
    out << "device row in a JTAG chain: " << row_text(info.jtag) << "\n";
    out << "result: " << result_line(info.isp.result) << "\n";
}

nlohmann::json device_json(const JedecRead& read) {
    // JSON null stands for the same two cases that row_text shows as "none": a failed read and a
    // file that fits no device.
    if (read.result != result::kOk || read.image.device_row < 0) return nullptr;
    return {{"row", read.image.device_row}, {"model", std::string(device_row(read.image.device_row).model_name)}};
}

nlohmann::json info_document(const JedecInfo& info) {
    const JedecImage& im = info.isp.image;
    auto number_or_null = [](bool present, long value) { return present ? nlohmann::json(value) : nlohmann::json(); };
    const auto hex_or_null = [](const auto& value) { return value ? nlohmann::json(hex4(*value)) : nlohmann::json(); };
    // The mask only brings the value to the width of the computed sum. The "matches" entry below
    // also requires the unmasked value to fit 16 bits: a stated 0x11234 against a computed 0x1234
    // agrees after masking but is still reported as false, as in the text form.
    const std::uint16_t stated_fuse = im.stated_fuse_checksum.value_or(0) & 0xFFFFu;
    // Null here means that no ETX was seen. With ETX but no stated sum the entry is an object
    // whose "stated" and "matches" are null. A match with either line-end form makes "matches"
    // true, whereas the text form says "differs" and then names the CR LF match.
    nlohmann::json transmission = nullptr;
    if (im.etx_seen) {
        const auto& stated = im.stated_transmission_checksum;
        transmission = {{"stated", hex_or_null(stated)},
                        {"computed", hex4(im.computed_transmission_checksum)},
                        {"computed_crlf", hex4(im.computed_transmission_checksum_crlf)},
                        {"matches", stated ? nlohmann::json(*stated == im.computed_transmission_checksum ||
                                                            *stated == im.computed_transmission_checksum_crlf)
                                           : nlohmann::json()}};
    }
    return {{"ok", info.isp.result == result::kOk},
            {"file", info.file},
            {"QF", number_or_null(im.fuse_count != 0, im.fuse_count)},
            {"QP", number_or_null(im.pin_count != 0, im.pin_count)},
            {"G", number_or_null(im.security != kNoSecurityField, im.security)},
            {"F", number_or_null(im.default_state.has_value(), im.default_state.value_or(0))},
            {"fuse_checksum",
             {{"stated", hex_or_null(im.stated_fuse_checksum)},
              {"computed", hex4(im.computed_fuse_checksum)},
              {"span", im.checksum_span},
              {"matches", stated_fuse == im.computed_fuse_checksum && im.stated_fuse_checksum.value_or(0) <= 0xFFFFu}}},
            {"transmission_checksum", transmission},
            {"ues", im.ues_present},
            {"isp_device", device_json(info.isp)},
            {"jtag_device", device_json(info.jtag)},
            {"code", info.isp.result},
            {"result", result_text(info.isp.result)}};
}

int jedec_info_of(CliContext& context, const std::string& file) {
    const OutputMode mode(context);
    std::vector<std::uint8_t> bytes;
    // Whatever kept the file from loading, the reported code is kFileNotFound; the particular
    // reason goes to the error stream. The document or result line is still written, so a caller
    // reading the output gets an answer on failure too.
    if (std::string reason; load_file_bytes(file, bytes, &reason) != result::kOk) {
        context.err << "torvex-cli: " << reason << "\n";
        if (mode.json())
            write_json(mode, {{"ok", false},
                              {"file", file},
                              {"code", result::kFileNotFound},
                              {"result", result_text(result::kFileNotFound)}});
        else
            mode.results() << "result: " << result_line(result::kFileNotFound) << "\n";
        return kExitFailed;
    }
    // The file is loaded once and parsed twice, so both device rows are sure to describe the same
    // contents.
    const JedecInfo info{file, get_jedec_file(bytes, ChainKind::isp), get_jedec_file(bytes, ChainKind::jtag)};
    if (mode.json())
        write_json(mode, info_document(info));
    else
        show_info_text(mode.results(), info);
    // The exit status follows the ISP read alone; a file without a JTAG device row can still
    // succeed.
    return info.isp.result == result::kOk ? kExitOk : kExitFailed;
}

std::tm creation_time() {
    // A fixed date for reproducible files, as build tools do.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        // The whole variable must be a number: the first test rejects text with no digits, the
        // second rejects trailing characters. "0" gives 1 January 1970, while "12x" falls through
        // to the clock.
        if (end != epoch && *end == '\0') {
            const std::time_t t = static_cast<std::time_t>(seconds);
            std::tm utc{};
            // UTC and not local time, so that one value gives the same date in every time zone.
            gmtime_r(&t, &utc);
            return utc;
        }
    }
    return local_time_now();
}

}  // namespace

int run_jedec_info(CliContext& context, const CommandArgs& args) {
    return jedec_info_of(context, args.operand(0));
}

int run_jedec_new(CliContext& context, const CommandArgs& args) {
    // Both options are dereferenced without a test, so this relies on the parser having made them
    // mandatory.
    const std::string model = *args.value("--device"), output_name = *args.value("-o");
    const std::optional<std::string> output = output_name, ues = args.value("--ues");
    // The default seed is fixed and not taken from the clock, so runs without --seed ask for the
    // same map for a given device.
    const std::uint64_t seed = args.has("--seed") ? static_cast<std::uint64_t>(*args.number("--seed")) : 1;
    const bool security = args.has("--security");
    const std::optional<int> row = find_row_by_model(model);  // the parser has checked the model
    const DeviceEntry& device = device_row(*row);
    if (ues) {
        // One hexadecimal digit holds four bits, so a 64-bit field has room for 16 digits.
        const std::size_t room = ues_field_bits(device) / 4;
        // An empty string also passes this test, which is why emptiness is checked separately
        // below.
        const bool hex = ues->find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex || ues->empty() || ues->size() > room)
            return refuse_usage(context, args,
                                "--ues wants 1 to " + std::to_string(room) + " hexadecimal digits for " +
                                    std::string(device.model_name));
    }
    // Every usage error has been said by now: only then is the person asked about replacing a file.
    if (const auto stop = check_file_plan(context, FilePlan().output("the output", *output, "Save As  .JED  File")))
        return *stop;
    // The order matters: the random map fills the fuses first, the UES then overwrites its own
    // part, and the writer comes last so that its checksums cover both.
    FuseBuffer fuses = random_fuse_map(device, seed);
    if (ues) store_ues_text(device, fuses, *ues, UesForm::hex);
    // The file is composed in memory first, so a failure in the writer returns before the output
    // file is touched.
    std::ostringstream text;
    const JedecWriteSums sums = write_jedec_file(text, {.device = device,
                                                        .fuses = fuses,
                                                        .design_name = *output,
                                                        .created = creation_time(),
                                                        .ues_field = ues.has_value(),
                                                        .security = security ? 1 : 0});
    if (sums.result != result::kOk) {
        context.err << "torvex-cli: " << result_line(sums.result) << "\n";
        return kExitFailed;
    }
    // The stream converts to bool only explicitly, hence the double negation; a failed write thus
    // reaches write_output as false.
    if (const auto written = write_output(context, *output, [&](std::ostream& o) { return !!(o << text.str()); });
        !written) {
        context.err << "torvex-cli: " << written.error() << "\n";
        return kExitFailed;
    }
    // The sums shown are those the writer returned for this text; the file is not read back.
    report_stream(context, *output) << "wrote " << *output << ": " << device.model_name << ", QF "
                                    << jedec_fuse_count(device) << ", fuse checksum " << hex4(sums.fuse_checksum)
                                    << ", transmission checksum " << hex4(sums.transmission)
                                    << (security ? ", security fuse requested" : "")
                                    << (ues ? ", UES " + *ues : std::string()) << "\n";
    return kExitOk;
}

}  // namespace torvex::cli
