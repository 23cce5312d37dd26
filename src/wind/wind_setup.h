// The wind of "Wind_Coefficients.dat" (read by input/wind_coefficients.h):
// the field parameters checked against the turbulent field they make, the
// field generated, and the bridge node groups under wind mapped onto the
// bridge's node list along the line.
#pragma once

#include <cstdint>

#include "model/run_context.h"

namespace tb {

// Reads the file open on `unit` from its start into ctx.wind, generating the
// turbulent wind field between its field parameters and its coefficient
// tables, then maps the group nodes onto bridge node positions sorted along
// the line, and makes the checks of input/wind_coefficient_checks.h (the
// mean wind once it is read, the field's reach along the tracks at the end).
// A file that is not there, or whose first record gives no positive mean
// wind speed and air density, leaves the wind off. Input errors stop the
// run.
void set_up_wind(RunContext& ctx, std::int32_t& unit);

// Sorts keys(1..n) ascending by neighbour exchanges (equal keys keep their
// order) and applies every exchange to values as well.
void sort_pairs_ascending(std::int32_t* values, float* keys, std::int32_t n);

// Replaces the bridge node numbers of every wind group by their positions in
// the bridge node list (a number not in the list stops the run) and sorts
// each group by the nodes' first coordinate.
void map_and_sort_wind_node_groups(RunContext& ctx);

}  // namespace tb
