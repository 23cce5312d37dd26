// Reader of "Rails_Location.dat": the track node spacing and the largest
// number of control points, the number of tracks, per track its number of
// control points, its gauge and its control points, and last the rail
// geometry option.
#pragma once

#include "model/run_context.h"

namespace tb {

// The largest cant, in rad, that a control point may give and the curve
// through the points may carry between them: the track-geometry loads take
// the cant at a wheel as the sine of the cant angle, and the cosine
// sqrt(1 - s^2) that they form from it is not a number beyond 1.
inline constexpr float kCantLimit = 1.0f;

// Reads the file open on unit_rails_location from its start into the control
// points, counts, gauges and rail geometry option of ctx.track, and closes
// it. With the bridge files given with the vertical axis as z, each point's
// vertical and lateral coordinates are turned to the y-up axes, and its
// direction angle and curvature with the lateral axis. Counts, gauges, cants
// and the option that no track can have stop the run, as does a file without
// a track for the bridge's interface nodes. The checks of the values read
// against physics are input/rail_location_checks.h.
void read_rail_locations(RunContext& ctx);

}  // namespace tb
