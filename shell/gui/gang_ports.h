// The boards of a desktop gang reached as the program reaches its own: a connection per port, a board file
// another program holds refused rather than waited for.
#pragma once

#include "connect/connection.h"
#include "production/gang_run.h"

namespace torvex::shell::gui {

// Opens each port with `base` (its port replaced by the gang's).
production::GangPortOpener connected_ports(connect::ConnectOptions base);

}  // namespace torvex::shell::gui
