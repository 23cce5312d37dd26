// Reader of "Wind_Coefficients.dat": mean wind, turbulence-field parameters,
// aerodynamic coefficient sets, vehicle coefficient sets at stations along
// the line, and the bridge node groups under wind.
//
// The file is read in two steps: rows 1 to 4 (the mean wind and the field
// parameters), then, once the turbulent wind field is generated from them,
// the rest. A stop for a field that cannot be generated, and the generation's
// progress lines, thus come before any message about the later rows.
#pragma once

#include <cstdint>

#include "model/run_context.h"

namespace tb {

// The points of the turbulent field lie this far apart along the line from
// the field's start (row 2): its length over its number of points (row 4).
inline float wind_field_point_spacing(float length, std::int32_t points) {
  return length / static_cast<float>(points);
}

// The field's last point, start + (points - 1) x spacing: a spacing before
// the start plus the length. From there on the turbulence lookup has no
// second point, and the turbulence is 0.
inline float last_wind_field_point(float start, float length, std::int32_t points) {
  return start + static_cast<float>(points - 1) * wind_field_point_spacing(length, points);
}

// Reads rows 1 to 4 of the file open on `unit` from its start into ctx.wind
// and refuses field parameters that the generation and the turbulence lookup
// cannot use (a roughness length, reference height, field length or cut-off
// frequency not above 0, no field point, or fewer than two with turbulence);
// the checks of the values against physics are
// input/wind_coefficient_checks.h. Returns whether the wind is on: a
// file that is not there (the console has said so), that is empty, or whose
// first row gives no positive mean wind speed and air density leaves it off,
// and is closed. A first row that does not read as numbers stops the run.
bool read_wind_field_parameters(RunContext& ctx, std::int32_t unit);

// Reads the rest of the file: the coefficient sets (row 5 on), the vehicle
// stations and their sets and the bridge node groups, the last two optional
// at the end of the file; refuses counts and set numbers that the file's own
// tables do not hold. The group nodes stay bridge node numbers. Closes the
// unit. A record whose length a count gives and that leaves numbers on its
// last line, and numbers after the last record, stop the run.
void read_wind_coefficient_tables(RunContext& ctx, std::int32_t unit);

}  // namespace tb
