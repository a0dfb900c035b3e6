// Reading a board file line by line into a board description; every refusal names the line and why.
#include <algorithm>
#include <charconv>
#include <istream>

#include "catalog/device_facts.h"
#include "catalog/nearest_names.h"
#include "files/read_file.h"
#include "jedec/jedec_reader.h"
#include "sim/board_file.h"

namespace torvex::sim {

namespace {

// 65536 characters. The fuse lines the writer produces hold at most 64 digits, so they stay far
// below this.
constexpr std::size_t kMaxLineLength = 1 << 16;

// One word of a setting and what it stands for. The value is a plain int so that `pick` can serve
// enums, on/off flags and port numbers alike; the caller converts it back.
struct Named {
    std::string_view name;
    int value;
};

// The words here and in the tables below have to stay the ones board_file_writer.cpp writes, or a
// saved board could not be read again.
constexpr Named kOperations[] = {{"isp", static_cast<int>(ChainOperation::isp)},
                                 {"jtag", static_cast<int>(ChainOperation::jtag)}};
constexpr Named kCables[] = {{"looped", static_cast<int>(CableSense::looped)},
                             {"inverted", static_cast<int>(CableSense::inverted)},
                             {"absent", static_cast<int>(CableSense::absent)},
                             {"stuck-low", static_cast<int>(CableSense::stuck_low)},
                             {"stuck-high", static_cast<int>(CableSense::stuck_high)}};
constexpr Named kFloats[] = {{"low", static_cast<int>(FloatLevel::low)},
                             {"high", static_cast<int>(FloatLevel::high)},
                             {"noise", static_cast<int>(FloatLevel::noise)}};
constexpr Named kOnOff[] = {{"off", 0}, {"on", 1}};
constexpr Named kPorts[] = {{"LPT1", 1}, {"LPT2", 2}, {"LPT3", 3}};
constexpr Named kLevels[] = {{"0", 0}, {"1", 1}};
// For `ispen` and the two line settings, 1 stands for the fault, since the value goes straight
// into `ispen_stuck`, `sdi_open` or `sdo_open`.
constexpr Named kIspen[] = {{"driven", 0}, {"stuck-high", 1}};
constexpr Named kLine[] = {{"connected", 0}, {"open", 1}};

// Strips carriage returns as well, so a file with CR LF line ends reads the same as one with LF.
// Text of nothing but blanks gives an empty view.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Accepts both letter cases; -1 marks a character that is no hexadecimal digit, which callers must
// test before using the value.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// State of one reading: the board built so far and the number of the current line. `run` feeds
// each line to `line`, which passes what is not a board setting to `device_line`. The file name
// and the loader are held by view and reference, so both must outlive the reader.
class Reader {
public:
    Reader(std::string_view file, const JedecLoader& load) : file_(file), load_(load) {}

    std::expected<BoardDescription, BoardFileError> run(std::istream& in);

private:
    // Stamps the error with the current `line_`, so `line_` has to point at the offending line
    // before this is called; `run` moves it for checks made after the last line.
    std::unexpected<BoardFileError> fail(std::string reason) const {
        return std::unexpected(BoardFileError{std::string(file_), line_, std::move(reason)});
    }
    std::expected<void, BoardFileError> line(std::string_view keyword, std::string_view rest);
    std::expected<void, BoardFileError> device_line(std::string_view keyword, std::string_view rest);
    std::expected<int, BoardFileError> pick(std::span<const Named> names, std::string_view word,
                                            std::string_view what) const;
    std::expected<std::uint64_t, BoardFileError> number(std::string_view word, std::uint64_t limit) const;
    std::expected<void, BoardFileError> fuse_image(DeviceDescription& device, std::string_view rest);
    std::expected<void, BoardFileError> ues(DeviceDescription& device, std::string_view text);
    std::expected<void, BoardFileError> jedec(DeviceDescription& device, std::string_view name);
    // The device the following lines belong to, or null before the first one. The pointer goes
    // stale when another device is appended, so it is fetched anew for each line.
    DeviceDescription* current() { return board_.devices.empty() ? nullptr : &board_.devices.back(); }

