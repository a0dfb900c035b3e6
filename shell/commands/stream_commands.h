// The stream commands of the main window: Build, Save ISP File, Load ISP File, Run and Verify, with the
// bookkeeping the main window keeps about the stream (the snapshot of the setup it was built from, whether
// it came from a file; the grid's mode is the session's) and the validity test that decides whether it is stale.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/commands/shell_session.h"
#include "stream/stream_operations.h"

namespace torvex::shell {

// The setup a stream was built from: per row its device name, operation token and file name.
struct BuildSnapshot {
    std::vector<std::string> devices;
    std::vector<std::string> operations;
    std::vector<std::string> files;
};

struct StreamCommands {
    // `holder`: the engine's stream operations, installed by the caller (install_stream_operations).
    explicit StreamCommands(std::shared_ptr<stream::StreamHolder> stream_holder) : holder(std::move(stream_holder)) {}

    std::shared_ptr<stream::StreamHolder> holder;
    BuildSnapshot snapshot;
    bool from_file = false;                 // the stream held was loaded from an .isp file
    std::string isp_path;                   // the file Save ISP File wrote last
    std::optional<EngineResult> last_play;  // the result of the last Run or Verify that reached the engine
};

// The file dialog that chooses a stream file to read: Load ISP File's, and the source of Generate ATE
// Vectors.
inline constexpr FileDialogSpec kOpenIspFileDialog{.title = "Open  .ISP  File",
                                                   .filter = "ISP (*.isp)|*.isp|ALL (*.*)|*.*||",
                                                   .default_extension = "ISP",
                                                   .must_exist = true};

// Sets the session's stream-stale flag when the stream no longer matches the setup: the working file is
// gone, or a row's device name, operation token or file name differs (case counts) from the snapshot.
void stream_validity_test(ShellSession& session, StreamCommands& stream);

// Each returns whether its outcome was successful (for Build also: the stream still valid).
bool build_stream_command(ShellSession& session, StreamCommands& stream);
bool save_isp_file(ShellSession& session, StreamCommands& stream);
bool load_isp_file(ShellSession& session, StreamCommands& stream);
bool run_stream_command(ShellSession& session, StreamCommands& stream);
bool verify_stream_command(ShellSession& session, StreamCommands& stream);

}  // namespace torvex::shell
