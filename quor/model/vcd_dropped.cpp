// The one-line account of the signals an import leaves out: how many, and which, by scope and bit range.
#include <string>

#include "quor/model/vcd.h"

namespace torvex::quor {
namespace {

std::string full_name(const DroppedSignal& s) {
    return s.scope.empty() ? s.name : s.scope + "." + s.name;
}

}  // namespace

std::string dropped_signals_text(const std::vector<DroppedSignal>& dropped, std::size_t width) {
    std::string text = std::to_string(dropped.size()) + (dropped.size() == 1 ? " bit" : " bits") + " past the " +
                       std::to_string(kChannelCount) + " channels:";
    // Runs of one signal's bits, each bit the one above the last, are written as one range.
    std::vector<std::string> runs;
    for (std::size_t k = 0; k < dropped.size();) {
        std::size_t end = k + 1;
        const DroppedSignal& first = dropped[k];
        while (first.bit && end < dropped.size() && dropped[end].bit && dropped[end].name == first.name &&
               dropped[end].scope == first.scope && *dropped[end].bit == *dropped[end - 1].bit + 1)
            ++end;
        std::string run = full_name(first);
        if (first.bit) {
            run += "[" + std::to_string(*first.bit);
            if (end - k > 1) run += ".." + std::to_string(*dropped[end - 1].bit);
            run += "]";
        }
        runs.push_back(std::move(run));
        k = end;
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::string rest = " and " + std::to_string(runs.size() - k) + " more";
        // The last run is written whole when it fits where "and 1 more" would stand.
        const std::size_t room = k + 1 == runs.size() ? width : width - std::min(width, rest.size());
        const std::string next = (k == 0 ? " " : ", ") + runs[k];
        if (text.size() + next.size() > room && k > 0) return text + rest;
        text += next;
    }
    return text;
}

}  // namespace torvex::quor
