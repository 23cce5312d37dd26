// External forces at bridge nodes, "ExternalForces.dat".
#pragma once

#include <cstdint>

#include "model/run_context.h"

namespace tb {

// Reads the forces after the solution parameters: with the bridge files
// given z up, each force's component and sign are turned to the y-up axes.
void read_external_forces(RunContext& ctx);

}  // namespace tb
