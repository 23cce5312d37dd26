// RunPosition: where a run stands, for the last line of a run that stops
// after its start-up: the phase and, in the integration, the speed stage, the
// time step and the stage's step count; in the bridge response recovery the
// speed stage and the time recovered to.
#pragma once

#include <cstdint>

namespace tb {

struct RunPosition {
  enum class Phase : std::int32_t {
    start_up,           // reading and checking the input, opening the result files
    integration,        // the speed stages
    response_recovery,  // the bulk files, after a complete integration or in a post-processing run
    closing,            // the result files closed after the recovery
  };
  Phase phase = Phase::start_up;
  std::int32_t stage = 0;          // 1-based speed stage
  float step = 0.0f;               // integration: the current time step (1.0, 2.0, ...), 0 before the first
  std::int32_t stage_steps = 0;    // integration: the stage's step count, 0 until it is known
  float recovered_time = 0.0f;     // response recovery: the time in `stage` up to which the bulk files hold records
};

}  // namespace tb
