// Opening the backend of an "xvc:" or "rbb:" port choice.
#pragma once

#include "connect/internal/backend.h"

namespace torvex::connect {

// Connects (5 s at most) and greets the server as its protocol wants; the error names the server and
// what went wrong.
std::expected<std::unique_ptr<Backend>, std::string> open_network_backend(const PortChoice& choice);

}  // namespace torvex::connect
