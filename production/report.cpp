// The report: runs grouped by setup and day, each board counted once per group.
#include "production/report.h"

#include <set>
#include <utility>

namespace torvex::production {

std::string board_identity(const RunRecord& run) {
    if (run.serial) return "serial " + std::to_string(*run.serial);
    if (run.start.board_id) return "board " + *run.start.board_id;
    return "run " + std::to_string(run.id);
}

std::vector<ReportLine> production_report(std::span<const RunRecord> runs) {
    struct Group {
        ReportLine line;
        std::set<std::string> boards;
        std::int64_t board_ms = 0;
        int timed = 0;
    };
    std::map<std::pair<std::string, std::string>, Group> groups;
    // `runs` come oldest first, so the first run of a board seen in a group is its first attempt there.
    for (const RunRecord& run : runs) {
        const std::string day = run.start.started.substr(0, 10);
        Group& group = groups[{run.start.setup_path, day}];
        group.line.setup = run.start.setup_path;
        group.line.day = day;
        ++group.line.runs;
        if (group.boards.insert(board_identity(run)).second && run.status == "pass") ++group.line.first_pass;
        if (run.status != "pass")
            ++group.line.failures[run.status == "started" ? std::string(kNoOutcomeCause)
                                  : run.code              ? std::to_string(*run.code)
                                                          : std::string(kNoCodeCause)];
        if (run.board_ms) {
            group.board_ms += *run.board_ms;
            ++group.timed;
        }
    }
    std::vector<ReportLine> lines;
    for (auto& [key, group] : groups) {
        group.line.boards = static_cast<int>(group.boards.size());
        group.line.first_pass_yield = static_cast<double>(group.line.first_pass) / group.line.boards;
        group.line.mean_board_ms = group.timed ? static_cast<double>(group.board_ms) / group.timed : 0.0;
        lines.push_back(std::move(group.line));
    }
    return lines;
}

}  // namespace torvex::production
