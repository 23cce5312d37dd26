// The stage's end line of a train whose wheel pairs ran below the creep
// law's floor speed (interaction/creep_forces.h), where the time step did not
// follow the creep damping and the creep forces were those of the floor.
#pragma once

#include <cstdint>
#include <string>

#include "model/run_context.h"

namespace tb {

// The time step (s) at which a pair whose floor speed was `ratio` times the
// train's speed runs above the floor: the time step over the ratio, with a
// tenth to spare for the wheel loads of another time step, cut to two
// significant figures. 0 for a ratio that is not above 1.
double time_step_that_follows(double time_step, double ratio);

// A time step as the lines give it: two significant figures, "1.2E-4".
std::string time_step_text(double time_step);

// One line per train whose pairs ran below the floor in the stage, then the
// spans cleared for the next stage:
// - a train that slowed through the floor and came to rest: the speed and
//   time at which it fell below the floor, and that from there its creep
//   forces were the floor's, passing into those of a standing wheel. No time
//   step follows a creep damping that grows without bound toward rest; the
//   floor falls in proportion to the time step. A plain line: this is how the
//   creep forces of every train that stops end.
// - any other train: a warning with the speeds and times below the floor,
//   the floor of the scheme at the run's time step, and the time step at
//   which the scheme follows the creep law at those speeds.
void report_creep_floor(RunContext& ctx, std::int32_t stage);

}  // namespace tb
