// What a caller may hang on a play of the stream: a progress report before each step and a stop asked
// for between row groups.
#pragma once

#include <functional>

namespace torvex::stream {

// Called before each step with the step and the number of steps.
using StepProgress = std::function<void(int step, int steps)>;
// Asked as each row group starts (after its step's progress report): true ends the play there.
using StopCheck = std::function<bool()>;

}  // namespace torvex::stream
