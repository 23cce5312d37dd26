// The checks of what "Rails_Location.dat" holds (read by
// input/rail_locations.h), against itself and against physics: values that
// no railway has, and curves turned the wrong way. Each kind of finding gets
// one warning line that names the file, the first record and the value and
// counts the rest, and the run goes on with the values as they stand.
#pragma once

#include <string>

#include "model/run_context.h"

namespace tb {

// What no railway track has, as typed: a curve sharper than a radius of
// 100 m (a curvature above 0.01 1/m), a cant above 0.2 rad (11.5 degrees; the
// largest cant in service is near 0.12 rad, 180 mm on standard gauge), a
// gauge outside 0.5 to 2.5 m.
inline constexpr float kSharpestCurvature = 0.01f;  // 1/m
inline constexpr float kSteepestCant = 0.2f;        // rad
inline constexpr float kNarrowestGauge = 0.5f;      // m
inline constexpr float kWidestGauge = 2.5f;         // m

// A turn of the direction angles between two control points, or of the
// curvature over them, of at most this much (rad) may be the rounding of
// angles written with three decimals (0.0005 each): it shows no way of
// turning. A cant of at most this much (rad, 1.5 mm across standard gauge)
// raises no rail that a wheel feels.
inline constexpr float kTurnRounding = 0.002f;
inline constexpr float kCantRounding = 0.001f;

// The turn from direction angle `from` to `to` (rad), within half a turn
// either way: the angles of one heading may differ by whole turns.
double direction_turn(double from, double to);

// A cant read as millimetres of rise across the gauge and as degrees: what
// the value would be in radians, read either way, for a message on a cant
// typed in another unit.
std::string cant_readings(float cant, float gauge);

// One warning line per kind: a curvature above kSharpestCurvature (probably
// the radius typed for it), a cant above kSteepestCant (millimetres or
// degrees), a gauge outside kNarrowestGauge to kWidestGauge (millimetres).
// Made on the control points as read, in the file's axes.
void warn_of_implausible_rail_locations(RunContext& ctx);

// One warning line when the curvature of two neighbouring control points
// turns the track the other way than their direction angles do (a curvature
// whose sign was lost or reversed: the track-geometry loads then push the
// vehicles toward the inside of the curve), and one when a cant raises the
// inner rail of its curve (the cant's sign reversed: the loads of the cant
// add to those of the curve instead of balancing them). The way a curve
// turns at a point is the way its direction angles turn there, where they
// turn by more than kTurnRounding, else the sign of its curvature. Made once
// the arc lengths are known to run one way.
void warn_of_curves_turned_the_wrong_way(RunContext& ctx);

}  // namespace tb
