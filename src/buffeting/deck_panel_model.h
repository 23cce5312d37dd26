// The deck panel model of the buffeting path: the panel geometry of the
// section outlines and the station table of the span groups, both derived
// from "ParameterInput.dat" (read by input/buffeting_parameter_file.h), and
// the lookup of the stations' bridge nodes. No run path calls these routines.
#pragma once

#include <cstdint>

#include "model/buffeting_wind_data.h"
#include "model/run_context.h"

namespace tb {

// Reads "ParameterInput.dat" (read_buffeting_parameter_file, which leaves the
// file open on unit_parameter_input), then derives into b the
// station table (node numbers as read) and the panel geometry. The file must
// be complete and consistent; anything else stops the run with a data error.
void read_buffeting_wind_parameters(RunContext& ctx, BuffetingWindData& b);

// Replaces the node numbers of every station by their positions in the bridge
// node list, for the rows of the section that the station's row-1 node number
// selects. A number the bridge lacks stops the run (node number outside the
// definition). Runs once, right after the reader.
void locate_buffeting_wind_node(RunContext& ctx, BuffetingWindData& b);

// Section id of the last span group whose row-1 range (both ends included)
// holds the node number; 0 when no group holds it.
std::int32_t buffeting_node_section(const BuffetingWindData& b, std::int64_t node_number);

// Span group whose stations include station column k; 0 when none does.
std::int32_t buffeting_station_group(const BuffetingWindData& b, std::int64_t station);

}  // namespace tb
