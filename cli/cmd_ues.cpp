// torvex-cli ues: "read FILE" shows the UES of a fuse file, "write FILE TEXT" rewrites the file with a new
// one; hexadecimal digits unless --ascii. The chip's UES ("ues chip") belongs with the device commands.
#include <cstdint>
#include <expected>
#include <ostream>
#include <span>
#include <string>

#include "cli/device_commands.h"
#include "cli/jedec_commands.h"
#include "engine/result_text.h"
#include "jedec/creation_date.h"
#include "jedec/jedec_files.h"

namespace torvex::cli {

namespace {

void print_result(std::ostream& out, EngineResult code) {
    if (const auto text = engine_result_text(code, 0, nullptr, 1)) out << *text;
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The whole UES as hexadecimal digits for a text the person typed: `digits` is the file's UES length in
// digits. A text shorter than the UES is padded with the erased value (F digits, all ones), so that no old
// digit survives behind the new text. A text that is not hexadecimal (ASCII: not printable), is empty or
// is longer than the UES is refused with the reason.
std::expected<std::string, std::string> full_ues_digits(std::string_view text, UesForm form, std::size_t digits) {
    if (text.empty()) return std::unexpected("the UES text is empty");
    std::string hex;
    if (form == UesForm::hex) {
        for (char c : text)
            if (!is_hex_digit(c)) return std::unexpected("'" + std::string(1, c) + "' is not a hexadecimal digit");
        hex.assign(text);
    } else {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32 || byte > 126)
                return std::unexpected("the ASCII text holds a character that is not printable");
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 0xF];
        }
    }
    if (hex.size() > digits) {
        const std::size_t most = form == UesForm::hex ? digits : digits / 2;
        return std::unexpected("the text is longer than the UES (" + std::to_string(most) +
                               (form == UesForm::hex ? " digits" : " characters") + ")");
    }
    hex.append(digits - hex.size(), 'F');
    return hex;
}

int write_ues(CliContext& context, const std::string& file, std::string_view text, UesForm form) {
    std::string reason;
    const UesFileRead before = read_file_ues_path(file, UesForm::hex, &reason);
    if (before.result != result::kOk) {
        if (!reason.empty()) context.err << "torvex-cli: " << reason << "\n";
        print_result(context.err, before.result);
        return kExitFailed;
    }
    const auto digits = full_ues_digits(text, form, before.text.size());
    if (!digits) {
        context.err << "torvex-cli: ues write: " << digits.error() << "; " << file << " is left as it was\n";
        return kExitUsage;
    }
    // The file is read once: a FIFO would give nothing to a second reading.
    std::string written;
    const EngineResult r = write_ues_over(file, before, *digits, UesForm::hex, local_time_now(), &written);
    print_result(r == result::kOk ? context.out : context.err, r);
    if (r != result::kOk) return kExitFailed;
    // What the file holds now, read as the file is read.
    const UesFileRead after =
        read_file_ues(std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()), form);
    context.out << "UES written: " << after.text << "\n";
    return after.result == result::kOk ? kExitOk : kExitFailed;
}

}  // namespace

int run_ues_read(CliContext& context, const CommandArgs& args) {
    std::string reason;
    const UesFileRead read =
        read_file_ues_path(args.operand(0), args.has("--ascii") ? UesForm::ascii : UesForm::hex, &reason);
    if (!read.text.empty()) context.out << read.text << "\n";
    if (read.result != result::kOk) {
        if (!reason.empty()) context.err << "torvex-cli: " << reason << "\n";
        print_result(context.err, read.result);
        return kExitFailed;
    }
    return kExitOk;
}

int run_ues_write(CliContext& context, const CommandArgs& args) {
    return write_ues(context, args.operand(0), args.operand(1), args.has("--ascii") ? UesForm::ascii : UesForm::hex);
}

}  // namespace torvex::cli
