// The JEDEC field grammar, the fuse checksum check, device identification and the device-fit rules.
#include "jedec/jedec_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <istream>
#include <iterator>
#include <limits>
#include <vector>

#include "catalog/device_facts.h"
#include "jedec/internal/bit_tables.h"
#include "jedec/internal/digit_runs.h"
#include "jedec/internal/fuse_sink.h"
#include "jedec/internal/jedec_chars.h"
#include "jedec/internal/transmission_sums.h"

namespace torvex {

namespace {

using namespace jedec_detail;

// Numbers are kept well inside 64 bits however many digits a file gives; anything this large is out
// of every range the fields allow.
constexpr std::int64_t kNumberCeiling = std::int64_t{1} << 40;
constexpr std::int64_t kFuseChecksumLimit = 65536;  // the first value a 16-bit C field cannot hold

// A decimal number as "%ld" reads it: white space, an optional sign, digits. nullopt without digits.
std::optional<std::int64_t> read_decimal(Cursor& in) {
    in.skip_space();
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') negative = in.next() == '-';
    const std::uint8_t* const first = in.here();
    const std::uint8_t* const end = first + in.remaining();
    const std::uint8_t* p = first;
    const auto digit = [&p, end] { return p != end && static_cast<unsigned>(*p - '0') <= 9; };
    if (!digit()) return std::nullopt;
    // Fifteen digits cannot overflow; past them every step is held at the ceiling.
    std::int64_t value = 0;
    for (; digit() && p - first < 15; ++p) value = value * 10 + (*p - '0');
    value = std::min(value, kNumberCeiling);
    for (; digit(); ++p) value = std::min(value * 10 + (*p - '0'), kNumberCeiling);
    in.advance(static_cast<std::size_t>(p - first));
    return negative ? -value : value;
}

// A hexadecimal number as "%lx" reads it: white space, an optional sign, an optional 0x, digits. A
// negative value wraps in that conversion, so it is reported as the ceiling (never a valid checksum).
std::optional<std::int64_t> read_hex(Cursor& in) {
    in.skip_space();
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') negative = in.next() == '-';
    if (in.peek() == '0' && to_upper(in.peek_at(1)) == 'X' && hex_value(in.peek_at(2)) >= 0) in.advance(2);
    if (hex_value(in.peek()) < 0) return std::nullopt;
    std::int64_t value = 0;
    while (hex_value(in.peek()) >= 0) value = std::min(value * 16 + hex_value(in.next()), kNumberCeiling);
    return negative && value != 0 ? kNumberCeiling : value;
}

std::int16_t clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

enum class Skip { star, etx, bad };

// Reads up to and including "*". A non-text byte stops it: ETX ends the transmission, anything else
// makes the file unreadable.
Skip skip_field(Cursor& in) {
    skip_text(in, '*');  // the design text and notes are long, the other fields short
    for (;;) {
        const int c = in.next();
        if (c == '*') return Skip::star;
        if (!is_text(c)) return c == kEtx ? Skip::etx : Skip::bad;
    }
}

EngineResult store_l_digits(const std::uint8_t*& p, const std::uint8_t* end, FuseSink& sink);

class FieldReader {
public:
    FieldReader(Cursor& in, JedecImage& image) : in_(in), img_(image) {}

    EngineResult run();

private:
    EngineResult field(int letter);
    EngineResult after_value() {
        switch (skip_field(in_)) {
            case Skip::star: return result::kOk;
            case Skip::etx: etx_ = true; return result::kOk;
            case Skip::bad: return result::kNotJedec;
        }
        return result::kNotJedec;
    }
    void fill_default() {
        const std::uint8_t byte = *img_.default_state >= 1 ? 0xFF : 0x00;
        img_.fuses.fill(byte);
        img_.defined.fill(0xFF);
        img_.fuse_data_read = true;
    }
    EngineResult l_fields();
    // Inlined: a call would keep the sink in memory.
    [[gnu::always_inline]] void close_run(FuseSink& sink, std::uint32_t first);
    EngineResult u_field();
    bool store_ues_fuse(std::uint32_t& n, bool value) {
        if (n > kFuseLimit) return false;
        img_.fuses.set(n, value);
        img_.defined.set(n, true);
        ++n;
        return true;
    }

