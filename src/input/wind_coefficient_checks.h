// The checks of what "Wind_Coefficients.dat" holds (read by
// input/wind_coefficients.h), against physics and against the track: a mean
// wind that no wind has, or none in which trains run, and a turbulent field
// that ends short of a track. Each kind of finding gets one warning line that
// names the file, the record and the value, and the run goes on with it.
#pragma once

#include "model/run_context.h"

namespace tb {

// What no wind has, as typed in row 1: a direction beyond a full turn
// either way (an angle in degrees: 30 for 0.5236 rad), an air density
// outside 0.5 to 2 kg/m3 (1.225 at sea level, about 0.7 at 4000 m, 1.4 in the
// coldest air at sea level; 1225 is g/m3).
inline constexpr float kFullTurn = 6.2831855f;   // rad
inline constexpr float kThinnestAir = 0.5f;      // kg/m3
inline constexpr float kDensestAir = 2.0f;       // kg/m3

// The strongest mean wind in which trains run: lines close to traffic in
// mean winds of about 30 m/s, and 50 m/s is a hurricane's. 72 is 20 m/s
// typed in km/h.
inline constexpr float kStrongestRunningWind = 50.0f;  // m/s

// One warning line each for a wind direction beyond kFullTurn, an air
// density outside kThinnestAir to kDensestAir and a mean wind speed beyond
// kStrongestRunningWind, saying what each probably is. Made once row 1 is
// read and the wind is on.
void warn_of_implausible_mean_wind(RunContext& ctx);

// A track end beyond the field's last point by more than this (m) is not a
// field laid to the point with its values rounded to the centimetre.
inline constexpr float kFieldEndTolerance = 0.01f;

// With turbulence, one warning line when a track runs past the field's last
// point, start + (points - 1) x spacing (the spacing being the field's length
// over its number of points): from there on the turbulence lookup has no
// second point, and the turbulence stops in one step and is 0. A track that
// ends within the smoothing distance of row 4 beyond the last point (the
// length over which the file asks the field's ends to be tapered off; the
// example's field of 32 points over its 112 m track ends 3.5 m short, within
// its 10 m) loses less turbulence than the taper that the file asks for at
// the field's ends, and gets no line. The line
// names the track that reaches farthest and the number of points and the
// field length, at the same spacing, whose last point reaches its end. Made
// once the field is generated.
void warn_of_tracks_beyond_the_wind_field(RunContext& ctx);

}  // namespace tb
