/*
 * Warns about row 1 values of the wind coefficients file that look typed in other units, and about
 * a turbulent field whose last point lies short of a track's end, without stopping the run. Both
 * checks build a CheckedFile on the file's unit and hand warn a record label and three texts: the
 * value, the bound it crosses and what it probably is. The field check reads the spacing from
 * ctx.wind_field, so that spacing must already be set when it is called.
 */
#include "input/wind_coefficient_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "input/checks.h"
#include "input/read_errors.h"
#include "input/wind_coefficients.h"
#include "model/file_names.h"

namespace tb {

void warn_of_implausible_mean_wind(RunContext& ctx) {
  const WindParameters& w = ctx.wind;
  const CheckedFile file(ctx, wind_coefficients_file, ctx.control.unit_wind_coefficients);
  const char* record = "row 1, air density, mean wind speed and direction";
  // fabs catches a direction past a full turn either way; the value times pi/180 is what it would
  // be if typed in degrees.
  if (std::fabs(w.wind_direction) > kFullTurn)
    file.warn(record, {"wind direction " + value_text(w.wind_direction) + " rad",
                       "beyond the 2 pi (6.283 rad) of a full turn",
                       "probably degrees (" + rounded_text(w.wind_direction * 0.017453292f) +
                           " rad); the direction is an angle in radians"});
  // The value divided and multiplied by 1000 are each tested against the same range, so 1225 reads
  // as g/m3 (1.225 kg/m3) and 0.001225 as g/cm3 or t/m3; a value that fits neither keeps the
  // general advice.
  if (w.air_density < kThinnestAir || w.air_density > kDensestAir) {
    const float per_thousand = w.air_density / 1000.0f, by_thousand = w.air_density * 1000.0f;
    std::string probably = "probably not kg/m3; air at sea level has 1.225 kg/m3";
    if (per_thousand >= kThinnestAir && per_thousand <= kDensestAir)
      probably = "probably g/m3 (" + value_text(per_thousand) + " kg/m3)";
    else if (by_thousand >= kThinnestAir && by_thousand <= kDensestAir)
      probably = "probably g/cm3 or t/m3 (" + value_text(by_thousand) + " kg/m3)";
    file.warn(record,
              {"air density " + value_text(w.air_density) + " kg/m3", "outside the 0.5 to 2 kg/m3 of air", probably});
  }
  if (w.mean_wind_speed > kStrongestRunningWind) {
    // Example: 72 typed for 20 m/s in km/h gives 72 / 3.6 = 20, within the bound, so the line says
    // km/h; 200 gives 55.6, still beyond 50, so it says only "probably not m/s".
    const float from_kmh = w.mean_wind_speed / 3.6f;
    file.warn(record, {"mean wind speed " + value_text(w.mean_wind_speed) + " m/s",
                       "beyond the 50 m/s of any wind in which trains run (lines close at about 30 m/s)",
                       (from_kmh <= kStrongestRunningWind
                            ? "probably km/h (" + rounded_text(from_kmh) + " m/s)"
                            : std::string("probably not m/s")) +
                           "; the mean wind speed is in m/s"});
  }
}

namespace {

// The most points beyond those that the distance to the track's end asks
// for that the advice of the line tries, for the rounding of the spacing.
constexpr std::int32_t kSpareFieldPoints = 64;

}  // namespace

void warn_of_tracks_beyond_the_wind_field(RunContext& ctx) {
  const WindParameters& w = ctx.wind;
  const TrackModel& tm = ctx.track;
  // Only a field with both the wind and turbulence on is checked.
  if (w.wind_on != 1 || w.turbulence_option != 1) return;
  const float start = w.wind_field_start;
  // The smoothing distance widens the allowed overshoot beyond the last point when it is larger
  // than the centimetre tolerance.
  const float tolerance = std::max(kFieldEndTolerance, w.smoothing_distance);
  const auto short_of = [&](float track_end, std::int32_t points, float length, float beyond) {
    return track_end > last_wind_field_point(start, length, points) + beyond;
  };
  struct Track {
    std::int32_t track = 0;
    float end = 0.0f;
  };
  FirstFinding<Track> beyond;  // keeps the farthest
  for (std::int32_t i = 1; i <= tm.track_count; ++i) {
    // The larger of column 6 of the track's first and last control points is taken as the track's
    // end, so a track laid in either direction is measured at its far end.
    const float track_end =
        std::max(tm.control_points(i, 1, 6), tm.control_points(i, tm.control_point_count(i), 6));
    if (short_of(track_end, w.wind_point_count, w.wind_field_length, tolerance))
      beyond.note({i, track_end}, track_end > beyond.first().end);
  }
  if (!beyond.any()) return;
  const auto [farthest, farthest_end] = beyond.first();
  const float spacing = ctx.wind_field.wind_point_spacing;
  // The field at the same spacing whose last point reaches the track's end:
  // from the points that the distance asks for, as many more as the single
  // precision of the generation's spacing needs (a few at most).
  const double asked = std::min(std::ceil(static_cast<double>(farthest_end - start) / spacing) + 1.0,
                                 static_cast<double>(INT32_MAX) - kSpareFieldPoints);
  // The advice never offers fewer than one point more than the file already has.
  std::int64_t points = std::max<std::int64_t>(w.wind_point_count + std::int64_t{1}, static_cast<std::int64_t>(asked));
  float length = static_cast<float>(points) * spacing;
  // Float rounding of the spacing can leave the recomputed last point just short; points are added
  // one at a time, at most kSpareFieldPoints times, until it lies within the centimetre tolerance.
  for (std::int32_t more = 0;
       more < kSpareFieldPoints && short_of(farthest_end, static_cast<std::int32_t>(points), length, kFieldEndTolerance);
       ++more) {
    ++points;
    length = static_cast<float>(points) * spacing;
  }
  // Uses the centimetre tolerance, not the smoothing distance: a track that ends by start plus
  // length means the field's end was probably set at the track's end, with its last point a
  // spacing before it.
  const bool laid_to_the_end = !(farthest_end > start + w.wind_field_length + kFieldEndTolerance);
  CheckedFile(ctx, wind_coefficients_file, ctx.control.unit_wind_coefficients)
      .warn("row 4, field parameters",
            {"field of " + std::to_string(w.wind_point_count) + " points over " + value_text(w.wind_field_length) +
                 " m from " + value_text(start) + " m (row 2), its last point at " +
                 value_text(last_wind_field_point(start, w.wind_field_length, w.wind_point_count)) + " m",
             "short of track " + std::to_string(farthest) + ", which runs to " + value_text(farthest_end) + " m" +
                 beyond.more_alike("track") +
                 (tolerance > kFieldEndTolerance
                      ? ", beyond the last point by more than the smoothing distance of " + value_text(tolerance) + " m"
                      : std::string()) +
                 ": the points lie " + value_text(spacing) +
                 " m apart, the length over the number of points, and from the last one on the turbulence stops "
                 "in one step and is 0",
             std::string(laid_to_the_end ? "probably a field laid to the track's end, whose last point lies a "
                                           "spacing before the start plus the length"
                                         : "probably a field too short for the track") +
                 "; " + std::to_string(points) + " points over " + value_text(length) + " m (the same spacing) reach " +
                 "its end"});
}

}  // namespace tb
