// The one summary line every benchmark program ends with, "bench NAME VALUE UNIT (target OP LIMIT)", and
// the console reporter the programs run under, which keeps the runs the summary is made from.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string_view>
#include <vector>

namespace torvex::bench {

enum class Goal { below, at_most, at_least };

// What a measured value is held against; printing and checking use the same limit.
struct Target {
    Goal goal;
    double limit;

    const char* op() const {
        switch (goal) {
            case Goal::below: return "<";
            case Goal::at_most: return "<=";
            case Goal::at_least: return ">=";
        }
        return "?";
    }
    bool met_by(double value) const {
        switch (goal) {
            case Goal::below: return value < limit;
            case Goal::at_most: return value <= limit;
            case Goal::at_least: return value >= limit;
        }
        return false;
    }
};

// Prints the summary line, the value with `decimals` places and the limit as short as it reads, and
// returns the program's exit status: 0 when the target is met, 1 when not.
inline int print_summary(const char* name, double value, int decimals, const char* unit, Target target) {
    std::printf("bench %s %.*f %s (target %s %g)\n", name, decimals, value, unit, target.op(), target.limit);
    return target.met_by(value) ? 0 : 1;
}

// The summary line when nothing could be measured ("bench NAME failed (target OP LIMIT)"); returns 1.
inline int print_failure(const char* name, Target target) {
    std::printf("bench %s failed (target %s %g)\n", name, target.op(), target.limit);
    return 1;
}

// The usual console table without colour codes, so that the summary line stands alone; every run that
// finished without an error is kept.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred) runs_.push_back(run);
        ConsoleReporter::ReportRuns(runs);
    }

    // The last kept run of the benchmark registered as `function_name`: a plain iteration run, or with
    // `aggregate` ("median", "mean", ...) that aggregate of its repetitions. Null when there is none.
    const Run* find(std::string_view function_name, std::string_view aggregate = {}) const {
        for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
            if (it->run_name.function_name != function_name) continue;
            if (aggregate.empty() ? it->run_type == Run::RT_Iteration
                                  : it->run_type == Run::RT_Aggregate && it->aggregate_name == aggregate)
                return &*it;
        }
        return nullptr;
    }

private:
    std::vector<Run> runs_;
};

}  // namespace torvex::bench
