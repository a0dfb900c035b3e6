// Reads a window of a Value Change Dump (one-bit signals and the bits of vectors) into the sample memory.
#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <span>
#include <spanstream>
#include <string_view>

#include "quor/model/level_planes.h"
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
// The same for a time in femtoseconds (a time stamp times the time unit): a 64-bit count of them holds
// about 2.5 hours, so a time stamp later than this in the file's unit is refused.
constexpr std::int64_t kTimeLimitFs = std::int64_t{1} << 62;

// Samples of the levels before the first change that a default window shows.
constexpr std::int64_t kLeadSamples = 25;

// Channels by identifier code: the one-character codes (what most writers use) in a table, longer ones
// in a map.
class ChannelIds {
public:
    bool contains(std::string_view id) const { return bit(id) != 0; }
    void add(std::string_view id, int channel) {
        const std::uint32_t bit = std::uint32_t{1} << (channel - 1);
        if (id.size() == 1)
            short_.set(id[0], bit);
        else
            long_.emplace(std::string(id), bit);
    }
    // The channel's bit in a level word (bit c - 1 for channel c), 0 for a code no kept signal has.
    std::uint32_t bit(std::string_view id) const { return id.size() == 1 ? bit(id[0]) : bit_long(id); }
    std::uint32_t bit(char id) const { return short_.bit(id); }
    const CodeBits& short_codes() const { return short_; }
    // A vector's channels, bit 0 first (a bit past the channels has none: 0).
    void add_vector(std::string_view id, std::vector<std::uint32_t> bits) { vectors_.emplace(std::string(id), bits); }
    bool has_vector(std::string_view id) const { return vectors_.find(id) != vectors_.end(); }
    // The levels with a vector value ("b1010") of `id` made; a one-bit signal takes the value's last bit.
    std::uint32_t vector_change(std::uint32_t levels, std::string_view value, std::string_view id) const {
        const auto it = vectors_.find(id);
        const std::uint32_t one = bit(id);
        const std::span<const std::uint32_t> bits =
            it != vectors_.end() ? std::span<const std::uint32_t>(it->second) : std::span<const std::uint32_t>(&one, 1);
        for (std::size_t k = 0; k < bits.size(); ++k) {
            const bool high = k < value.size() && value[value.size() - 1 - k] == '1';  // shorter values: 0 above
            levels = (levels & ~bits[k]) | (high ? bits[k] : 0u);
        }
        return levels;
    }

private:
    std::uint32_t bit_long(std::string_view id) const {
        const auto it = long_.find(id);
        return it == long_.end() ? 0 : it->second;
    }
    CodeBits short_;
    std::map<std::string, std::uint32_t, std::less<>> long_;
    std::map<std::string, std::vector<std::uint32_t>, std::less<>> vectors_;
};

// One time stamp and the levels of all channels (bit c - 1 for channel c) once its changes are made.
struct Step {
    std::int64_t time;
    std::uint32_t levels;
};

// The steps as they are read (room that doubles when it runs out, not cleared before it is written), and
// the sample period found as they come: the largest step every time stamp is a whole number of, the
// greatest common divisor of the steps between neighbours (each new step length taken once).
class StepLog {
public:
    explicit StepLog(std::size_t room) : room_(std::max<std::size_t>(room, 1)), steps_(new_room(room_)) {}
    void push(std::int64_t time, std::uint32_t levels) {
        if (size_ == room_) [[unlikely]]
            grow();
        if (size_ > 0) {
            const std::int64_t delta = time - steps_[size_ - 1].time;
            if (delta != last_delta_) [[unlikely]] {
                period_ = std::gcd(period_, last_delta_ = delta);
                ++step_lengths_;
            }
        }
        steps_[size_++] = Step{time, levels};
    }
    std::span<const Step> steps() const { return {steps_.get(), size_}; }
    std::int64_t period() const { return period_ == 0 ? 1 : period_; }
    // Whether every step is one period long (one sample each).
    bool even() const { return step_lengths_ <= 1; }

private:
    static std::unique_ptr<Step[]> new_room(std::size_t room) { return std::make_unique_for_overwrite<Step[]>(room); }
    void grow() {
        auto more = new_room(room_ * 2);
        std::copy_n(steps_.get(), size_, more.get());
        steps_ = std::move(more);
        room_ *= 2;
    }
    std::size_t room_;
    std::unique_ptr<Step[]> steps_;
    std::size_t size_ = 0;
    std::int64_t period_ = 0, last_delta_ = 0;
    int step_lengths_ = 0;  // changes of step length from one step to the next, the first one counted
};

