// The set of system calls files/ makes its calls through (the real ones unless a test installed others).
#pragma once

#include "files/system_calls.h"

namespace torvex::files::internal {

SystemCalls& system();

}  // namespace torvex::files::internal
