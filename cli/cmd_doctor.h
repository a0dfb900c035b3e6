// torvex-cli doctor: the chain doctor's command and its --json document.
#pragma once

#include <nlohmann/json.hpp>

#include "cli/cli_command.h"
#include "doctor/doctor.h"

namespace torvex::cli {

int run_doctor(CliContext& context, const CommandArgs& args);

// The document of docs/json-output.md: ok, port, chain, devices, findings (kind, position, evidence,
// check, or), steps.
nlohmann::json diagnosis_document(const doctor::Diagnosis& diagnosis, int port);

}  // namespace torvex::cli
