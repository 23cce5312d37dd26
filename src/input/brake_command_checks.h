// The checks of the trains' brake and traction commands of
// "VehicleOrganization.dat" against the vehicles that carry them out: the
// vehicle types of "Modal_Substructure_Vehicletypes.dat" and the brake sets
// of "BrakePara.dat". A command that these leave without effect reads and
// runs, but the train never brakes or drives as the file asks: each kind gets
// one warning line, naming the first train and stage and counting the rest.
#pragma once

#include "model/run_context.h"

namespace tb {

// After the train organisation and the brake parameters are read:
// - a notch brake (mode 200 or 300) on vehicles whose brake set is of kind 0
//   or 1 (a shoe brake's cylinder): those modes take their force from sets
//   of kind 2 and 3 alone, and give such a vehicle none;
// - a brake or traction command on a train whose lead vehicle moves on its
//   wheels but whose type has no rigid-body mode that moves its node
//   position 1 along x: the train's speed follows that node's longitudinal
//   acceleration, and never changes.
void warn_of_commands_without_effect(RunContext& ctx);

}  // namespace tb
