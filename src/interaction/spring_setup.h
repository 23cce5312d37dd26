// The spring-damper elements of the vehicles and the bridge: their set-up
// from the spring parameter files, and the first-order spring list.
#pragma once

#include <cstdint>

#include "input/spring_parameters.h"
#include "model/run_context.h"
#include "model/train_walk.h"

namespace tb {

// Calls fn(train, vehicle, type, spring) for every spring row of the type of
// every vehicle of every train, trains and vehicles front to rear: the
// springs that the vehicle tables of SpringElementState hold a row for.
template <class Fn>
void for_each_vehicle_spring(const RunContext& ctx, Fn&& fn) {
  const VehicleTypeLibrary& lib = ctx.vehicles;
  for (const auto [t, v, type] : train_vehicles(ctx.trains))
    for (std::int32_t s = 1; s <= lib.vehicle_spring_count(type); ++s) fn(t, v, type, s);
}

// Sets up the spring-damper elements from the spring files as `read` left
// them (read_spring_parameter_files): creates SpringElementState, checks the
// bridge elements' and the vehicle types' spring ids and reference nodes
// against the files, gives each bridge element its row of the table
// (bridge_element_rows), starts the memory of law 100 at its yield force,
// sets the two element-path flags, refuses a Van der Pol damper on a
// frame-less side and fills the curve of law 104. Bad input stops with the
// label "\NonlinearSpringParameters.dat".
void set_up_spring_dampers(RunContext& ctx, const SpringFilesRead& read);

// The force-rotation curve of law 104.
void set_spring_curve_table(RunContext& ctx);

// Lists the (row, dof) pairs whose force the Runge-Kutta path integrates as a
// state, and counts the bridge element and train vehicle spring degrees of
// freedom that carry them.
void list_first_order_spring_dofs(RunContext& ctx);

}  // namespace tb