struct Header {
    ChannelIds ids;
    std::int64_t unit_fs = 1'000'000;  // 1 ns when the file gives none
    std::int64_t latest = kTimeLimit;  // the latest time stamp taken, in the file's unit
    std::optional<std::int64_t> timezero;
    std::vector<std::string> names;                  // of channels 1..signals
    std::vector<std::string> scopes;                 // the "$scope" sections open, outermost first
    std::set<std::string, std::less<>> dropped_ids;  // codes of one-bit signals left out
};

std::string scope_path(const std::vector<std::string>& scopes) {
    std::string path;
    for (const std::string& s : scopes) path += (path.empty() ? "" : ".") + s;
    return path;
}

// The index of a one-bit signal declared with one ("data [3]", "data [3:3]").
std::optional<std::int64_t> declared_bit(std::string_view range) {
    if (!range.starts_with('[') || !range.ends_with(']')) return std::nullopt;
    const std::string_view inside = range.substr(1, range.size() - 2);
    const std::string_view left = inside.substr(0, inside.find(':'));
    std::int64_t bit = 0;
    const auto r = std::from_chars(left.data(), left.data() + left.size(), bit);
    if (r.ec != std::errc{} || r.ptr != left.data() + left.size()) return std::nullopt;
    return bit;
}

// The low end of a vector's range: "[7:0]" gives 0, "[7:4]" 4, none 0 (bit k of "$var wire 8 % bus [7:0]
// $end" is bus[low + k]).
int range_low_bit(std::string_view range) {
    int low = 0;
    if (range.starts_with('[') && range.ends_with(']')) {
        const auto colon = range.find(':');
        const std::string_view right = range.substr(colon == std::string_view::npos ? 1 : colon + 1);
        std::from_chars(right.data(), right.data() + right.size() - 1, low);
    }
    return low;
}

// Takes a "$var" definition: a one-bit signal, or a vector's bits while channels remain.
std::optional<std::string> define_signal(const std::vector<std::string_view>& words, Header& header,
                                         VcdImport& result) {
    if (words.size() < 4) return "bad $var";
    const auto width = parse_int(words[1]);
    if (!width || *width < 1 || *width > 4096) return "bad $var width '" + std::string(words[1]) + "'";
    const std::string_view id = words[2];
    // Another name for a signal (a writer may declare it again in each scope that sees it).
    if (header.ids.contains(id) || header.ids.has_vector(id) || header.dropped_ids.contains(id)) return std::nullopt;
    const std::string_view range = words.size() > 4 ? words[4] : "";
    if (*width == 1) {
        const std::string name = std::string(words[3]) + std::string(range);
        if (result.signals == kChannelCount) {
            const std::optional<std::int64_t> bit = declared_bit(range);
            result.dropped.push_back({scope_path(header.scopes), bit ? std::string(words[3]) : name, bit});
            header.dropped_ids.emplace(id);
            return std::nullopt;
        }
        header.ids.add(id, ++result.signals);
        header.names.push_back(name);
        return std::nullopt;
    }
    // The bits past the channels are kept as 0 in the vector, so its other names are known too.
    std::vector<std::uint32_t> bits;
    const std::int64_t low = range_low_bit(range);
    for (std::int64_t bit = low; bit < low + *width; ++bit) {
        if (result.signals == kChannelCount) {
            result.dropped.push_back({scope_path(header.scopes), std::string(words[3]), bit});
            bits.push_back(0);
            continue;
        }
        bits.push_back(std::uint32_t{1} << result.signals++);
        header.names.push_back(std::string(words[3]) + "[" + std::to_string(bit) + "]");
    }
    header.ids.add_vector(id, std::move(bits));
    return std::nullopt;
}

