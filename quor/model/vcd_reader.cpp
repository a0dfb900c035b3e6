// Reads a Value Change Dump of one-bit signals into the sample memory.
#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <spanstream>
#include <string_view>

#include "quor/model/settings_text.h"
#include "quor/model/vcd.h"
#include "quor/model/vcd_tokens.h"

namespace torvex::quor {
namespace {

std::optional<std::int64_t> parse_int(std::string_view s) {
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Femtoseconds in one time unit of "$timescale 10 us" (also written "10us").
std::optional<std::int64_t> timescale_fs(const std::vector<std::string_view>& words) {
    std::string joined;
    for (const auto& w : words) joined += w;
    const auto digits_end = joined.find_first_not_of("0123456789");
    if (digits_end == 0 || digits_end == std::string::npos) return std::nullopt;
    const auto magnitude = parse_int(std::string_view(joined).substr(0, digits_end));
    const std::string unit = joined.substr(digits_end);
    static const std::map<std::string, std::int64_t> kUnits = {{"s", 1'000'000'000'000'000},
                                                               {"ms", 1'000'000'000'000},
                                                               {"us", 1'000'000'000},
                                                               {"ns", 1'000'000},
                                                               {"ps", 1'000},
                                                               {"fs", 1}};
    const auto u = kUnits.find(unit);
    if (!magnitude || (*magnitude != 1 && *magnitude != 10 && *magnitude != 100) || u == kUnits.end())
        return std::nullopt;
    return *magnitude * u->second;
}

// The clock select whose period is this many femtoseconds, or the external clock.
std::uint8_t clock_select_for(std::int64_t unit_fs, std::int64_t period_units) {
    for (std::uint8_t k = 0; k < 7; ++k) {
        const std::int64_t want_fs = kClockRates[k].period_ns * 1'000'000;
        if (want_fs % unit_fs == 0 && want_fs / unit_fs == period_units) return k;
    }
    return 7;
}

// Time stamps and offsets beyond this are refused, so sums of two never overflow.
constexpr std::int64_t kTimeLimit = std::int64_t{1} << 60;

// Channels by identifier code: the one-character codes (what most writers use) in a table, longer ones
// in a map.
class ChannelIds {
public:
    bool contains(std::string_view id) const { return bit(id) != 0; }
    void add(std::string_view id, int channel) {
        const std::uint32_t bit = std::uint32_t{1} << (channel - 1);
        if (id.size() == 1)
            short_[static_cast<unsigned char>(id[0])] = bit;
        else
            long_.emplace(std::string(id), bit);
    }
    // The channel's bit in a level word (bit c - 1 for channel c), 0 for a code no kept signal has.
    std::uint32_t bit(std::string_view id) const { return id.size() == 1 ? bit(id[0]) : bit_long(id); }
    std::uint32_t bit(char id) const { return short_[static_cast<unsigned char>(id)]; }

private:
    std::uint32_t bit_long(std::string_view id) const {
        const auto it = long_.find(id);
        return it == long_.end() ? 0 : it->second;
    }
    std::array<std::uint32_t, 256> short_{};
    std::map<std::string, std::uint32_t, std::less<>> long_;
};

// One time stamp and the levels of all channels (bit c - 1 for channel c) once its changes are made.
struct Step {
    std::int64_t time;
    std::uint32_t levels;
};

struct Header {
    ChannelIds ids;
    std::int64_t unit_fs = 1'000'000;  // 1 ns when the file gives none
    std::optional<std::int64_t> timezero;
};

// The definitions up to "$enddefinitions": the time scale and zero, and the one-bit signals kept.
std::optional<std::string> read_header(VcdTokens& tokens, Header& header, VcdImport& result) {
    std::vector<std::string_view> words;
    std::string_view t;
    while (tokens.next(t)) {
        if (t == "$enddefinitions") {
            if (!tokens.until_end(words)) return "unterminated $enddefinitions";
            return result.signals == 0 ? std::optional<std::string>("no one-bit signals") : std::nullopt;
        }
        if (t == "$timescale") {
            if (!tokens.until_end(words)) return "unterminated $timescale";
            const auto fs = timescale_fs(words);
            if (!fs) return "unknown $timescale";
            header.unit_fs = *fs;
        } else if (t == "$timezero") {
            if (!tokens.until_end(words) || words.size() != 1 || !(header.timezero = parse_int(words[0])))
                return "bad $timezero";
            if (*header.timezero > kTimeLimit || *header.timezero < -kTimeLimit) return "$timezero out of range";
        } else if (t == "$var") {
            if (!tokens.until_end(words) || words.size() < 4) return "bad $var";
            const std::string name = std::string(words[3]) + std::string(words.size() > 4 ? words[4] : "");
            if (words[1] != "1" || header.ids.contains(words[2]) || result.signals == kChannelCount) {
                if (!header.ids.contains(words[2])) result.dropped.push_back(name);
                continue;
            }
            header.ids.add(words[2], ++result.signals);
            auto& ch = result.state.channels[static_cast<std::size_t>(result.signals - 1)];
            ch.used = true;
            ch.label.assign(std::string_view(name).substr(0, kLabelEntryMax));
        } else if (t.starts_with('$')) {
            if (!tokens.until_end(words)) return "unterminated " + std::string(t);
        }
        // Anything else in the header is text outside any section (some writers put a note there); skipped.
    }
    return "no $enddefinitions";
}

// The value changes as one step per distinct time stamp. Changes before the first time stamp are the
// levels it starts with.
std::optional<std::string> read_changes(VcdTokens& tokens, const ChannelIds& ids, std::vector<Step>& steps,
                                        VcdImport& result) {
    std::vector<std::string_view> words;
    std::uint32_t levels = 0;
    const auto change = [&levels](char level, std::uint32_t bit) {  // bit 0: a dropped signal
        levels = (levels & ~bit) | (bit & (0u - static_cast<std::uint32_t>(level == '1')));
    };
    // A time stamp closes the open step (with the levels its changes left) and opens its own; the same time
    // again keeps the step open.
    bool open = false;
    std::int64_t open_time = 0;
    const auto time_stamp = [&](std::optional<std::int64_t> time, std::string_view t) -> std::optional<std::string> {
        if (!time || *time < 0 || *time > kTimeLimit) return "bad time '" + std::string(t) + "'";
        if (open && *time < open_time) return "time goes backwards at '" + std::string(t) + "'";
        if (open && *time == open_time) return std::nullopt;
        if (open) steps.push_back({open_time, levels});
        open = true;
        open_time = *time;
        return std::nullopt;
    };
    std::string_view t;
    for (;;) {
        levels = tokens.level_changes(levels, [&ids](char code) { return ids.bit(code); });
        std::int64_t time = 0;
        if (tokens.next_plain_time(time, t)) {
            if (open && time > open_time && time <= kTimeLimit) {  // the usual next step
                steps.push_back({open_time, levels});
                open_time = time;
            } else if (auto problem = time_stamp(time, t)) {
                return problem;
            }
            continue;
        }
        if (!tokens.next(t)) break;
        const char first = t[0];
        if ((first == '0' || first == '1') && t.size() >= 2) {
            change(first, ids.bit(t.substr(1)));
        } else if (first == '#') {
            if (auto problem = time_stamp(parse_int(t.substr(1)), t)) return problem;
        } else if (first == 'b' || first == 'B' || first == 'r' || first == 'R') {
            if (!tokens.next(t)) return "vector value without identifier";
        } else if (t == "$comment") {
            if (!tokens.until_end(words)) return "unterminated $comment";
        } else if (first == '$') {
            continue;  // $dumpvars, $dumpall, $dumpon, $dumpoff and their $end
        } else if (t.size() >= 2 && std::string_view("xXzZ").find(first) != std::string_view::npos) {
            change(first, ids.bit(t.substr(1)));
        } else {
            ++result.skipped_tokens;  // some writers mix other text into the dump (sigrok-cli its analog values)
        }
    }
    if (!open) return "no time stamps";
    steps.push_back({open_time, levels});
    return std::nullopt;
}

// Each step's levels hold from its sample (the first step's is `first_sample`) up to the next step's; the
// last time stamp ends the data. Steps one period apart inside the memory are stored buffer by buffer.
void store_steps(SampleMemory& samples, const std::vector<Step>& steps, std::int64_t first_sample,
                 std::int64_t period) {
    std::int64_t sample = first_sample;
    std::size_t k = 0;
    while (k + 1 < steps.size()) {
        std::size_t end = k;
        while (end + 1 < steps.size() && steps[end + 1].time - steps[end].time == period &&
               sample + static_cast<std::int64_t>(end - k) >= 0 &&
               sample + static_cast<std::int64_t>(end - k) < kSampleCount)
            ++end;
        if (end > k) {
            for (int b = 0; b < 4; ++b) {
                std::uint8_t* out = samples.buffer(b).data() + sample;
                for (std::size_t j = k; j < end; ++j)
                    out[j - k] = static_cast<std::uint8_t>(steps[j].levels >> (8 * b));
            }
            sample += static_cast<std::int64_t>(end - k);
            k = end;
            continue;
        }
        const std::int64_t next = sample + (steps[k + 1].time - steps[k].time) / period;
        const std::int64_t from = std::max<std::int64_t>(sample, 0);
        const std::int64_t to = std::min<std::int64_t>(next, kSampleCount);
        for (int b = 0; b < 4 && from < to; ++b)
            std::fill(samples.buffer(b).begin() + from, samples.buffer(b).begin() + to,
                      static_cast<std::uint8_t>(steps[k].levels >> (8 * b)));
        sample = next;
        ++k;
    }
}

}  // namespace

std::expected<VcdImport, std::string> read_vcd(std::string_view text) {
    VcdImport result;
    for (auto& ch : result.state.channels) ch.used = false;
    VcdTokens tokens(text);
    Header header;
    if (auto problem = read_header(tokens, header, result)) return std::unexpected(std::move(*problem));
    std::vector<Step> steps;
    steps.reserve(std::min<std::size_t>(text.size() / 16 + 1, std::size_t{1} << 16));  // a dump's usual step count
    if (auto problem = read_changes(tokens, header.ids, steps, result)) return std::unexpected(std::move(*problem));

    // The sample period is the largest step every time stamp is a whole number of: the greatest common
    // divisor of the steps between neighbours (each new step length taken once).
    std::int64_t period = 0, last_delta = 0;
    for (std::size_t k = 1; k < steps.size(); ++k) {
        const std::int64_t delta = steps[k].time - steps[k - 1].time;
        if (delta != last_delta) period = std::gcd(period, last_delta = delta);
    }
    if (period == 0) period = 1;
    result.state.settings.clock_select = clock_select_for(header.unit_fs, period);

    // Sample index of the first time: the file's time zero is the trigger sample, else its first time is
    // sample 0. Every later time is a whole number of periods after it.
    std::int64_t first_sample = 0;
    if (header.timezero) {
        const std::int64_t shown = steps.front().time + *header.timezero;
        first_sample = (shown >= 0 ? shown / period : -((-shown + period - 1) / period)) + kTriggerSample;
    }
    const std::int64_t end_sample = first_sample + (steps.back().time - steps.front().time) / period;
    result.dropped_samples = std::max<std::int64_t>(0, -first_sample) +
                             std::max<std::int64_t>(0, end_sample - std::max<std::int64_t>(first_sample, kSampleCount));
    store_steps(result.state.samples, steps, first_sample, period);
    return result;
}

std::expected<VcdImport, std::string> read_vcd(std::istream& in) {
    if (auto* held = dynamic_cast<std::ispanstream*>(&in)) {
        // The bytes are in memory already (the files layer's whole-file read): scanned where they are.
        const std::streampos here = held->tellg();
        const std::span<const char> all = held->span();
        if (here == std::streampos(-1) || static_cast<std::size_t>(here) > all.size())
            return read_vcd(std::string_view());
        held->seekg(0, std::ios::end);
        return read_vcd(std::string_view(all.data() + here, all.size() - static_cast<std::size_t>(here)));
    }
    std::string text;
    std::streambuf& buffer = *in.rdbuf();
    const auto here = buffer.pubseekoff(0, std::ios::cur, std::ios::in);
    const auto end = buffer.pubseekoff(0, std::ios::end, std::ios::in);
    if (here != std::streampos(-1) && end != std::streampos(-1) && buffer.pubseekpos(here, std::ios::in) == here) {
        // A file: one read of what is left of it.
        const auto size = static_cast<std::size_t>(end - here);
        text.resize_and_overwrite(size, [&](char* p, std::size_t n) {
            return static_cast<std::size_t>(buffer.sgetn(p, static_cast<std::streamsize>(n)));
        });
    }
    char chunk[1 << 16];
    for (std::streamsize got; (got = buffer.sgetn(chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    return read_vcd(std::string_view(text));
}

}  // namespace torvex::quor
