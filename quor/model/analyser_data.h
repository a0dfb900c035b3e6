// The analyser's memory and records: sample memory, channel records, analyser settings, the view's window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace torvex::quor {

inline constexpr int kChannelCount = 32;
inline constexpr int kSampleCount = 32768;
inline constexpr int kTriggerSample = 16384;
inline constexpr int kWindowSamples = 100;
inline constexpr int kLabelStorage = 9;   // characters a label record holds
inline constexpr int kLabelEntryMax = 8;  // characters a person may type into a label
inline constexpr int kMaxChannelType = 64;

// 32 channels x 32 768 samples as four byte buffers: buffer k, bit j is channel 8k + j + 1.
class SampleMemory {
public:
    using Buffer = std::array<std::uint8_t, kSampleCount>;

    SampleMemory();

    bool level(int channel, int sample) const;  // channel 1..32, sample 0..32767
    void set_level(int channel, int sample, bool high);

    Buffer& buffer(int k) { return (*storage_)[static_cast<std::size_t>(k)]; }
    const Buffer& buffer(int k) const { return (*storage_)[static_cast<std::size_t>(k)]; }
    void clear();

private:
    std::unique_ptr<std::array<Buffer, 4>> storage_;
};

// A channel label as its record holds it: a length byte and nine characters. The characters past the
// length are kept as they came so that a loaded file saves back byte for byte.
struct Label {
    std::uint8_t length = kLabelEntryMax;
    std::array<char, kLabelStorage> chars{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '\0'};

    std::string text() const { return std::string(chars.data(), length); }
    void assign(std::string_view text);  // keeps at most nine characters
    bool operator==(const Label&) const = default;
};

struct ChannelRecord {
    bool used = true;
    bool dont_care = true;  // takes no part in the trigger word ("X")
    bool trigger_level = false;
    std::uint16_t type = 0;  // 0 none, 1..32 data bit D0..D31, 33..64 address bit A0..A31
    Label label;
    bool operator==(const ChannelRecord&) const = default;
};

using ChannelRecords = std::array<ChannelRecord, kChannelCount>;  // index 0 is channel 1

// "D0".."D31", "A0".."A31" or three blanks.
std::string channel_type_name(std::uint16_t type);

inline constexpr std::uint16_t kPortAddresses[] = {0x378, 0x278, 0x3BC};

struct AnalyserSettings {
    std::uint8_t trigger_source = 1;    // 1 External, 0 Internal
    std::uint8_t trigger_polarity = 1;  // 1 Positive, 0 Negative
    std::uint8_t trigger_delay = 0;     // 0..3
    std::uint8_t clock_select = 0;      // 0..7
    std::uint8_t clock_polarity = 0;    // 1 Positive, 0 Negative
    std::uint16_t port_address = 0x378;
    std::uint16_t printer_port = 1;
    std::uint16_t samples_per_screen = 50;
    std::int32_t view_position = kTriggerSample - 25;
    bool operator==(const AnalyserSettings&) const = default;
};

bool is_analyser_port(std::uint16_t address);
bool is_samples_per_screen(int n);

// The levels of up to 100 consecutive samples from a view position, one byte 0 or 1 per level.
// Positions past the last sample are not part of the window (count says how many are).
struct SampleWindow {
    std::int32_t first = 0;
    int count = 0;
    std::array<std::array<std::uint8_t, kWindowSamples>, kChannelCount> levels{};

    bool high(int channel, int i) const {  // channel 1..32, i 1..count
        return levels[static_cast<std::size_t>(channel - 1)][static_cast<std::size_t>(i - 1)] != 0;
    }
};

SampleWindow read_sample_window(const SampleMemory& memory, std::int32_t first);

// Everything the program keeps while it runs.
struct AnalyserState {
    SampleMemory samples;
    ChannelRecords channels{};
    AnalyserSettings settings;
};

}  // namespace torvex::quor
