// Reader of the brake parameters "BrakePara.dat": the brake parameter sets
// and, per vehicle type, its brake set and the spring id of its coupler.
#pragma once

#include "model/run_context.h"

namespace tb {

// Reads "BrakePara.dat" (unit 97, left open) into BrakeParameters when some
// train has a brake command of 10 or more; otherwise leaves them empty.
void read_brake_parameters(RunContext& ctx);

}  // namespace tb