// The definitions up to "$enddefinitions": the time scale and zero, and the one-bit signals kept.
std::optional<std::string> read_header(VcdTokens& tokens, Header& header, VcdImport& result) {
    std::vector<std::string_view> words;
    std::string_view t;
    while (tokens.next(t)) {
        if (t == "$enddefinitions") {
            if (!tokens.until_end(words)) return "unterminated $enddefinitions";
            if (result.signals == 0) return "no signals";
            header.latest = std::min(kTimeLimit, kTimeLimitFs / header.unit_fs);
            if (header.timezero && (*header.timezero > header.latest || *header.timezero < -header.latest))
                return "$timezero out of range";
            const std::vector<std::string> labels = short_labels(header.names);
            for (int c = 0; c < result.signals; ++c) {
                auto& ch = result.state.channels[static_cast<std::size_t>(c)];
                ch.used = true;
                ch.label.assign(labels[static_cast<std::size_t>(c)]);
            }
            return std::nullopt;
        }
        if (t == "$timescale") {
            if (!tokens.until_end(words)) return "unterminated $timescale";
            const auto fs = timescale_fs(words);
            if (!fs) return "unknown $timescale";
            header.unit_fs = *fs;
        } else if (t == "$timezero") {
            if (!tokens.until_end(words) || words.size() != 1 || !(header.timezero = parse_int(words[0])))
                return "bad $timezero";
        } else if (t == "$scope") {
            if (!tokens.until_end(words)) return "unterminated $scope";
            header.scopes.emplace_back(words.empty() ? "" : words.back());  // "$scope module top $end"
        } else if (t == "$upscope") {
            if (!tokens.until_end(words)) return "unterminated $upscope";
            if (!header.scopes.empty()) header.scopes.pop_back();
        } else if (t == "$var") {
            if (!tokens.until_end(words)) return "bad $var";
            if (auto problem = define_signal(words, header, result)) return problem;
        } else if (t.starts_with('$')) {
            if (!tokens.until_end(words)) return "unterminated " + std::string(t);
        }
        // Anything else in the header is text outside any section (some writers put a note there); skipped.
    }
    return "no $enddefinitions";
}

