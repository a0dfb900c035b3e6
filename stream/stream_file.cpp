// Writing and reading .isp stream files.
#include "stream/stream_file.h"

#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

#include "files/read_file.h"
#include "files/replace_file.h"
#include "stream/internal/layout_fit.h"

namespace torvex::stream {

namespace {

// Layout of the fixed header, big-endian where a field has two bytes: byte 0 the chain kind, 1 the
// last chip index, 2-3 the erase pulse, 4 the program pulse, 5-6 the last step, 7-8 the greatest
// step length, 9-10 the blank-check end. encode_stream and decode_stream each spell out these
// offsets, so a change to one must be made in the other and here.
constexpr std::size_t kHeaderBytes = 11;
constexpr std::size_t kChecksumBytes = 2;
// The header steps are 0 to 8, so the last step of a stream can't have a lower number.
constexpr int kLowestLastStep = 8;

// Packs bits into bytes, first bit highest, and appends each byte to the caller's vector as it
// fills. Up to seven bits wait in byte_ until finish(), so nothing else may be appended to the
// vector before that call.
class BitPacker {
public:
    explicit BitPacker(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(bool bit) {
        byte_ = static_cast<std::uint8_t>((byte_ << 1) | (bit ? 1 : 0));
        if (++count_ == 8) flush();
    }
    void put16(std::uint16_t v) {
        for (int b = 15; b >= 0; --b) put(((v >> b) & 1u) != 0);
    }
    // Pads the last byte with zeros at its low end: the bits 1, 0, 1 become 0xA0. On a byte
    // boundary it adds nothing.
    void finish() {
        if (count_ == 0) return;
        byte_ = static_cast<std::uint8_t>(byte_ << (8 - count_));
        flush();
    }

private:
    void flush() {
        out_.push_back(byte_);
        byte_ = 0;
        count_ = 0;
    }
    std::vector<std::uint8_t>& out_;
    std::uint8_t byte_ = 0;
    int count_ = 0;
};

// Reads bits in the order BitPacker wrote them. get() and get16() don't check the end, so the
// caller must ask left() first or already know that the bits are there.
class BitSource {
public:
    explicit BitSource(std::span<const std::uint8_t> body) : body_(body) {}
    std::uint64_t left() const { return body_.size() * 8 - position_; }
    bool get() {
        const bool bit = ((body_[position_ / 8] >> (7 - position_ % 8)) & 1u) != 0;
        ++position_;
        return bit;
    }
    std::uint16_t get16() {
        std::uint16_t v = 0;
        for (int b = 0; b < 16; ++b) v = static_cast<std::uint16_t>((v << 1) | (get() ? 1 : 0));
        return v;
    }
    // Rounds up to count the padded last byte as used: 17 bits read give 3 bytes.
    std::size_t bytes_used() const { return (position_ + 7) / 8; }

private:
    std::span<const std::uint8_t> body_;
    std::uint64_t position_ = 0;
};

void put_be16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

std::uint16_t be16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

LoadedStream refused(EngineResult code, std::string problem) {
    LoadedStream out;
    out.result = code;
    out.problem = std::move(problem);
    return out;
}

// The lengths of every step: S + 1 of them, each followed by its stored bits, which are only counted here.
bool read_step_table(BitSource& body, TurboStream& s, std::uint64_t& stored) {
    for (int i = 0; i <= s.last_step(); ++i) {
        if (body.left() < 16) return false;
        const std::uint16_t length = body.get16();
        s.steps[static_cast<std::size_t>(i)] = length;
        if (!s.stores_bits(i)) continue;
        if (body.left() < length) return false;
        for (std::uint16_t b = 0; b < length; ++b) body.get();
        stored += length;
    }
    return true;
}

// Second pass over a body that read_step_table has accepted, which is why nothing is checked
// against the end. The lengths are already in the steps and are skipped; p runs on across steps,
// so the stored bits lie end to end without gaps.
void read_stored_bits(BitSource& body, TurboStream& s) {
    std::uint64_t p = 0;
    for (int i = 0; i <= s.last_step(); ++i) {
        body.get16();
        if (!s.stores_bits(i)) continue;
        for (std::uint16_t b = 0; b < s.steps[static_cast<std::size_t>(i)]; ++b) s.set_bit(p++, body.get());
    }
}

}  // namespace

EncodedStream encode_stream(const TurboStream& stream) {
    const StreamSummary& h = stream.summary;
    EncodedStream out;
    std::vector<std::uint8_t>& bytes = out.bytes;
    bytes.push_back(h.jtag ? kJtagKind : kIspKind);
    bytes.push_back(h.last_chip_index);
    put_be16(bytes, h.erase_pulse_ms);
    bytes.push_back(static_cast<std::uint8_t>(h.program_pulse_ms & 0xFF));
    put_be16(bytes, h.last_step);
    put_be16(bytes, h.greatest_step_length);
    put_be16(bytes, h.blank_check_end);
    BitPacker body(bytes);
    StreamBitReader bits(stream);
    for (int i = 0; i <= stream.last_step(); ++i) {
        const std::uint16_t length = stream.steps[static_cast<std::size_t>(i)];
        body.put16(length);
        if (!stream.stores_bits(i)) continue;
        for (std::uint16_t b = 0; b < length; ++b) body.put(bits.next());
    }
    body.finish();
    // Summed before the checksum is appended, so it covers the header and the padded body but not
    // itself. The file keeps the low 16 bits: a sum of 0x1234F is stored as 0x234F.
    for (std::uint8_t b : bytes) out.byte_sum += b;
    put_be16(bytes, static_cast<std::uint16_t>(out.byte_sum & 0xFFFF));
    return out;
}

LoadedStream decode_stream(std::span<const std::uint8_t> file) {
    if (file.empty()) return refused(result::kStreamFileMissing, "the file is empty");
    // Tested before the size, so a short file of some other kind is reported as the wrong kind and
    // not as damaged.
    if (file[0] != kIspKind && file[0] != kJtagKind)
        return refused(result::kNotJedec, "the first byte names neither an ISP nor a JTAG chain");
    if (file.size() < kHeaderBytes + kChecksumBytes)
        return refused(result::kStreamFileMissing, "the file is too short");
    try {
        TurboStream s;
        StreamSummary& h = s.summary;
        h.jtag = file[0] == kJtagKind;
        h.last_chip_index = file[1];
        h.erase_pulse_ms = be16(file, 2);
        h.program_pulse_ms = file[4];
        h.last_step = be16(file, 5);
        h.greatest_step_length = be16(file, 7);
        h.blank_check_end = be16(file, 9);
        if (h.last_chip_index > 59) return refused(result::kStreamFileMissing, "more than 60 chips");
        if (h.last_step < kLowestLastStep)
            return refused(result::kStreamFileMissing, "fewer steps than the header needs");
        const int q = h.blank_check_end;
        // With 9 header steps and groups of 12, the end may be 9, 21, 33 and so on; 9 means no
        // blank check. Step q itself lies after the blank check, so it must exist.
        if (q < kHeaderSteps || (q - kHeaderSteps) % kGroupSteps != 0 || q > h.last_step)
            return refused(result::kStreamFileMissing, "the blank-check end is not a group boundary within the steps");
        s.steps.assign(static_cast<std::size_t>(h.last_step) + 2, 0);

        const std::span<const std::uint8_t> body = file.subspan(kHeaderBytes);
        BitSource counting(body);
        std::uint64_t stored = 0;
        if (!read_step_table(counting, s, stored))
            return refused(result::kStreamFileMissing, "the steps run past the end of the file");
        const std::size_t body_bytes = counting.bytes_used();
        // Exactly the checksum must remain after the padded body. This also keeps the checksum
        // read below inside the file.
        if (body_bytes + kChecksumBytes != body.size())
            return refused(result::kStreamFileMissing, body_bytes + kChecksumBytes > body.size()
                                                           ? "the checksum is missing"
                                                           : "bytes follow the checksum");
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k < kHeaderBytes + body_bytes; ++k) sum += file[k];
        if (be16(file, kHeaderBytes + body_bytes) != (sum & 0xFFFF))
            return refused(result::kStreamFileMissing, "the checksum does not match the file");
        // StepMachine sizes its bit buffers from this header field, so it has to agree with the
        // longest step in the table.
        if (s.greatest_length() != h.greatest_step_length)
            return refused(result::kStreamFileMissing, "the greatest step length is not the step table's");
        // A file whose steps do not have the layout of its chain would play without comparing what it
        // claims to.
        if (std::optional<std::string> misfit = layout_misfit(s))
            return refused(result::kStreamFileMissing, "the steps do not fit the header: " + *misfit);

        // Bit storage is allocated only after every check has passed, with the count from the
        // first pass; the second pass then starts again from the first bit of the body.
        s.allocate_bits(stored);
        BitSource reading(body);
        read_stored_bits(reading, s);
        LoadedStream out;
        out.stream = std::move(s);
        return out;
    } catch (const std::bad_alloc&) {
        return refused(result::kOutOfMemory, "not enough memory for the stream");
    }
}

// Encodes the whole stream in memory before the file is touched. byte_sum may be null and is
// written only on success; it is the full sum, not cut to 16 bits. Any failure to replace the file
// is reported as kFileNotFound.
EngineResult save_stream(const TurboStream& stream, const std::string& path, std::uint32_t* byte_sum) {
    try {
        const EncodedStream encoded = encode_stream(stream);
        const std::string_view contents(reinterpret_cast<const char*>(encoded.bytes.data()), encoded.bytes.size());
        if (!files::replace_file(path, contents)) return result::kFileNotFound;
        if (byte_sum != nullptr) *byte_sum = encoded.byte_sum;
        return result::kOk;
    } catch (const std::bad_alloc&) {
        return result::kOutOfMemory;
    }
}

LoadedStream load_stream(const std::string& path) {
    auto bytes = files::read_file_bytes(path, {.bytes = kStreamFileLimit, .kind = "a stream file"});
    if (!bytes) return refused(result::kFileNotFound, bytes.error());
    return decode_stream(*bytes);
}

}  // namespace torvex::stream
