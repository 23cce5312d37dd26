// Warnings for track values that a run can take but that no track has, or
// that the track's nodes cannot follow: an irregularity far rougher than the
// roughest track class, a node spacing too coarse for the irregularity's
// shortest waves, interface nodes beyond the ends of the tracks or far from
// them, end tapers longer together than the track. Each kind gets one line that names the file, the
// record and the value, and the run goes on with it.
#pragma once

#include <cstdint>
#include <vector>

#include "model/run_context.h"
#include "platform/array.h"
#include "track/track_build_steps.h"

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

// One warning line for the interface nodes whose arc length lies more than
// 1 cm beyond the ends of their track, where no rail runs: how many and
// which (runs of consecutive node numbers, the first few), at what arc
// lengths, and where the tracks run.
void warn_of_interface_nodes_beyond_the_tracks(RunContext& ctx);

// How far from the centre line of its track a deck carries it: the outer
// tracks of a four-track deck lie 7.5 m to either side of its axis, and a
// deck's nodes (its girder's axis, the chord that carries the track) lie a
// few metres below its rails at most.
inline constexpr float kFarthestTrackFromDeck = 10.0f;  // m

// One warning line when an interface node stood farther than
// kFarthestTrackFromDeck from the centre line of its track, across it or up
// or down, before it was placed on it (its motion is carried over that
// distance to the rails): a track height in another datum (101.6 for 1.6 m),
// or the track's vertical and lateral coordinates swapped on a bridge
// modelled at its elevation. The line names the farthest node and counts
// the rest.
void warn_of_tracks_far_from_their_bridge(RunContext& ctx, const std::vector<InterfaceNodeOffset>& offsets);

// One warning line when the two end tapers of the irregularity together are
// longer than a track: they meet, and the irregularity nowhere on the track
// reaches its full size.
void warn_of_tapers_longer_than_the_track(RunContext& ctx, const Array1<std::int32_t>& own_node_count);

}  // namespace tb