    Cursor& in_;
    JedecImage& img_;
    bool etx_ = false;
    bool l_seen_ = false;
    std::uint32_t defined_end_ = 0;  // one past the highest fuse an L field gave
};

EngineResult FieldReader::run() {
    // The design text after STX is a field of its own.
    if (const EngineResult r = after_value(); r != result::kOk) return r;
    while (!etx_) {
        in_.skip_space();
        const int letter = in_.next();
        if (letter == kEtx) {
            etx_ = true;
            break;
        }
        if (!is_text(letter)) return result::kNotJedec;
        if (const EngineResult r = field(to_upper(letter)); r != result::kOk) return r;
    }
    img_.etx_seen = true;
    if (!l_seen_ && !img_.default_state) return result::kNotJedec;
    if (img_.default_state) img_.defined_count = img_.fuse_count;

    img_.checksum_span = img_.fuse_count != 0 ? img_.fuse_count : defined_end_;
    img_.computed_fuse_checksum = static_cast<std::uint16_t>(fuse_checksum(img_.fuses, 0, img_.checksum_span));
    if (img_.fuse_count != 0) {
        const std::uint32_t stated = img_.stated_fuse_checksum.value_or(0);
        if (stated >= 65536 || stated != img_.computed_fuse_checksum) return result::kFileDeviceMismatch;
    }
    return result::kOk;
}

EngineResult FieldReader::field(int letter) {
    switch (letter) {
        case 'C': {
            // A C field is a 16-bit sum: any larger value (or a negative one, read as the ceiling) is kept as
            // 65536, which no sum equals, rather than cut to 32 bits where 100000000 would read as 0.
            const std::int64_t stated = read_hex(in_).value_or(0);
            img_.stated_fuse_checksum = static_cast<std::uint32_t>(std::min<std::int64_t>(stated, kFuseChecksumLimit));
        }
            return after_value();
        case 'F':
            img_.default_state = clamp16(read_decimal(in_).value_or(0));
            if (img_.fuse_count != 0 && !l_seen_) fill_default();
            return after_value();
        case 'G': img_.security = clamp16(read_decimal(in_).value_or(0)); return after_value();
        case 'L': return l_fields();
        case 'Q': {
            const int kind = to_upper(in_.peek());
            if (kind == 'F') {
                in_.next();
                const std::int64_t count = read_decimal(in_).value_or(0);
                if (count < 0) return result::kNotJedec;
                // A count beyond the buffer would make the checksum run past it.
                if (count > static_cast<std::int64_t>(kFuseCapacity)) return result::kTooManyFuses;
                img_.fuse_count = static_cast<std::uint32_t>(count);
                if (img_.default_state && !l_seen_) fill_default();
            } else if (kind == 'P') {
                in_.next();
                img_.pin_count = clamp16(read_decimal(in_).value_or(0));
            }
            return after_value();
        }
        case 'U': return u_field();
        default: return after_value();
    }
}

// A window of fuse digits: 32 characters sorted at once, and 8 more that the start fuse of a next field
// may reach into.
constexpr unsigned kWindow = 32;
constexpr std::ptrdiff_t kWindowReach = kWindow + 8;

// After an L field that ends at window[star] ("*"): the window position just past white space, an "L" and
// a start fuse of one to seven digits that is `next` (the map listed in order, so the digits go on as if
// the fields were one), and the white space after it inside the window. 0 when the next field is not such
// a field, or its "L" is not inside the window.
unsigned continued_field(const std::uint8_t* window, unsigned star, std::uint32_t next) {
    unsigned at = star + 1;
    while (at < kWindow && is_space(window[at])) ++at;
    if (at >= kWindow || to_upper(window[at]) != 'L') return 0;
    unsigned digits = 0;
    const std::optional<std::int64_t> start = short_decimal_at(window + at + 1, digits);
    if (!start || *start != next || next > kFuseLimit) return 0;
    at += 1 + digits;
    while (at < kWindow && is_space(window[at])) ++at;
    return at;
}

// The digits at window positions [at, stop) into the sink, the white space among them left out. false,
// and nothing stored, when they would pass the last fuse. Inlined into each caller: a call would keep the
// sink in memory.
[[gnu::always_inline]] inline bool put_stretch(const CharClasses& c, unsigned at, unsigned stop, FuseSink& sink) {
    const auto taken = static_cast<std::uint32_t>((std::uint64_t{1} << (stop - at)) - 1);
    std::uint32_t values = (c.values >> at) & taken;
    const unsigned digits = stop - at - drop_blanks(values, (c.blanks >> at) & taken);
    if (sink.next_fuse() + digits > kFuseCapacity) return false;
    sink.put(values, digits);
    return true;
}

// The fuse digits of a window (kWindowReach bytes readable), across the ends of L fields that
// continued_field joins. Returns how many characters were taken: kWindow or more to go on with the next
// window, fewer where a character other than a digit or white space stands (or the digits would pass
// the last fuse), for the caller to read on from there.
unsigned store_window(const std::uint8_t* window, FuseSink& sink) {
    const CharClasses c = classify_32(window);
    // Mostly the whole window is digits and white space: that case alone, for the compiler to keep it tight.
    if ((c.digits | c.blanks) == 0xFFFFFFFFu) return put_stretch(c, 0, kWindow, sink) ? kWindow : 0;
    // Bit 32 on: the end of the window stops the last stretch like a character would.
    std::uint64_t others = ~std::uint64_t{c.digits | c.blanks};
    unsigned at = 0;
    for (;;) {
        const auto stop = static_cast<unsigned>(std::countr_zero(others));
        if (!put_stretch(c, at, stop, sink)) return at;
        if (stop == kWindow || window[stop] != '*') return stop;
        at = continued_field(window, stop, sink.next_fuse());
        if (at == 0) return stop;
        if (at >= kWindow) return at;
        others &= ~((std::uint64_t{1} << at) - 1);
    }
}

// The digits of an L field and the "*" after them, from p on, with the fields that continue it in order.
// A window at a time while it takes characters (the groups and short lines other tools write, and long
// lines alike); a character at a time where it takes none and near the end of the bytes. All in locals:
// the fuse stores may alias anything, so members would be reloaded after each one.
EngineResult store_l_digits(const std::uint8_t*& p, const std::uint8_t* const end, FuseSink& sink) {
    for (;;) {
        if (end - p >= kWindowReach) {
            if (const unsigned taken = store_window(p, sink); taken != 0) {
                p += taken;
                continue;
            }
        }
        const int c = p != end ? *p++ : kEnd;
        if (c == '0' || c == '1') {
            if (sink.next_fuse() > kFuseLimit) return result::kTooManyFuses;
            sink.put(static_cast<std::uint32_t>(c & 1), 1);
        } else if (c == '*') {
            return result::kOk;
        } else if (!is_space(c)) {
            return result::kNotJedec;
        }
    }
}

// The start fuse after an L: a number from 0 to the last fuse; nullopt (the file is unreadable) otherwise.
std::optional<std::uint32_t> start_fuse(Cursor& in) {
    std::optional<std::int64_t> start = short_decimal(in);
    if (!start) start = read_decimal(in);
    if (!start || *start < 0 || *start > static_cast<std::int64_t>(kFuseLimit)) return std::nullopt;
    return static_cast<std::uint32_t>(*start);
}

// The fuses of a run of L fields from `first` on are stored: counted, marked as read when there were any,
// and the bytes the sink wrote (up to the byte of the last fuse) reported to both buffers.
inline void FieldReader::close_run(FuseSink& sink, std::uint32_t first) {
    const std::uint32_t end = sink.next_fuse();
    img_.defined_count += sink.finish();
    img_.fuses.changed_up_to((end + 7) / 8);
    img_.defined.changed_up_to((end + 7) / 8);
    if (end != first) {
        img_.fuse_data_read = true;
        defined_end_ = std::max(defined_end_, end);
    }
}

// L: start fuse, then "0" / "1" digits (white space between them ignored) up to "*". The L fields that
// come straight after it are read here too: a map listed in order, each field starting where the one
// before it ended, goes on in the same register as if it were one field; a field elsewhere starts anew.
EngineResult FieldReader::l_fields() {
    l_seen_ = true;
    std::optional<std::uint32_t> first = start_fuse(in_);
    if (!first) return result::kNotJedec;
    FuseSink sink(img_.fuses.bytes_to_report(), img_.defined.bytes_to_report(), *first);
    EngineResult r = result::kOk;
    for (;;) {
        const std::uint8_t* const from = in_.here();
        const std::uint8_t* p = from;
        r = store_l_digits(p, from + in_.remaining(), sink);
        in_.advance(static_cast<std::size_t>(p - from));
        if (r != result::kOk) break;
        in_.skip_space();
        if (to_upper(in_.peek()) != 'L') break;
        in_.next();
        const std::optional<std::uint32_t> next = start_fuse(in_);
        if (!next) {
            r = result::kNotJedec;
            break;
        }
        if (*next != sink.next_fuse()) {
            close_run(sink, *first);
            first = next;
            sink = FuseSink(img_.fuses.bytes_to_report(), img_.defined.bytes_to_report(), *first);
        }
    }
    close_run(sink, *first);
    return r;
}

// U: the UES, stored from fuse QF on in binary ("0" / "1"), ASCII ("A") or hexadecimal ("H") form. Every
// failure of a U field is reported as -9 (a misplaced or malformed UES).
EngineResult FieldReader::u_field() {
    if (!l_seen_) return result::kFileDeviceMismatch;
    img_.fuses.set_ones_from(img_.fuse_count);
    std::uint32_t n = img_.fuse_count;
    const int form = in_.next();
    bool good = true;
    if (form == '0' || form == '1') {
        good = store_ues_fuse(n, form == '1');
        for (int c = in_.next(); good && c != '*'; c = in_.next()) {
            if (c == '0' || c == '1')
                good = store_ues_fuse(n, c == '1');
            else if (!is_space(c))
                good = false;
        }
    } else if (to_upper(form) == 'A') {
        for (int c = in_.next(); good && c != '*'; c = in_.next()) {
            if (!is_text(c))
                good = false;
            else if (c == ' ' || !is_space(c)) {
                for (int bit = 7; good && bit >= 0; --bit) good = store_ues_fuse(n, ((c >> bit) & 1) != 0);
            }
        }
    } else if (to_upper(form) == 'H') {
        for (int c = in_.next(); good && c != '*'; c = in_.next()) {
            const int digit = hex_value(c);
            if (digit >= 0) {
                for (int bit = 3; good && bit >= 0; --bit) good = store_ues_fuse(n, ((digit >> bit) & 1) != 0);
            } else if (!is_space(c)) {
                good = false;
            }
        }
    } else if (form != '*') {
        good = skip_field(in_) == Skip::star;
    }
    if (!good) return result::kFileDeviceMismatch;
    img_.ues_present = true;
    img_.defined_count = img_.fuse_count;
    return result::kOk;
}

}  // namespace

JedecRead read_jedec_file(std::span<const std::uint8_t> file) {
    JedecRead read;
    Cursor in(file);
    if (!skip_to_stx(in)) {
        read.result = result::kNotJedec;
        return read;
    }
    const std::size_t stx = in.pos() - 1;
    FieldReader fields(in, read.image);
    read.result = fields.run();
    if (read.image.etx_seen) fill_transmission_checksums(file, stx, in.pos() - 1, read.image);
    return read;
}

std::optional<int> identify_device_row(std::uint32_t defined_count, ChainKind chain, bool* ues_in_map) {
    std::optional<int> found;
    bool with_ues = false;
    for (int row = 0; row < kDeviceTableRows; ++row) {
        const DeviceEntry& entry = device_row(row);
        const bool plain = entry.fuse_count == defined_count;
        const bool trv_with_ues = is_trv_code(entry.device_code) && jedec_fuse_count(entry) == defined_count;
        if (!plain && !trv_with_ues) continue;
        if (!found || chain == ChainKind::jtag) {
            found = row;
            with_ues = !plain;
        }
        if (chain == ChainKind::isp) break;
    }
    if (found && with_ues && ues_in_map) *ues_in_map = true;
    return found;
}

JedecRead get_jedec_file(std::span<const std::uint8_t> file, ChainKind chain) {
    JedecRead read = read_jedec_file(file);
    if (read.result != result::kOk) return read;
    const std::optional<int> row = identify_device_row(read.image.defined_count, chain, &read.image.ues_present);
    if (!row) {
        read.result = result::kFileDeviceMismatch;
        return read;
    }
    read.image.device_row = *row;
    return read;
}

JedecRead get_jedec_file(std::istream& in, ChainKind chain) {
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return get_jedec_file(bytes, chain);
}

EngineResult check_device_fit(const JedecImage& image, const DeviceEntry& target) {
    if (image.device_row < 0 || image.device_row >= kDeviceTableRows) return result::kFileDeviceMismatch;
    const DeviceEntry& file = device_row(image.device_row);
    if (file.device_code == target.device_code) return result::kOk;
    if (is_wxs_code(target.device_code)) {
        return image.pin_count == wxs_pin_count(target.device_code) ? result::kOk : result::kFileDeviceMismatch;
    }
    if (file.fuse_count == target.fuse_count) return result::kOk;
    if (is_trv_code(target.device_code) && jedec_fuse_count(target) == file.fuse_count) return result::kOk;
    return result::kFileDeviceMismatch;
}

JedecRead read_and_check_jedec_file(std::span<const std::uint8_t> file, const DeviceEntry& target, ChainKind chain) {
    JedecRead read = get_jedec_file(file, chain);
    if (read.result == result::kOk) read.result = check_device_fit(read.image, target);
    return read;
}

std::int16_t effective_security_flag(const JedecImage& image, std::int16_t before) {
    if (!image.fuse_data_read) return before;
    return image.security == kNoSecurityField ? std::int16_t{0} : image.security;
}

}  // namespace torvex
