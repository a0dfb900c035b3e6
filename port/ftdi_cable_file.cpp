// The cable-file reader: words per line, one routine per command, then the checks of the whole layout.
#include "port/ftdi_cable_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "text/quoted_text.h"

namespace torvex {

namespace {

// check_whole fixes the direction of these pins, and check_signals keeps the driven signals off
// them.
constexpr std::uint16_t kJtagPins = kFtdiTck | kFtdiTdi | kFtdiTdo | kFtdiTms;
constexpr std::size_t kMaxWords = 16;  // the longest command, layout_signal with every option, has 10

// What the USB IDs say about the chip behind them: its MPSSE channels and each channel's receive FIFO.
// An adapter maker's ID is listed where the chip is known; any other gets the smallest FIFO of the chips
// with an MPSSE, which never stalls a larger one.
struct KnownChip {
    std::uint16_t vid, pid;
    std::string_view chip;
    int channels;
    std::size_t receive_fifo_bytes;
};
constexpr std::array kKnownChips{
    KnownChip{0x0403, 0x6014, "FT232H", 1, 1024}, KnownChip{0x0403, 0x6010, "FT2232H", 2, 4096},
    KnownChip{0x0403, 0x6011, "FT4232H", 2, 2048},  // channels C and D have no MPSSE
    KnownChip{0x15ba, 0x002b, "FT2232H", 2, 4096},  // Olimex ARM-USB-OCD-H
};
constexpr std::size_t kUnknownChipFifo = 1024;

// The signals torvex drives, by the names a cable file gives them (compared without regard to case).
struct SignalName {
    // The member pointer names the layout field a signal goes to, so one routine can store any of
    // them. Names with the same member, such as nOE and JTAGOE, are one signal to the duplicate
    // check in layout_signal.
    std::string_view name;
    FtdiSignal FtdiLayout::*member;
    bool active_low;
};
constexpr std::array kSignalNames{
    SignalName{"nISPEN", &FtdiLayout::ispen, true},
    SignalName{"ISPEN", &FtdiLayout::ispen, false},
    SignalName{"nTRST", &FtdiLayout::trst, true},
    SignalName{"TRST", &FtdiLayout::trst, false},
    SignalName{"nSRST", &FtdiLayout::srst, true},
    SignalName{"SRST", &FtdiLayout::srst, false},
    SignalName{"LED", &FtdiLayout::led, false},
    SignalName{"nLED", &FtdiLayout::led, true},
    SignalName{"OE", &FtdiLayout::buffer_enable, false},
    SignalName{"nOE", &FtdiLayout::buffer_enable, true},
    SignalName{"JTAGOE", &FtdiLayout::buffer_enable, false},
    SignalName{"nJTAGOE", &FtdiLayout::buffer_enable, true},
};
// A member's index here is also its slot in Reader::declared_. Each member used in kSignalNames
// has to be listed, or layout_signal would compute a slot past the array's end. ispEN has to stay
// ahead of TRST, because check_signals looks for their shared line in that order only.
constexpr std::array<FtdiSignal FtdiLayout::*, 5> kDriven{&FtdiLayout::ispen, &FtdiLayout::trst, &FtdiLayout::srst,
                                                          &FtdiLayout::led, &FtdiLayout::buffer_enable};

// Plain ASCII folding, which does not depend on the locale as std::tolower does.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Texts of different length are unequal, so a mere beginning of a name does not match.
bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

// The mask limits the text to six characters and its end, which fits the buffer.
std::string hex16(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value & 0xFFFFu);
    return text;
}

// The pins of a mask, "ADBUS4" or "ACBUS0, ACBUS1".
std::string pin_names(int channel, std::uint16_t mask) {
    // Bits go from low to high: mask 0x0110 on channel 0 gives "ADBUS4, ACBUS0".
    std::string names;
    for (int bit = 0; bit < 16; ++bit) {
        if (!(mask & (1u << bit))) continue;
        if (!names.empty()) names += ", ";
        names += ftdi_pin_name(channel, bit);
    }
    return names;
}

// Reads one cable file. read splits the text into lines, words_of splits a line into words, and
// command hands them to the routine that fills layout_. Checks that need several commands wait for
// check_whole, because the commands may come in any order. In the helpers an empty optional means
// success and a text is the finished error message. Line numbers and seen commands pile up in the
// members, so a Reader serves for one file.
class Reader {
public:
    explicit Reader(std::string_view origin) : origin_(origin) {}

