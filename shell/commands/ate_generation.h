// "Generate ATE Vectors": the ATE Vector File Options dialog's values, their check, and OK, which turns a
// saved .isp stream into tester vector files and reports in the messages window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "catalog/result.h"
#include "shell/commands/user_interface.h"

namespace torvex::shell {

inline constexpr std::string_view kGenerateAteMenuText = "Generate ATE Vectors";
inline constexpr std::string_view kGenerateAteStatusText = "Generate an ATE vector file from .ISP file for ATEs";
inline constexpr std::string_view kAteDialogTitle = "ATE Vector File Options";
inline constexpr std::array<std::string_view, 6> kTesterTypes = {
    "HP3070", "HP3065", "GenRad", "Teradyne 1800", "Teradyne L200/300", "zanPATTERN"};
inline constexpr int kZanPatternType = 5;
inline constexpr std::string_view kValuesMissingText = "\r\nValues not entered in all boxes that are needed.\r\n";
inline constexpr std::string_view kBuildSuccessText = "\r\nOperation Build ATE File: Success.\r\n";
inline constexpr std::string_view kBuildFailText = "\r\nOperation Build ATE File: Fail.\r\n";

// The dialog's values; they live while the program runs, each opening starts from the last OK's.
struct AteOptions {
    int tester_type = -1;              // index into kTesterTypes; -1 none selected
    std::string max_vectors = "0";     // "Maximum Vectors/File", read as a 32-bit integer; 0 no limit
    std::string output_base{};         // "Output File Base Name"
    std::string header_file{};         // "Header File Name"
    bool disable_blank_check = false;  // "Disable Post Bulk Erase Verify"
    std::string source_file{};         // "Source File (*.ISP)"
    std::string hp3065_cycle{};        // "Cycle Time  For HP3065    microsecs"
    std::string genrad_config{};       // "GenRad Config File"
};

// Every tester but zanPATTERN needs a tester type, header file, source file and output base name.
bool ate_fields_complete(const AteOptions& fields);

// The maximum text as a signed 32-bit decimal number; text that is no such number reads as 0.
std::int32_t max_vectors_value(std::string_view text);

struct AteGenerationResult {
    bool close_dialog = false;  // false: a needed field was empty
    EngineResult result = result::kOk;
    int files = 0;
    std::int64_t vectors = 0;
};

// Dialog OK: the check (the dialog stays open on the missing-values text); the values are kept; the
// stream is loaded and the files written with the wait cursor and the progress; then Success and the
// number of files, or Fail, the result's text and what went wrong. A stop (a signal's stop request, or
// `stop_asked` true) ends the run between two steps as a failure, the file being written abandoned.
AteGenerationResult run_ate_generation(UserInterface& ui, AteOptions& kept, const AteOptions& fields,
                                       const std::function<bool()>& stop_asked = {});

}  // namespace torvex::shell
