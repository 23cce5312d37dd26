// The track model built from "Rails_Location.dat": node tables of both rails
// of every track, the bridge interface nodes placed on the tracks, the bridge
// mode shapes carried onto the track nodes, and the irregularity laid onto
// the rails.
#pragma once

#include <cstdint>

#include "model/run_context.h"

namespace tb {

// Reads "Rails_Location.dat" (open on unit_rails_location; the reader is
// input/rail_locations.h) and builds every member of TrackModel from it:
// checks the control points against each other, lays the node tables,
// rewrites the interface nodes' rows of the bridge's node_coordinates and
// mode_shapes in the frame of their track, carries the mode shapes and the
// irregularity onto the rails. The reader closes the unit.
void build_track_model(RunContext& ctx);

}  // namespace tb
