// The backend behind a connection: the cable the engine drives (port/cable.h), the clock its waits and
// the progress line run on, and what ends a run on it.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "connect/port_choice.h"
#include "files/file_lock.h"
#include "port/cable.h"

namespace torvex::connect {

class Backend {
public:
    virtual ~Backend() = default;
    virtual Cable& cable() = 0;
    virtual Clock& clock() = 0;
    virtual bool simulated() const = 0;
    // e.g. "simulated board examples/boards/demo.board", "ppdev /dev/parport0..2 as LPT1..3"
    virtual std::string description() const = 0;
    // A simulated board is written back to its file (so the next command sees what this one programmed),
    // unless its choice said not to. Errors are reported, never passed as success.
    virtual std::expected<void, std::string> save_back() { return {}; }
};

// Opens the backend `choice` names; `diagnostics` receives the ppdev backend's access problems (missing
// node, no permission) when a port is first used, and the line saying a board file is waited for. A board
// file that is saved back is locked from its reading to its saving (`wait`: whether a lock another program
// holds is waited for). A board file that cannot be read gives "FILE:LINE: REASON".
std::expected<std::unique_ptr<Backend>, std::string> open_backend(
    const PortChoice& choice, std::function<void(const std::string&)> diagnostics,
    files::FileLock::Wait wait = files::FileLock::Wait::until_free);

}  // namespace torvex::connect
