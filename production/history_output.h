// History and report as documents: JSON (docs/json-output.md), CSV (one line per row of each run, RFC 4180
// quoting) and the text tables torvex-cli prints.
#pragma once

#include <iosfwd>
#include <span>

#include <nlohmann/json.hpp>

#include "production/report.h"
#include "production/run_record.h"

namespace torvex::production {

nlohmann::json history_document(std::span<const RunRecord> runs);
void write_history_csv(std::ostream& out, std::span<const RunRecord> runs);
void write_history_table(std::ostream& out, std::span<const RunRecord> runs);

nlohmann::json report_document(std::span<const ReportLine> lines);
void write_report_table(std::ostream& out, std::span<const ReportLine> lines);

}  // namespace torvex::production
