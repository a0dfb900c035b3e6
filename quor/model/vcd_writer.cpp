// Writes the sample memory as a Value Change Dump.
#include <cstdio>
#include <set>

#include "quor/model/settings_text.h"
#include "quor/model/vcd.h"

namespace torvex::quor {
namespace {

// Identifier codes "!" .. "@" for channels 1..32.
char vcd_id(int channel) {
    return static_cast<char>('!' + channel - 1);
}

// A label as a signal name: blanks inside become '_', an empty or repeated label becomes "CHn".
std::vector<std::string> signal_names(const ChannelRecords& channels) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (int c = 1; c <= kChannelCount; ++c) {
        std::string label = channels[static_cast<std::size_t>(c - 1)].label.text();
        const auto first = label.find_first_not_of(' ');
        label = first == std::string::npos ? "" : label.substr(first, label.find_last_not_of(' ') - first + 1);
        for (char& ch : label)
            if (static_cast<unsigned char>(ch) <= ' ' || static_cast<unsigned char>(ch) >= 127 || ch == '$') ch = '_';
        if (label.empty() || taken.contains(label)) label = "CH" + std::to_string(c);
        taken.insert(label);
        names.push_back(label);
    }
    return names;
}

}  // namespace

bool write_vcd(std::ostream& out, const AnalyserState& state, std::optional<std::int64_t> period_fs) {
    constexpr std::int64_t kFsPerNs = 1'000'000;
    const ClockRate& rate = clock_rate(state.settings.clock_select);
    // The external clock has no known period: one nanosecond per sample keeps the samples apart.
    const std::int64_t period = period_fs ? *period_fs : (rate.period_ns > 0 ? rate.period_ns : 1) * kFsPerNs;
    if (period <= 0 || period > kMaxExportPeriodFs) return false;
    // A reader that takes one sample per time unit (sigrok-cli does) gets the fewest samples this way.
    const VcdTimescale scale = coarsest_timescale(period);
    const std::int64_t step = period / scale.fs;
    out << "$version quor 1.0 $end\n";
    out << "$comment clock " << rate.menu_text << ", sample period " << vcd_time_text(period)
        << ", trigger at sample 16384 $end\n";
    out << "$timescale " << scale.text << " $end\n";
    out << "$timezero " << -step * kTriggerSample << " $end\n";
    out << "$scope module quor $end\n";
    const auto names = signal_names(state.channels);
    for (int c = 1; c <= kChannelCount; ++c)
        out << "$var wire 1 " << vcd_id(c) << ' ' << names[static_cast<std::size_t>(c - 1)] << " $end\n";
    out << "$upscope $end\n$enddefinitions $end\n";

    std::string line;
    for (int s = 0; s < kSampleCount; ++s) {
        line.clear();
        for (int k = 0; k < 4; ++k) {
            const std::uint8_t now = state.samples.buffer(k)[static_cast<std::size_t>(s)];
            const std::uint8_t changed =
                s == 0 ? 0xFF
                       : static_cast<std::uint8_t>(now ^ state.samples.buffer(k)[static_cast<std::size_t>(s - 1)]);
            for (int j = 0; j < 8; ++j) {
                if (!((changed >> j) & 1)) continue;
                line += ' ';
                line += ((now >> j) & 1) ? '1' : '0';
                line += vcd_id(8 * k + j + 1);
            }
        }
        if (!line.empty()) out << '#' << static_cast<long long>(s) * step << line << '\n';
    }
    out << '#' << static_cast<long long>(kSampleCount) * step << '\n';
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace torvex::quor
