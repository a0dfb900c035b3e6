// The signature register: its read as hexadecimal text, the ISP-part test built on it, and the UES of a
// chip on the board (operation 12).
#include <cctype>
#include <cstdio>

#include "catalog/device_facts.h"
#include "catalog/text_case.h"
#include "engine/device/array_access.h"
#include "engine/device/device_routines.h"

namespace torvex {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

char hex_digit_char(int value) {
    return value >= 0 && value < 16 ? kHexDigits[static_cast<std::size_t>(value)] : 'X';
}

int hex_value(char c) {
    const int u = std::toupper(static_cast<unsigned char>(c));
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// A hexadecimal character as four binary digits, most significant first; "XXXX" for anything else.
std::string hex_char_bits(char c) {
    const int v = hex_value(c);
    if (v < 0) return "XXXX";
    std::string bits(4, '0');
    for (int b = 0; b < 4; ++b)
        if ((v >> (3 - b)) & 1) bits[static_cast<std::size_t>(b)] = '1';
    return bits;
}

// Collects the bits of a register read into the register-order text: bit i adds 2^(i mod 4) to the
// digit being built, digits are filled from the last one backwards.
class RegisterText {
public:
    explicit RegisterText(int bits) : text_(static_cast<std::size_t>((bits + 3) / 4), '0'), position_(text_.size()) {}
    void add(bool level) {
        if (level) digit_ += 1 << (count_ % 4);
        if (++count_ % 4 == 0) flush();
    }
    std::string finish() {
        if (count_ % 4 != 0) flush();
        return text_;
    }

private:
    void flush() {
        if (position_ > 0) text_[--position_] = hex_digit_char(digit_);
        digit_ = 0;
    }
    std::string text_;
    std::size_t position_;
    int digit_ = 0;
    int count_ = 0;
};

// zanTRV and zanWXS keep the UES in array rows: select the row, verify it, open the data register.
void open_ues_row(ChainDriver& d, std::int32_t address) {
    select_row_for_verify(d, address);
    open_register_read(d, RowRegister::data);
}

void read_into(ChainDriver& d, int bits, Fillers fillers, RegisterText& text) {
    shift_out_bits(d, bits, fillers, [&](int, bool level) { text.add(level); });
    move_to_next_state(d);
}

// The register text in file order: digits reversed, and the bits within each digit.
std::string register_text_to_file_order(std::string_view reg) {
    std::string out;
    for (auto it = reg.rbegin(); it != reg.rend(); ++it) {
        const int v = hex_value(*it);
        if (v < 0) {
            out += 'X';
            continue;
        }
        int r = 0;
        for (int b = 0; b < 4; ++b)
            if ((v >> b) & 1) r |= 1 << (3 - b);
        out += hex_digit_char(r);
    }
    return out;
}

std::string hex_text_to_ascii(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        if (i + 1 >= hex.size()) {
            out += '.';
            break;
        }
        const int hi = hex_value(hex[i]);
        const int lo = hex_value(hex[i + 1]);
        const int byte = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
        out += byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '.';
    }
    return out;
}

}  // namespace

std::string read_display_elect_sig(ChainDriver& d) {
    Trace::Scope scope(d.trace, "read_display_elect_sig");
    const DeviceEntry& device = current_device(d.context);
    const bool user_code_part = is_user_code_part(device);
    const bool user_code = user_code_part && d.context.user_code_mode == 0;
    const int bits = user_code ? kUserCodeBits : device.ues_bits;
    RegisterText text(bits);
    switch (family_of_code(device.device_code)) {
        case DeviceFamily::wxs:
            // The UES lies in the two half-rows at addresses rows - 1 and rows.
            for (std::int32_t address : {device.rows - 1, static_cast<int>(device.rows)}) {
                open_ues_row(d, address);
                read_into(d, bits / 2, Fillers::none, text);
            }
            break;
        case DeviceFamily::trv:
            open_ues_row(d, device.rows);
            read_into(d, bits, Fillers::none, text);
            break;
        case DeviceFamily::kmr: {
            enter_execute(d, user_code ? Instruction::verify_usercode : Instruction::verify_electronic_signature);
            open_register_read(d, RowRegister::data);
            if (device.row_bits > device.ues_bits && !user_code_part) {
                Signals s = d.signals();
                for (int i = device.ues_bits; i < device.row_bits; ++i) clock_pulse(s);
            }
            // The user-code part's register always has its filler cells, in the 40-bit read as in the
            // 32-bit one, so that its bit b is user-code bit b whichever is read.
            read_into(d, bits, fillers_when(user_code_part), text);
            break;
        }
    }
    return text.finish();
}

bool signature_shows_id(std::string_view signature, const DeviceEntry& device) {
    const std::string_view id = device.id_text;
    if (id.size() > signature.size()) return false;
    const std::string_view tail = signature.substr(signature.size() - id.size());
    if (device.id_bits % 4 == 0) return equal_ignoring_case(tail, id);
    // An ID whose bit count is no multiple of four: all digits but the first in full, then the
    // significant low bits of the first digit.
    if (!equal_ignoring_case(tail.substr(1), id.substr(1))) return false;
    const std::size_t r = device.id_bits % 4;
    return hex_char_bits(tail[0]).substr(4 - r) == hex_char_bits(id[0]).substr(4 - r);
}

bool is_isp_device(ChainDriver& d) {
    Trace::Scope scope(d.trace, "is_isp_device");
    const DeviceEntry& device = current_device(d.context);
    if (!is_kmr_code(device.device_code)) return true;
    return !signature_shows_id(read_display_elect_sig(d), device);
}

EngineResult read_chip_ues(ChainDriver& d, std::int16_t position, std::string& text, std::string& model, UesForm form) {
    Trace::Scope scope(d.trace, "read_chip_ues");
    EngineContext& c = d.context;
    c.current_position = position;
    text.clear();
    if (position < 1 || position > c.chain_length) {
        char message[64];
        std::snprintf(message, sizeof message, "Chip Number %2d Is Not In The Chain!", static_cast<int>(position));
        model = message;
        return result::kNotKmrPart;
    }
    if (!is_isp_device(d)) {
        model = "Due To Device Is Not An ISP Parts!";
        return result::kNotIspDevice;
    }
    const DeviceEntry& device = current_device(c);
    const bool user_code_part = is_user_code_part(device);
    if (user_code_part) c.user_code_mode = 0;
    const std::string reg = read_display_elect_sig(d);
    if (user_code_part) c.user_code_mode = 1;
    const std::string hex = register_text_to_file_order(reg);
    model = std::string(device.model_name);
    text = form == UesForm::hex ? hex : hex_text_to_ascii(hex);
    return result::kOk;
}

}  // namespace torvex
