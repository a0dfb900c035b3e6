// "Simulate ATE Testing": the ATE Download Simulation dialog's values, their check, and OK, which
// replays the zanPATTERN files through the cable with the messages in the messages window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ate/replay.h"
#include "shell/commands/shell_session.h"

namespace torvex::shell {

inline constexpr std::string_view kSimulateAteMenuText = "Simulate ATE Testing";
inline constexpr std::string_view kSimulateAteStatusText = "Download using ATE Simulation";
inline constexpr std::string_view kSimulationDialogTitle = "ATE Download Simulation";
inline constexpr std::string_view kSimulationFileTypeLabel = "Type of ATE File";
inline constexpr std::string_view kSimulationFileTypes[] = {"zanPATTERN"};
inline constexpr std::string_view kSimulationBaseLabel = "Base File Name of ATE File";
inline constexpr std::string_view kSimulationCountLabel = "Number of Files";
inline constexpr int kMaxSimulationFiles = 5000;
// The platform's range message for the number of files.
inline constexpr std::string_view kSimulationCountRangeText = "Please enter an integer between 0 and 5000.";

// What the dialog keeps while the program runs; each opening starts from the last OK's values.
struct SimulationOptions {
    int file_type = 0;  // 0: zanPATTERN, the only type
    std::string base_name;
    int file_count = 1;  // 0 to 5000
};

// The fields as the person left them.
struct SimulationFields {
    int file_type = 0;
    std::string base_name;
    std::string file_count;  // the edit's text
};

// The number-of-files edit as the dialog reads an integer field (blanks around it allowed, nothing else):
// nullopt when it is not a number from 0 to 5000.
std::optional<int> simulation_file_count(std::string_view text);

// The dialog opened on the kept values.
SimulationFields simulation_fields(const SimulationOptions& options);

// What one OK did.
struct SimulationResult {
    bool close_dialog = false;  // false: a field was refused, or the replay did not start
    bool started = false;
    bool successful = false;
    bool stopped = false;  // the person (or a signal) stopped it; the board was released
    int files_played = 0;
    int files_failed = 0;
    std::int64_t vectors = 0;
    std::vector<ate::FileReplayed> files = {};  // each file of the set and how it ended, once started
};

// Dialog OK: the number of files is checked (outside 0..5000, or not a number: the range message, the
// dialog stays open); the values are kept (the base name cut at its extension); then the replay, which a
// stop request ends before the next line (the run failed, the board released).
SimulationResult run_simulation_ok(ShellSession& session, SimulationOptions& options, const SimulationFields& fields);

}  // namespace torvex::shell