    std::expected<FtdiLayout, std::string> read(std::string_view text);

private:
    struct Declared {
        int line = 0;
        std::string_view name;  // as the file wrote it, for messages
    };

    std::string at(int line, std::string_view what) const {
        return std::string(origin_) + ":" + std::to_string(line) + ": " + std::string(what);
    }
    std::optional<std::string> words_of(std::string_view line, std::vector<std::string>& words) const;
    std::optional<std::string> command(const std::vector<std::string>& words);
    std::optional<std::string> ftdi_command(const std::vector<std::string>& words);
    std::optional<std::string> layout_signal(const std::vector<std::string>& words);
    std::optional<std::string> number16(const std::string& word, std::string_view what, std::uint16_t& into) const;
    std::optional<std::string> once(int& seen_at, std::string_view what) const;
    std::optional<std::string> check_whole(int last_line);
    std::optional<std::string> check_signals() const;

    // A view, not a copy: the caller's string has to outlive the Reader.
    std::string_view origin_;
    int line_ = 0;
    FtdiLayout layout_;
    std::optional<std::string> description_;
    // Line of the command's first appearance, 0 while it has not been seen; lines count from 1, so
    // 0 is free for that. once relies on this to find repeats, check_whole to find missing
    // commands.
    int vid_pid_line_ = 0, channel_line_ = 0, init_line_ = 0;
    // In the order of kDriven; a line of 0 marks a signal the file has not declared.
    std::array<Declared, kDriven.size()> declared_{};
};

// Splits a line into words and replaces what `words` held. A quote or # has its meaning only at
// the start of a word, so abc#1 stays one word. Quoted text is taken as it stands, spaces and #
// included, with no escapes, and may be empty.
std::optional<std::string> Reader::words_of(std::string_view line, std::vector<std::string>& words) const {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Counting the carriage return as a blank lets files with CRLF line ends be read.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;  // a comment to the end of the line
        // Tested before a word is added, so 16 words pass and a 17th is refused. A comment after
        // the 16th does no harm, because # is looked at first.
        if (words.size() == kMaxWords) return at(line_, "too many words for one command");
        if (c == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) return at(line_, "a quoted text is not closed on its line");
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        words.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return std::nullopt;
}

// Reads a hexadecimal (0x) or decimal number of at most 0xffff; `into` is left alone on failure. A
// leading zero does not mean octal: 010 is 10.
std::optional<std::string> Reader::number16(const std::string& word, std::string_view what, std::uint16_t& into) const {
    // std::from_chars accepts no 0x prefix, so it is skipped by hand. A bare "0x" is too short to
    // count as hexadecimal: it is read as decimal, stops at the x and is refused as not a number.
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* first = word.data() + (hex ? 2 : 0);
    const char* last = word.data() + word.size();
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    // Two cases get the message about size: a value too large even for unsigned long long, and a
    // complete number above 0xFFFF. 70000 is too large, whereas 70000z falls through to "not a
    // number".
    if (error == std::errc::result_out_of_range || (error == std::errc() && end == last && value > 0xFFFF))
        return at(line_, std::string(what) + " " + quoted_text(word) + " does not fit the 16 pins (at most 0xffff)");
    if (error != std::errc() || end != last || word.empty())
        return at(line_, std::string(what) + " " + quoted_text(word) + " is not a number (0x... or decimal)");
    into = static_cast<std::uint16_t>(value);
    return std::nullopt;
}

// Records the current line in `seen_at`, or reports the line already recorded there. It has to run
// before the operands are stored, or a repeat would overwrite the first values.
std::optional<std::string> Reader::once(int& seen_at, std::string_view what) const {
    if (seen_at != 0)
        return at(line_, std::string(what) + " given twice (first on line " + std::to_string(seen_at) + ")");
    seen_at = line_;
    return std::nullopt;
}

// Needs at least one word; read skips empty lines for that reason. Commands that end in an empty
// optional without storing anything are accepted and have no effect on the layout.
std::optional<std::string> Reader::command(const std::vector<std::string>& words) {
    const std::string& first = words[0];
    // OpenOCD's older spelling: ftdi_vid_pid, interface ftdi.
    if (first.starts_with("ftdi_")) {
        // The older spelling is rewritten to the newer one so that both share one routine:
        // ftdi_vid_pid 0x0403 0x6014 becomes ftdi vid_pid 0x0403 0x6014.
        std::vector<std::string> split{"ftdi", first.substr(5)};
        split.insert(split.end(), words.begin() + 1, words.end());
        return ftdi_command(split);
    }
    if (first == "ftdi") return ftdi_command(words);
    if (first == "adapter" && words.size() >= 2 && words[1] == "driver") {
        if (words.size() == 3 && words[2] == "ftdi") return std::nullopt;
        return at(line_, "torvex drives only the ftdi adapter driver (`adapter driver ftdi`)");
    }
    if (first == "interface") {
        if (words.size() == 2 && words[1] == "ftdi") return std::nullopt;
        return at(line_, "torvex drives only the ftdi adapter driver (`adapter driver ftdi`)");
    }
    // The speed in the file has no effect: FtdiCable::open sets the clock from the divisor in its
    // options.
    if (first == "adapter" && words.size() >= 2 && words[1] == "speed") return std::nullopt;
    if (first == "reset_config" || first == "echo") return std::nullopt;
    if (first == "transport" && words.size() == 3 && words[1] == "select") {
        if (words[2] == "jtag") return std::nullopt;
        return at(line_, "transport " + quoted_text(words[2]) + ": torvex drives JTAG and ISP chains only");
    }
    return at(line_, "unknown command " + quoted_text(first) + " (a cable file holds `ftdi ...` lines)");
}

// Expects "ftdi" in words[0] and the subcommand in words[1], so operands start at words[2];
// command brings both spellings into this form.
std::optional<std::string> Reader::ftdi_command(const std::vector<std::string>& words) {
    const std::string what = words.size() > 1 ? words[1] : "";
    // The test keeps the unsigned subtraction from wrapping when the line is just "ftdi".
    const std::size_t operands = words.size() > 2 ? words.size() - 2 : 0;
    if (what == "vid_pid") {
        if (operands != 2)
            return at(line_, "ftdi vid_pid takes one VID and one PID (torvex opens one kind of adapter per file)");
        if (auto e = once(vid_pid_line_, "ftdi vid_pid")) return e;
        if (auto e = number16(words[2], "VID", layout_.vid)) return e;
        return number16(words[3], "PID", layout_.pid);
    }
    if (what == "channel") {
        if (operands != 1) return at(line_, "ftdi channel takes one number (0 = A, 1 = B, ...)");
        if (auto e = once(channel_line_, "ftdi channel")) return e;
        std::uint16_t channel = 0;
        if (auto e = number16(words[2], "channel", channel)) return e;
        // Only the general range is tested here. Whether this chip has the channel depends on
        // vid_pid, which may come later in the file, so check_whole decides that.
        if (channel > 3) return at(line_, "channel " + words[2] + ": an FTDI chip has channels 0 to 3 (A to D)");
        layout_.channel = channel;
        return std::nullopt;
    }
    if (what == "layout_init") {
        if (operands != 2) return at(line_, "ftdi layout_init takes VALUE and DIRECTION (16 bits each)");
        if (auto e = once(init_line_, "ftdi layout_init")) return e;
        if (auto e = number16(words[2], "layout_init value", layout_.initial_value)) return e;
        return number16(words[3], "layout_init direction", layout_.direction);
    }
    if (what == "layout_signal") return layout_signal(words);
    if (what == "device_desc") {
        if (operands != 1) return at(line_, "ftdi device_desc takes one quoted text");
        // There is no check for repeats here: the last description given is the one used.
        description_ = words[2];
        return std::nullopt;
    }
    if (what == "tdo_sample_edge") return std::nullopt;
    if (what == "serial")
        return at(line_, "the adapter's serial goes in --port ftdi:VID:PID:SERIAL, not in the cable file");
    return at(line_, "unknown command " + quoted_text("ftdi " + what));
}

// Reads NAME and then pairs of option and mask. The pairs are checked even for a name torvex does
// not drive, so a malformed mask is an error there too. The layout and declared_ change only once
// the whole line has passed.
std::optional<std::string> Reader::layout_signal(const std::vector<std::string>& words) {
    if (words.size() < 3) return at(line_, "ftdi layout_signal needs a NAME and its masks");
    const std::string& name = words[2];
    FtdiSignal signal;
    bool data_given = false, enable_given = false, inverting_data = false;
    for (std::size_t i = 3; i < words.size(); i += 2) {
        const std::string& option = words[i];
        if (i + 1 >= words.size()) return at(line_, "option " + quoted_text(option) + " needs a MASK");
        std::uint16_t mask = 0;
        if (option == "-alias" || option == "-nalias")
            return at(line_, "layout_signal " + option + " is not supported: give the signal its own masks");
        // The mask is read before the option is recognised, so the masks of -input and -ninput
        // have to be valid numbers as well, though they are then dropped.
        if (auto e = number16(words[i + 1], option + " mask", mask)) return e;
        if (option == "-data" || option == "-ndata") {
            if (data_given) return at(line_, "the data mask of " + quoted_text(name) + " is given twice");
            data_given = true;
            signal.data_mask = mask;
            // Only noted here, because the final polarity also depends on whether the name is
            // active low.
            inverting_data = option == "-ndata";
        } else if (option == "-oe" || option == "-noe") {
            if (enable_given) return at(line_, "the output-enable mask of " + quoted_text(name) + " is given twice");
            enable_given = true;
            signal.enable_mask = mask;
            signal.enable_inverted = option == "-noe";
        } else if (option != "-input" && option != "-ninput") {
            return at(line_, "unknown layout_signal option " + quoted_text(option) +
                                 " (-data, -ndata, -oe, -noe, -input, -ninput)");
        }
    }
    const auto known = std::find_if(kSignalNames.begin(), kSignalNames.end(),
                                    [&](const SignalName& s) { return same_name(s.name, name); });
    if (known == kSignalNames.end()) return std::nullopt;  // a signal of OpenOCD's that torvex does not drive
    // Two inversions cancel out. nISPEN with -data is inverted, nISPEN with -ndata is not, and
    // ISPEN with -ndata is inverted again.
    signal.inverted = known->active_low != inverting_data;
    // Pulling low is all such a line can do, so low has to be its asserted level; a name that is
    // active high could not be asserted.
    if (signal.open_drain() && !known->active_low)
        return at(line_, quoted_text(name) + " has only an output enable, which can only pull the line low: name it " +
                             "active low (n" + std::string(known->name) + ") or give it -data");
    const auto slot =
        static_cast<std::size_t>(std::find(kDriven.begin(), kDriven.end(), known->member) - kDriven.begin());
    Declared& declared = declared_[slot];
    // The slot belongs to the signal, not to the spelling, so nTRST followed by TRST is caught
    // here although the names differ.
    if (declared.line != 0)
        return at(line_, quoted_text(name) + " is the same signal as " + quoted_text(declared.name) + " on line " +
                             std::to_string(declared.line));
    declared = {line_, known->name};
    layout_.*(known->member) = signal;
    return std::nullopt;
}

// Checks the declared signals against the JTAG pins, the direction mask and one another. It runs
// after the last line because layout_init may follow the signals it has to agree with.
std::optional<std::string> Reader::check_signals() const {
    const int channel = layout_.channel;
    for (std::size_t i = 0; i < kDriven.size(); ++i) {
        const FtdiSignal& s = layout_.*kDriven[i];
        const Declared& d = declared_[i];
        // A signal that was not declared, or is declared but not wired, occupies no pins and
        // cannot clash.
        if (d.line == 0 || !s.wired()) continue;
        const std::uint16_t pins = s.data_mask | s.enable_mask;
        const std::string name(d.name);
        if (const std::uint16_t jtag = pins & kJtagPins)
            return at(d.line, name + " is on " + pin_names(channel, jtag) + ", a pin of TCK/TDI/TDO/TMS");
        // A pin at a buffer's input is driven from open to close; only a pin wired straight to the target
        // (enable mask = data mask) is switched between output and input.
        const std::uint16_t outputs = s.enable_mask == s.data_mask ? 0 : pins;
        // With -data 0x0010 and -oe 0x0100 both pins have to be outputs; direction 0x007b has bit
        // 4 but not bit 8, so on channel 0 ACBUS0 is reported. If both masks are 0x0010, `outputs`
        // is 0 and the pin may start as an input.
        if (const std::uint16_t inputs = outputs & ~layout_.direction)
            return at(d.line, name + " drives " + pin_names(channel, inputs) +
                                  ", an input in layout_init's direction " + hex16(layout_.direction));
        // Looking only at earlier slots compares each pair once and leaves out the signal itself.
        // Of two that clash, the error goes to the line of the later one in kDriven, which need
        // not be the later one in the file.
        for (std::size_t j = 0; j < i; ++j) {
            const FtdiSignal& other = layout_.*kDriven[j];
            if (declared_[j].line == 0 || !(pins & (other.data_mask | other.enable_mask))) continue;
            // ispEN and TRST may be one line: an ISP chain has no TRST, and a JTAG chain no ispEN.
            const bool shared_line = kDriven[j] == &FtdiLayout::ispen && kDriven[i] == &FtdiLayout::trst && s == other;
            if (shared_line) continue;
            return at(d.line, name + " shares " + pin_names(channel, pins & (other.data_mask | other.enable_mask)) +
                                  " with " + std::string(declared_[j].name) + " (line " +
                                  std::to_string(declared_[j].line) + ")");
        }
    }
    return std::nullopt;
}

// Checks what a single line cannot show and fills in the FIFO size. The two required commands are
// tested first, since the checks after them use their values and report their lines. A missing
// command has no line of its own, so the file's last line is named.
std::optional<std::string> Reader::check_whole(int last_line) {
    if (vid_pid_line_ == 0) return at(last_line, "end of file without `ftdi vid_pid VID PID`");
    if (init_line_ == 0) return at(last_line, "end of file without `ftdi layout_init VALUE DIRECTION`");
    const auto chip = std::find_if(kKnownChips.begin(), kKnownChips.end(),
                                   [&](const KnownChip& c) { return c.vid == layout_.vid && c.pid == layout_.pid; });
    layout_.receive_fifo_bytes = chip != kKnownChips.end() ? chip->receive_fifo_bytes : kUnknownChipFifo;
    // Channels count from 0, so one equal to the number of channels is already too high: channel 2
    // is refused on an FT4232H, which has 2 with an MPSSE.
    if (chip != kKnownChips.end() && layout_.channel >= chip->channels)
        return at(channel_line_, "channel " + std::to_string(layout_.channel) + ": the " + std::string(chip->chip) +
                                     " has " + std::to_string(chip->channels) + " MPSSE channel" +
                                     (chip->channels == 1 ? "" : "s"));
    const std::uint16_t outputs = kFtdiTck | kFtdiTdi | kFtdiTms;
    // The MPSSE has TCK, TDI, TDO and TMS on bits 0 to 3. Direction 0x007b sets bits 0, 1 and 3
    // and clears bit 2, so it passes this test and the next; 0x007a would leave TCK an input.
    if (const std::uint16_t missing = outputs & ~layout_.direction)
        return at(init_line_, "layout_init direction " + hex16(layout_.direction) + " leaves " +
                                  pin_names(layout_.channel, missing) + " (TCK/TDI/TMS) an input");
    if (layout_.direction & kFtdiTdo)
        return at(init_line_, "layout_init direction " + hex16(layout_.direction) + " makes " +
                                  pin_names(layout_.channel, kFtdiTdo) + " (TDO) an output");
    if (auto e = check_signals()) return e;
    return std::nullopt;
}

// Stops at the first error, so a layout is returned only when the whole file has passed.
std::expected<FtdiLayout, std::string> Reader::read(std::string_view text) {
    if (text.size() > kCableFileLimit)
        return std::unexpected(std::string(origin_) + ": larger than " + std::to_string(kCableFileLimit / 1024) +
                               " KiB: not a cable file");
    // What the file does not say is not wired: the bare FT232H's signals are not assumed.
    for (auto member : kDriven) layout_.*member = {};
    // A non-empty origin is also how chain_signal_gap tells a layout from a file from the built-in
    // one.
    layout_.origin = origin_;
    std::vector<std::string> words;
    std::size_t start = 0;
    // A newline at the end of the text does not produce a further empty line: for "a\n" start
    // becomes 2, the size of the text, and the loop ends after one line.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // Counted before anything can fail, so that messages and once see the number of the line
        // being read, starting at 1.
        ++line_;
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.find('\0') != std::string_view::npos) return std::unexpected(at(line_, "a NUL byte: not a text file"));
        if (auto e = words_of(line, words)) return std::unexpected(*e);
        if (words.empty()) continue;
        if (auto e = command(words)) return std::unexpected(*e);
    }
    if (auto e = check_whole(std::max(line_, 1))) return std::unexpected(*e);
    if (description_) {
        layout_.name = *description_;
    } else {
        // Without a description the file's name serves, less its directory and last extension:
        // cables/bench.v2.cfg gives bench.v2. A name without a dot is kept whole, because substr
        // takes npos as "to the end".
        const std::size_t slash = origin_.find_last_of('/');
        std::string_view stem = slash == std::string_view::npos ? origin_ : origin_.substr(slash + 1);
        layout_.name = stem.substr(0, stem.rfind('.'));
    }
    return layout_;
}

}  // namespace

