// StepControl: the current time, speed stage and pass count of the
// integration. The time is double precision, so that summing the steps keeps
// it on step * dt; the force routines read it as float.
#pragma once

#include <cstdint>

namespace tb {

struct StepControl {
  double current_time = 0.0;            // s since the stage start: the sum of the steps
  std::int32_t current_stage = 0;       // 1-based speed stage
  std::int32_t iteration_count = 0;     // passes made in the current step

  // Steps of the current stage that reached the pass limit with a change
  // of the modal displacements or velocities above the tolerance: the first
  // prints a warning, the stage's end counts them with the largest change.
  std::int32_t steps_unconverged = 0;
  float largest_unconverged_change = 0.0f;
  // Steps of the current stage that reached the pass limit with their modal
  // displacements and velocities within the tolerance and only their modal
  // accelerations beyond it (forces that jump between two values at the
  // step's motion): the stage's end counts them, with the largest change and
  // the time of the first.
  std::int32_t steps_stalled = 0;
  float largest_stalled_change = 0.0f;
  double first_stalled_time = 0.0;

  // Wheel pairs whose lateral offset on the rails (rail minus wheel, of the
  // pair's wheel on rail 1) leaves the offsets of the contact geometry table:
  // the wheel-rail interaction notes the first such pair of a step and the
  // largest offset of the stage; the stage loop counts the steps, warns at
  // the stage's first and reports the count at its end.
  bool pair_off_table_in_step = false;
  std::int32_t off_table_train = 0, off_table_vehicle = 0, off_table_pair = 0;
  float off_table_offset = 0.0f;  // of that first pair, m
  std::int32_t steps_off_table = 0;
  float largest_off_table_offset = 0.0f;  // of the largest magnitude in the stage, m
};

}  // namespace tb
