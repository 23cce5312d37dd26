// The checks of the vehicle type library "Modal_Substructure_Vehicletypes.dat"
// as read: each type's values against one another and against physics.
//
// The reader (vehicle_types.cpp) reads each record and refuses what it cannot
// read; it calls these checks as the records that each one judges are in, so
// that a stop names the first record at fault. A check refuses a value that
// the run cannot use, or warns in one line of a value that the run can take
// but that no railway vehicle has (in the shared form of input/checks.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/run_context.h"

namespace tb {

// "type k, <what>": the record of type k that a message names.
std::string type_record(std::int32_t k, std::string_view what);

// After the wheel records of type k (its wheel nodes, static loads, contact
// code and contact parameters): the loads, the contact values where the
// run's contact law uses them, and the wheel pairs' nodes.
void check_type_wheels(RunContext& ctx, std::int32_t k);

// After the node table and the wheel records of type k: a length, wheel
// radius or contact half spacing that no railway vehicle has (most likely
// written in mm).
void check_type_geometry(RunContext& ctx, std::int32_t k);

// After the node table and the wheel records of type k: its friction
// coefficient where the creep law takes it (below 0 refused, beyond what a
// wheel on a rail has warned of), and a wheel radius that is the wheels'
// diameter against the height of the wheel nodes.
void check_type_wheel_values(RunContext& ctx, std::int32_t k);

// After the output items of type k: their directions.
void check_type_output_items(RunContext& ctx, std::int32_t k);

// After the frequencies and damping ratios of type k.
void check_type_mode_values(RunContext& ctx, std::int32_t k);

// After the mode shapes of type k: its modes against the wheels that meet
// the rails, which carry the vehicle's weight.
void check_type_modes_against_wheels(RunContext& ctx, std::int32_t k);

// After the last type record: the compression of the track contact spring of
// "SolutionParameters.dat" under the static wheel loads that it carries.
void check_contact_spring_under_the_loads(RunContext& ctx);

}  // namespace tb