std::expected<FtdiLayout, std::string> read_ftdi_cable_file(std::string_view text, std::string_view origin) {
    // A new Reader for each call keeps the line numbers and seen commands of one file out of the
    // next.
    return Reader(origin).read(text);
}

// This is not part of reading the file, since the same layout may serve a JTAG chain, which needs
// no ispEN. An empty result means there is nothing to report.
std::string chain_signal_gap(const FtdiLayout& layout, bool jtag) {
    if (jtag || layout.ispen.wired()) return {};
    const std::string where = layout.origin.empty() ? "the built-in FT232H layout" : layout.origin;
    return where + ": " + layout.name +
           " has no ispEN line, which an ISP chain needs: add `ftdi layout_signal nISPEN -data MASK` on a free GPIO";
}

std::string ftdi_pin_name(int channel, int bit) {
    // Channels outside 0 to 3 are held to A or D, so the name always has a valid letter.
    const char port = static_cast<char>('A' + std::clamp(channel, 0, 3));
    // Bits 0 to 7 are the D bus and 8 to 15 the C bus, each numbered from 0: channel 1, bit 12 is
    // BCBUS4.
    return std::string(1, port) + (bit < 8 ? "DBUS" : "CBUS") + std::to_string(bit % 8);
}

}  // namespace torvex
