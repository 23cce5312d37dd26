// Reader of "ParameterInput.dat", the deck panel model of the buffeting path:
// the section outlines of straight panels with linear pressures, and the span
// groups of node rows. Only the buffeting path (src/buffeting/), which no run
// calls, uses it; it is built with that path, not into the program.
#pragma once

#include "model/buffeting_wind_data.h"
#include "model/run_context.h"

namespace tb {

// Opens "ParameterInput.dat" in the working directory on
// unit_parameter_input and reads into b the header (number of
// sections, largest number of panels), the section records (id, reference
// point, panels with their ends, pressures and part code) and the span groups
// (section, node rows, first and last node numbers of each row), checking
// each count and id as it comes; leaves the file open. A record that cannot be
// read (also at the end of the file) or a value the panel model cannot use
// stops the run with a data error naming the record.
void read_buffeting_parameter_file(RunContext& ctx, BuffetingWindData& b);

}  // namespace tb