// The value changes as one step per distinct time stamp. Changes before the first time stamp are the
// levels it starts with.
std::optional<std::string> read_changes(VcdTokens& tokens, const Header& header, StepLog& steps, VcdImport& result) {
    const ChannelIds& ids = header.ids;
    const std::int64_t latest = header.latest;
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
        // The line is counted only for an error: counting it at every time stamp would take time that
        // grows with the square of the dump.
        const auto at = [&tokens] { return "line " + std::to_string(tokens.line()) + ": "; };
        if (!time || *time < 0) return at() + "bad time '" + std::string(t) + "'";
        if (*time > latest)
            return at() + "time '" + std::string(t) + "' is later than the " +
                   std::to_string(latest * header.unit_fs / 1'000'000'000'000'000) + " s this reader takes";
        if (open && *time < open_time) return at() + "time goes backwards at '" + std::string(t) + "'";
        if (open && *time == open_time) return std::nullopt;
        if (open) steps.push(open_time, levels);
        open = true;
        open_time = *time;
        return std::nullopt;
    };
    std::string_view t;
    for (;;) {
        levels = tokens.level_changes(levels, ids.short_codes());
        std::int64_t time = 0;
        if (tokens.next_plain_time(time, t)) {
            if (open && time > open_time && time <= latest) {  // the usual next step
                steps.push(open_time, levels);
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
        } else if (first == 'b' || first == 'B') {
            const std::string_view value = t.substr(1);
            if (!tokens.next(t)) return "vector value without identifier";
            levels = ids.vector_change(levels, value, t);
        } else if (first == 'r' || first == 'R') {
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
    steps.push(open_time, levels);
    return std::nullopt;
}

// Each step's levels hold from its sample (the first step's is `first_sample`) up to the next step's; the
// last time stamp ends the data.
void store_steps(SampleMemory& samples, const StepLog& log, std::int64_t first_sample, std::int64_t limit) {
    const std::array<std::uint8_t*, 4> out{samples.buffer(0).data(), samples.buffer(1).data(), samples.buffer(2).data(),
                                           samples.buffer(3).data()};
    const std::span<const Step> steps = log.steps();
    if (log.even()) {  // step k is sample first_sample + k
        const auto stored = static_cast<std::int64_t>(steps.size()) - 1;
        const std::int64_t from = std::max<std::int64_t>(0, -first_sample);
        const std::int64_t to = std::min<std::int64_t>(stored, limit - first_sample);
        if (from < to)
            store_level_planes(out, static_cast<std::size_t>(first_sample + from), static_cast<std::size_t>(to - from),
                               [&](std::size_t i) { return steps[static_cast<std::size_t>(from) + i].levels; });
        return;
    }
    const std::int64_t period = log.period();
    std::int64_t sample = first_sample;
    for (std::size_t k = 0; k + 1 < steps.size(); ++k) {
        const std::uint32_t levels = steps[k].levels;
        const std::int64_t step = steps[k + 1].time - steps[k].time;
        if (step == period && sample >= 0 && sample < limit) {  // the usual step: one sample
            const auto at = static_cast<std::size_t>(sample);
            out[0][at] = static_cast<std::uint8_t>(levels);
            out[1][at] = static_cast<std::uint8_t>(levels >> 8);
            out[2][at] = static_cast<std::uint8_t>(levels >> 16);
            out[3][at] = static_cast<std::uint8_t>(levels >> 24);
            ++sample;
            continue;
        }
        const std::int64_t next = sample + step / period;
        const std::int64_t from = std::max<std::int64_t>(sample, 0);
        const std::int64_t to = std::min<std::int64_t>(next, limit);
        for (int b = 0; b < 4 && from < to; ++b)
            std::fill(out[static_cast<std::size_t>(b)] + from, out[static_cast<std::size_t>(b)] + to,
                      static_cast<std::uint8_t>(levels >> (8 * b)));
        sample = next;
    }
}

// The sample index of the first time stamp when the file's time zero is the trigger sample (what quor's own
// export writes), and the time of sample 0 in `result`; that time lies 16 384 sample periods before the
// trigger, too early for a count of femtoseconds when the period is long.
std::expected<std::int64_t, std::string> timezero_first_sample(std::int64_t first, const Header& header,
                                                               std::int64_t period, VcdImport& result) {
    result.start = VcdImport::Start::timezero;
    const std::int64_t shown = first + *header.timezero;
    const std::int64_t periods = shown >= 0 ? shown / period : -((-shown + period - 1) / period);
    // first - (periods + kTriggerSample) * period, in the file's unit and then in femtoseconds.
    std::int64_t before = 0, start = 0;
    if (__builtin_mul_overflow(std::int64_t{kTriggerSample}, period, &before) ||
        __builtin_sub_overflow(first - periods * period, before, &start) ||
        __builtin_mul_overflow(start, header.unit_fs, &result.start_fs) || result.start_fs < -kTimeLimitFs)
        return std::unexpected(
            "$timezero: sample 0, 16384 sample periods before it, is earlier than this reader takes");
    return periods + kTriggerSample;
}

// The sample index of the first time stamp, the window placed as asked; says how in `result`. The timing
// view of a windowed import opens at sample 0, where the data starts.
std::expected<std::int64_t, std::string> window_first_sample(std::span<const Step> steps, const Header& header,
                                                             const VcdWindow& window, std::int64_t period,
                                                             VcdImport& result) {
    const std::int64_t first = steps.front().time;
    if (!window.from && header.timezero) return timezero_first_sample(first, header, period, result);
    std::int64_t start = first;
    result.start = VcdImport::Start::first_time;
    if (window.from) {
        const std::int64_t from =
            window.from->unit_fs == 0 ? window.from->value : window.from->value * window.from->unit_fs / header.unit_fs;
        start = std::min(from, header.latest);
        result.start = VcdImport::Start::from;
    } else {
        for (std::size_t k = 1; k < steps.size(); ++k) {
            if (steps[k].levels == steps[k - 1].levels) continue;
            // A few samples of the levels before the first change show where it happens.
            const bool room = period <= (steps[k].time - first) / kLeadSamples;
            start = room ? steps[k].time - kLeadSamples * period : first;
            result.first_change_fs = steps[k].time * header.unit_fs;
            result.start = VcdImport::Start::first_change;
            break;
        }
    }
    // On the sample grid of the file's times.
    const std::int64_t offset = start - first;
    const std::int64_t periods = offset >= 0 ? offset / period : -((-offset + period - 1) / period);
    result.start_fs = (first + periods * period) * header.unit_fs;
    result.state.settings.view_position = 0;
    return -periods;
}

}  // namespace

std::expected<VcdImport, std::string> read_vcd(std::string_view text, const VcdWindow& window) {
    VcdImport result;
    for (auto& ch : result.state.channels) ch.used = false;
    VcdTokens tokens(text);
    Header header;
    if (auto problem = read_header(tokens, header, result)) return std::unexpected(std::move(*problem));
    StepLog log(std::min<std::size_t>(text.size() / 16 + 1, std::size_t{1} << 16));  // a dump's usual step count
    if (auto problem = read_changes(tokens, header, log, result)) return std::unexpected(std::move(*problem));
    const std::span<const Step> steps = log.steps();

    const std::int64_t period = log.period();
    result.state.settings.clock_select = clock_select_for(header.unit_fs, period);

    result.period_fs = period * header.unit_fs;
    if (result.state.settings.clock_select == 7)
        result.warning = "sample period " + vcd_time_text(result.period_fs) +
                         " is none of the clock rates (imported "
                         "as the external clock)";

    const auto placed = window_first_sample(steps, header, window, period, result);
    if (!placed) return std::unexpected(placed.error());
    const std::int64_t first_sample = *placed;
    const std::int64_t limit = std::clamp(window.samples, 1, kSampleCount);
    const std::int64_t end_sample = first_sample + (steps.back().time - steps.front().time) / period;
    result.dropped_samples = std::max<std::int64_t>(0, -first_sample) +
                             std::max<std::int64_t>(0, end_sample - std::max<std::int64_t>(first_sample, limit));
    store_steps(result.state.samples, log, first_sample, limit);
    return result;
}

std::expected<VcdImport, std::string> read_vcd(std::istream& in, const VcdWindow& window) {
    if (auto* held = dynamic_cast<std::ispanstream*>(&in)) {
        // The bytes are in memory already (the files layer's whole-file read): scanned where they are.
        const std::streampos here = held->tellg();
        const std::span<const char> all = held->span();
        if (here == std::streampos(-1) || static_cast<std::size_t>(here) > all.size())
            return read_vcd(std::string_view(), window);
        held->seekg(0, std::ios::end);
        return read_vcd(std::string_view(all.data() + here, all.size() - static_cast<std::size_t>(here)), window);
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
    return read_vcd(std::string_view(text), window);
}

}  // namespace torvex::quor
