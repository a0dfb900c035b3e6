// QUOR.CFG and .LA: little-endian words, raw bytes, the pieces in their fixed order.
#include "quor/model/file_formats.h"

#include <algorithm>
#include <vector>

namespace torvex::quor {
namespace {

// Loads and saves analyser settings and sample data as binary files of fixed layout. Both writers
// build the whole image in a vector and hand it to write_bytes; the readers take the bytes the
// stream gave and test the length before each field, so a short file leaves the later fields as
// they were. decode_data_file finds its pieces by offset while write_data_file relies on the order
// of its appends, so the two must change together.
std::uint16_t word_at(std::span<const std::uint8_t> b, std::size_t at) {
    // Does not test the length: the caller must know that at + 1 is inside the span. Bytes 78 03
    // give 0x78 | 0x300 = 0x378, whatever the host's byte order.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void put_word(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}

bool write_bytes(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the state is tested lets an error that shows only when the buffer is emptied
    // reach the result.
    out.flush();
    return static_cast<bool>(out);
}

std::uint8_t clamp_byte(std::uint8_t v, std::uint8_t max) {
    return std::min(v, max);
}

}  // namespace

void read_config(std::istream& in, AnalyserSettings& settings) {
    std::array<std::uint8_t, kConfigFileSize> b{};
    in.read(reinterpret_cast<char*>(b.data()), b.size());
    // A short read puts the stream in a failed state but still delivers its bytes, so the count
    // decides what is usable, not the state.
    const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    const std::span<const std::uint8_t> bytes(b.data(), got);
    if (got >= 2 && is_analyser_port(word_at(bytes, 0))) settings.port_address = word_at(bytes, 0);
    if (got >= 4) {
        const auto printer = word_at(bytes, 2);
        if (printer >= 1 && printer <= 3) settings.printer_port = printer;
    }
    if (got >= 6 && is_samples_per_screen(word_at(bytes, 4))) settings.samples_per_screen = word_at(bytes, 4);
}

bool write_config(std::ostream& out, const AnalyserSettings& settings) {
    std::vector<std::uint8_t> b;
    put_word(b, settings.port_address);
    put_word(b, settings.printer_port);
    put_word(b, settings.samples_per_screen);
    return write_bytes(out, b);
}

std::size_t decode_data_file(std::span<const std::uint8_t> bytes, AnalyserState& state) {
    const std::size_t n = std::min(bytes.size(), kDataFileSize);
    const auto have = [&](std::size_t at, std::size_t len) { return at + len <= n; };

    for (int k = 0; k < 4; ++k) {
        const std::size_t at = static_cast<std::size_t>(k) * kSampleCount;
        // A start at or past the end would make n - at wrap round, as both are unsigned.
        if (at >= n) break;
        // The last buffer reached may be filled in part: 40000 bytes fill buffer 0 and the first
        // 7232 bytes of buffer 1, and the rest keeps its old contents.
        const std::size_t len = std::min<std::size_t>(kSampleCount, n - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), len, state.samples.buffer(k).begin());
    }
    for (int c = 0; c < kChannelCount; ++c) {
        auto& ch = state.channels[static_cast<std::size_t>(c)];
        const auto uc = static_cast<std::size_t>(c);
        if (have(kDontCareOffset + uc, 1)) ch.dont_care = bytes[kDontCareOffset + uc] != 0;
        if (have(kTriggerLevelOffset + uc, 1)) ch.trigger_level = bytes[kTriggerLevelOffset + uc] != 0;
        const std::size_t label_at = kLabelOffset + uc * kLabelRecordSize;
        if (have(label_at, kLabelRecordSize)) {
            // The length byte comes from the file, so it is held to the storage size; the
            // characters are copied in full whatever the length says.
            ch.label.length = clamp_byte(bytes[label_at], kLabelStorage);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(label_at + 1), kLabelStorage,
                        ch.label.chars.begin());
        }
        if (have(kUsedOffset + uc, 1)) ch.used = bytes[kUsedOffset + uc] != 0;
        if (have(kTypeOffset + 2 * uc, 2))
            ch.type = std::min<std::uint16_t>(word_at(bytes, kTypeOffset + 2 * uc), kMaxChannelType);
    }
    auto& s = state.settings;
    const std::size_t at = kSettingsOffset;
    if (have(at, 1)) s.trigger_source = bytes[at] != 0;
    if (have(at + 1, 1)) s.trigger_polarity = bytes[at + 1] != 0;
    // Held to 3 because the delay texts are tables of four entries; the clock select below is held
    // to 7 for the eight clock rates.
    if (have(at + 2, 1)) s.trigger_delay = clamp_byte(bytes[at + 2], 3);
    if (have(at + 3, 1)) s.clock_select = clamp_byte(bytes[at + 3], 7);
    if (have(at + 4, 1)) s.clock_polarity = bytes[at + 4] != 0;
    return n;
}

bool read_data_file(std::istream& in, AnalyserState& state) {
    std::vector<std::uint8_t> bytes(kDataFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return false;
    // Cuts off the zero filling behind the bytes read, which would otherwise be decoded as real
    // values and overwrite the state.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    decode_data_file(bytes, state);
    return true;
}

bool write_data_file(std::ostream& out, const AnalyserState& state) {
    std::vector<std::uint8_t> b;
    b.reserve(kDataFileSize);
    for (int k = 0; k < 4; ++k) b.insert(b.end(), state.samples.buffer(k).begin(), state.samples.buffer(k).end());
    // One whole column for all channels at a time, not one record per channel; with 32 channels
    // each of these two flag columns takes 32 bytes, which gives the offsets 131104 and 131136.
    for (const auto& ch : state.channels) b.push_back(ch.dont_care ? 1 : 0);
    for (const auto& ch : state.channels) b.push_back(ch.trigger_level ? 1 : 0);
    for (const auto& ch : state.channels) {
        b.push_back(ch.label.length);
        b.insert(b.end(), ch.label.chars.begin(), ch.label.chars.end());
    }
    for (const auto& ch : state.channels) b.push_back(ch.used ? 1 : 0);
    for (const auto& ch : state.channels) put_word(b, ch.type);
    const auto& s = state.settings;
    for (std::uint8_t v : {s.trigger_source, s.trigger_polarity, s.trigger_delay, s.clock_select, s.clock_polarity})
        b.push_back(v);
    return write_bytes(out, b);
}

}  // namespace torvex::quor
