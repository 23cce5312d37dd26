// Ending the run from wherever a failure is found.
//
// A stop unwinds to the program's entry as a RunStop, which closes every unit
// (so result files keep exactly what this run wrote) and ends the process with
// the stop's exit status: 1 after an error, 0 for the normal end of the
// post-processing run, 128 + the signal number after a stop signal
// (platform/signals.h). The stop names its cause, from which the program's
// entry writes the last line of a run stopped after its start-up.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace tb {

// What stopped a run, for the line that ends the console of a run stopped
// after its start-up (run/run_control.h).
enum class StopCause : std::int32_t {
  input,    // bad input: the stops of input/read_errors.h, whose lines say what to fix
  blow_up,  // a system response beyond the blow-up limit, not a number, or beyond single precision
  signal,   // a stop signal, or a console that cannot be written (platform/signals.h)
};

struct RunStop {
  std::int32_t exit_status;
  StopCause cause = StopCause::input;
  int signal = 0;  // the signal of a stop by StopCause::signal
};

inline constexpr std::int32_t exit_error = 1;

[[noreturn]] inline void stop_run(std::int32_t exit_status, StopCause cause = StopCause::input, int signal = 0) {
  throw RunStop{exit_status, cause, signal};
}

// A stop for bad input is made by the stops of input/read_errors.h alone,
// which print the line that says what to fix before they pause and end the
// run with exit_error.

// The warning of a blown-up system response (beyond the blow-up limit, no
// longer a number, or beyond single precision), the pause, then the error
// stop: the result files keep the records written before it. The run's last
// line says where it stopped and what to check.
[[noreturn]] inline void blow_up_stop(Console& console) {
  console.line("");
  console.warn(" Warning:System response blow out!");
  console.pause();
  stop_run(exit_error, StopCause::blow_up);
}

}  // namespace tb