    std::string_view file_;
    const JedecLoader& load_;
    int line_ = 0;
    BoardDescription board_;
    // Line number of each `device` line, index for index with `board_.devices`, for refusals that
    // can only be decided once the whole file is read.
    std::vector<int> device_lines_;
};

// The match is exact, letter case included. A refusal lists every accepted word of the table.
std::expected<int, BoardFileError> Reader::pick(std::span<const Named> names, std::string_view word,
                                                std::string_view what) const {
    for (const Named& n : names)
        if (n.name == word) return n.value;
    std::string reason = "unknown ";
    reason += what;
    reason += " '";
    reason += word;
    reason += "' (one of";
    for (const Named& n : names) {
        reason += ' ';
        reason += n.name;
    }
    reason += ')';
    return fail(reason);
}

std::expected<std::uint64_t, BoardFileError> Reader::number(std::string_view word, std::uint64_t limit) const {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be digits: "12x" stops the conversion early, and a sign or a value
    // beyond 64 bits fails it.
    if (word.empty() || ec != std::errc{} || end != word.data() + word.size())
        return fail("not a number: '" + std::string(word) + "'");
    // `limit` itself is accepted, so callers pass the highest valid value, such as the last fuse
    // number.
    if (value > limit) return fail(std::string(word) + " is above " + std::to_string(limit));
    return value;
}

std::expected<void, BoardFileError> Reader::fuse_image(DeviceDescription& device, std::string_view rest) {
    const auto space = rest.find_first_of(" \t");
    if (space == std::string_view::npos) return fail("a fuse image line is 'fuses FIRST HEXDIGITS'");
    const std::size_t size = device.fuses.size();
    const auto first = number(rest.substr(0, space), size == 0 ? 0 : size - 1);
    if (!first) return std::unexpected(first.error());
    const std::string_view digits = trim(rest.substr(space));
    // The last digit may reach up to three fuses past the end, because a digit always covers four.
    // With 10 fuses, a line starting at fuse 8 may have one digit (8 + 4 is below 14) but not two
    // (8 + 8 is not).
    if (*first + 4 * digits.size() >= size + 4)
        return fail("fuse image runs past the last fuse " + std::to_string(size - 1));
    std::size_t n = *first;
    for (char c : digits) {
        const int v = hex_value(c);
        if (v < 0) return fail(std::string("not a hexadecimal digit: '") + c + "'");
        // The highest bit of a digit goes to the lowest fuse: 'A' (1010) at fuse 8 sets fuses 8
        // and 10 to 1 and fuses 9 and 11 to 0. Padding bits past the last fuse are dropped.
        for (int bit = 3; bit >= 0; --bit, ++n)
            if (n < size) device.fuses[n] = static_cast<std::uint8_t>((v >> bit) & 1);
    }
    return {};
}

std::expected<void, BoardFileError> Reader::ues(DeviceDescription& device, std::string_view text) {
    const std::size_t bits = ues_length(device.table_row);
    const std::size_t first = ues_first_fuse(device.table_row);
    // Fewer digits than the UES holds are allowed; the fuses they do not reach keep their value.
    // The limit rounds up: 10 bits take up to 3 digits.
    if (text.empty() || text.size() > (bits + 3) / 4)
        return fail("a UES of " + std::to_string(bits) + " bits takes 1 to " + std::to_string((bits + 3) / 4) +
                    " hexadecimal digits");
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int v = hex_value(text[k]);
        if (v < 0) return fail("not a hexadecimal digit in the UES: '" + std::string(text) + "'");
        // Digit k covers UES bits 4k to 4k + 3, highest bit first, as `ues_hex` writes them. Of
        // the third digit of a 10-bit UES only the upper two bits are used.
        for (std::size_t b = 0; b < 4 && 4 * k + b < bits; ++b)
            device.fuses[first + 4 * k + b] = static_cast<std::uint8_t>((v >> (3 - b)) & 1);
    }
    return {};
}

// Loads the fuses of the current device from a JEDEC file. Lines are applied in file order, so a
// later `ues` or `fuses` line overwrites what this one set.
std::expected<void, BoardFileError> Reader::jedec(DeviceDescription& device, std::string_view name) {
    if (name.empty()) return fail("'jedec' needs a file name");
    const auto bytes = load_(std::string(name));
    if (!bytes) return fail(bytes.error());
    // The operation as read so far: ISP unless an `operation jtag` line came earlier in the file.
    const ChainKind kind = board_.operation == ChainOperation::jtag ? ChainKind::jtag : ChainKind::isp;
    const JedecRead read = get_jedec_file(std::span<const std::uint8_t>(*bytes), kind);
    const DeviceEntry& target = device_row(device.table_row);
    if (read.result != result::kOk)
        return fail(std::string(name) + ": not a readable JEDEC file (result " + std::to_string(read.result) + ")");
    // Checked before the first fuse is copied, so a file for another part leaves the device as it
    // was.
    if (check_device_fit(read.image, target) != result::kOk)
        return fail(std::string(name) + ": its fuse map does not fit " + std::string(target.model_name));
    const std::size_t map_end = std::min<std::size_t>(target.fuse_count, device.fuses.size());
    const std::size_t ues_first = ues_first_fuse(device.table_row);
    // With a UES in the file the copy runs to the end of the image. Without one it ends with the
    // fuse map, and the fuses behind the map keep what they held.
    const std::size_t ues_end = read.image.ues_present ? device.fuses.size() : std::min(map_end, ues_first);
    for (std::size_t n = 0; n < std::max(map_end, ues_end); ++n)
        device.fuses[n] = read.image.fuses.get(static_cast<std::uint32_t>(n)) ? 1 : 0;
    return {};
}

std::expected<void, BoardFileError> Reader::device_line(std::string_view keyword, std::string_view rest) {
    DeviceDescription* device = current();
    if (device == nullptr) return fail("'" + std::string(keyword) + "' before the first 'device' line");
    if (keyword == "security") {
        const auto v = pick(kOnOff, rest, "security setting");
        if (!v) return std::unexpected(v.error());
        device->security = *v != 0;
    } else if (keyword == "non-isp" || keyword == "no-answer") {
        // These two are bare flags: the line being there sets them, and leaving it out is the way
        // to say no.
        if (!rest.empty()) return fail("'" + std::string(keyword) + "' takes no value");
        if (keyword == "no-answer") {
            device->no_answer = true;
        } else {
            if (!is_kmr_code(device_row(device->table_row).device_code))
                return fail("only zanKMR parts come in a variant that is not in-system-programmable");
            device->non_isp = true;
        }
    } else if (keyword == "weak-fuse" || keyword == "dead-fuse") {
        // Fuses count from 0, so the highest number is the size less one. A line names one fuse;
        // repeated lines add to the list.
        const auto n = number(rest, device->fuses.size() - 1);
        if (!n) return std::unexpected(n.error());
        (keyword == "weak-fuse" ? device->weak_fuses : device->dead_fuses).push_back(static_cast<std::uint32_t>(*n));
    } else if (keyword == "version") {
        if (device_row(device->table_row).id_bits != 32)
            return fail("only a device with a 32-bit identification value has a version field");
        const auto v = number(rest, 15);
        if (!v) return std::unexpected(v.error());
        device->version = static_cast<int>(*v);
    } else if (keyword == "ues") {
        return ues(*device, rest);
    } else if (keyword == "jedec") {
        return jedec(*device, rest);
    } else if (keyword == "fuses") {
        // Sets every fuse to 1, the UES included, which also undoes the `jedec`, `ues` and `fuses`
        // lines given earlier for this device.
        if (rest == "erased") {
            device->fuses.assign(device->fuses.size(), 1);
            return {};
        }
        return fuse_image(*device, rest);
    } else if (keyword == "event") {
        device->events.emplace_back(rest);
    } else {
        return fail("unknown keyword '" + std::string(keyword) + "'");
    }
    return {};
}

// Board settings are accepted anywhere, also between devices, and a repeated one replaces the
// earlier value. What is not listed here is tried as a line of the latest device.
std::expected<void, BoardFileError> Reader::line(std::string_view keyword, std::string_view rest) {
    if (keyword == "device") {
        if (board_.devices.size() >= static_cast<std::size_t>(kMaxBoardDevices))
            return fail("a board holds at most " + std::to_string(kMaxBoardDevices) + " devices");
        const auto row = find_row_by_model(rest);
        if (!row) return fail("unknown device model '" + std::string(rest) + "'" + did_you_mean_model(rest));
        // A new device starts erased, which is why a file needs fuse lines just for the stretches
        // that hold programmed fuses.
        board_.devices.push_back(erased_device(*row));
        device_lines_.push_back(line_);
        return {};
    }
    if (keyword == "port") {
        const auto v = pick(kPorts, rest, "port");
        if (!v) return std::unexpected(v.error());
        board_.lpt = *v;
    } else if (keyword == "operation") {
        const auto v = pick(kOperations, rest, "operation");
        if (!v) return std::unexpected(v.error());
        board_.operation = static_cast<ChainOperation>(*v);
    } else if (keyword == "cable") {
        const auto v = pick(kCables, rest, "cable state");
        if (!v) return std::unexpected(v.error());
        board_.cable = static_cast<CableSense>(*v);
    } else if (keyword == "power") {
        const auto v = pick(kOnOff, rest, "power state");
        if (!v) return std::unexpected(v.error());
        board_.power = *v != 0;
    } else if (keyword == "power-lost-after") {
        // Any 64-bit count is accepted. Zero is a real setting and differs from leaving the line
        // out, which means the power is not lost.
        const auto n = number(rest, UINT64_MAX);
        if (!n) return std::unexpected(n.error());
        board_.power_lost_after_clock = *n;
    } else if (keyword == "sdo-float") {
        const auto v = pick(kFloats, rest, "floating level");
        if (!v) return std::unexpected(v.error());
        board_.sdo_float = static_cast<FloatLevel>(*v);
    } else if (keyword == "sdo-stuck") {
        const auto v = pick(kLevels, rest, "SDO level");
        if (!v) return std::unexpected(v.error());
        board_.sdo_stuck = *v;
    } else if (keyword == "ispen") {
        const auto v = pick(kIspen, rest, "ISPEN state");
        if (!v) return std::unexpected(v.error());
        board_.ispen_stuck = *v != 0;
    } else if (keyword == "sdi-line" || keyword == "sdo-line") {
        const auto v = pick(kLine, rest, "line state");
        if (!v) return std::unexpected(v.error());
        (keyword == "sdi-line" ? board_.sdi_open : board_.sdo_open) = *v != 0;
    } else if (keyword == "sdo-settle") {
        // The settling time is in microseconds, so the limit is one second; it also keeps the
        // value within 32 bits.
        const auto n = number(rest, 1000000);
        if (!n) return std::unexpected(n.error());
        board_.sdo_settle_us = static_cast<std::uint32_t>(*n);
    } else {
        return device_line(keyword, rest);
    }
    return {};
}

std::expected<BoardDescription, BoardFileError> Reader::run(std::istream& in) {
    std::string text;
    bool settings_seen = false;
    bool too_long = false;
    while (files::read_line(in, text, kMaxLineLength, too_long)) {
        // Counted before any check, comments and blank lines included, so that an error names the
        // line an editor shows.
        ++line_;
        if (too_long) return fail("line longer than " + std::to_string(kMaxLineLength) + " characters");
        const std::string_view body = trim(text);
        // Comments are kept only ahead of the first setting. Later ones are dropped, among them
        // the position lines the writer adds under each device, which would otherwise pile up with
        // every save. The text after '#' keeps its leading blank.
        if (!body.empty() && body.front() == '#' && !settings_seen) board_.comments.emplace_back(body.substr(1));
        if (body.empty() || body.front() == '#') continue;
        settings_seen = true;
        // A keyword without a value leaves `space` at npos: the whole line is then the keyword and
        // the rest is empty.
        const auto space = body.find_first_of(" \t");
        const std::string_view keyword = body.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view{} : trim(body.substr(space));
        if (auto r = line(keyword, rest); !r) return std::unexpected(r.error());
    }
    // The loop ends at a read error as it does at the end of the file; without this test a partly
    // read board would pass as complete.
    if (in.bad()) return fail("the file could not be read to its end");
    // Waits for the end because an `operation` line may follow the devices. `line_` is set back to
    // the device's own line, so the refusal points there.
    if (board_.operation == ChainOperation::jtag) {
        for (std::size_t i = 0; i < board_.devices.size(); ++i) {
            const DeviceEntry& entry = device_row(board_.devices[i].table_row);
            if (!is_kmr_code(entry.device_code)) {
                line_ = device_lines_[i];
                return fail(std::string(entry.model_name) +
                            " has no IEEE 1149.1 port: it can only sit in an ISP chain");
            }
        }
    }
    line_ = 0;
    if (board_.devices.empty()) return fail("the board has no 'device' line");
    return board_;
}

}  // namespace

// A fresh reader for each call, so no devices or line count carry over from an earlier file.
std::expected<BoardDescription, BoardFileError> read_board_description(std::istream& in, std::string_view file_name,
                                                                       const JedecLoader& load_jedec) {
    Reader reader(file_name, load_jedec);
    return reader.run(in);
}

}  // namespace torvex::sim
