// Warnings for track values that a run can take but that no track has, or
// that the track's nodes cannot follow: an irregularity far rougher than the
// roughest track class, a node spacing too coarse for the irregularity's
// shortest waves, end tapers longer together than the track. Each kind gets one line that names the file, the
// record and the value, and the run goes on with it.
#pragma once

#include <cstdint>

#include "model/run_context.h"
#include "platform/array.h"

namespace tb {

// A profile three times as rough as the roughest track class (spectrum code
// 1) over the same wavelengths is none that any track has: the poorest track
// on which trains run at all is class 1, and a scale factor or samples typed
// for millimetres make the profile a thousand times its size.
inline constexpr double kRoughestClassFactor = 3.0;

// One warning line per kind of irregularity (vertical profile, alignment,
// cross level) whose scaled profile, columns 2 to 4 of the profile as
// scaled and before its filter, has an rms beyond kRoughestClassFactor times
// the rms that spectrum code 1 gives over the wavelengths min_wavelength to
// max_wavelength of record 2 (at the lines of the profile's own length).
// Nothing is checked when record 2 gives no such range (a stored profile
// whose wavelengths are not above 0 and the shortest below the longest).
// `stored` tells a stored profile (its samples may be in another unit) from
// a generated one.
void warn_of_implausible_irregularity(RunContext& ctx, bool stored, float min_wavelength, float max_wavelength);

// One warning line when the track node spacing is longer than half the
// shortest wavelength that the irregularity carries: the rails, taken at the
// nodes, miss its shorter waves. (A bridge meshed finer than the track asks
// nothing more of it: its mode shapes vary smoothly over many track nodes,
// which take them where they stand.)
void warn_of_coarse_track_nodes(RunContext& ctx);

// One warning line when the two end tapers of the irregularity together are
// longer than a track: they meet, and the irregularity nowhere on the track
// reaches its full size.
void warn_of_tapers_longer_than_the_track(RunContext& ctx, const Array1<std::int32_t>& own_node_count);

}  // namespace tb
