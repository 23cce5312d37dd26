#include "input/rail_location_checks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "input/checks.h"
#include "input/read_errors.h"
#include "model/file_names.h"

namespace tb {

namespace {

// A value beyond what a track can have: the record that holds it, the value
// and the gauge of its track.
struct Implausible {
  std::string record;
  float value = 0.0f;
  float gauge = 0.0f;
};

// The sign of v: 1, -1, or 0 for 0.
int sign_of(double v) { return (v > 0.0) - (v < 0.0); }

// The axes of the file: with the vertical axis as z the reader turned the
// lateral axis, and with it the signs of the direction angles and
// curvatures; a message gives them as the file does.
struct FileAxes {
  float sign;           // the file's value of an angle or curvature, per stored value
  const char* lateral;  // the file's lateral axis
};

FileAxes file_axes(const RunContext& ctx) {
  return ctx.solution.bridge_vertical_is_z == 1 ? FileAxes{-1.0f, "y"} : FileAxes{1.0f, "z"};
}

// How segment j of track i (control points j and j + 1) turns toward
// increasing arc length: by its direction angles, and by its curvature (the
// mean of its two points' times the step of arc length).
struct SegmentTurn {
  double angles;
  double curvature;
  bool curvature_one_way;  // the curvature keeps its sign over the segment
};

SegmentTurn segment_turn(const TrackModel& tm, std::int32_t i, std::int32_t j) {
  const double k1 = tm.control_points(i, j, 5), k2 = tm.control_points(i, j + 1, 5);
  const double ds = static_cast<double>(tm.control_points(i, j + 1, 6)) - tm.control_points(i, j, 6);
  return {direction_turn(tm.control_points(i, j, 4), tm.control_points(i, j + 1, 4)),
          0.5 * (k1 + k2) * ds, k1 * k2 >= 0.0};
}

// The way the direction angles turn along increasing arc length over segment
// j (1 toward +z, -1 toward -z, 0 for a turn within the rounding).
int angles_turn_way(const TrackModel& tm, std::int32_t i, std::int32_t j) {
  const double turn = segment_turn(tm, i, j).angles;
  if (!(std::fabs(turn) > kTurnRounding)) return 0;
  const double ds = static_cast<double>(tm.control_points(i, j + 1, 6)) - tm.control_points(i, j, 6);
  return sign_of(turn) * sign_of(ds);
}

// The way the curve turns at control point p: the way its direction angles
// turn on the segments beside it where they show one (both the same way, or
// one and the other within the rounding), else the sign of its curvature.
int curve_way_at(const TrackModel& tm, std::int32_t i, std::int32_t p) {
  const int before = p > 1 ? angles_turn_way(tm, i, p - 1) : 0;
  const int after = p < tm.control_point_count(i) ? angles_turn_way(tm, i, p) : 0;
  if (before != 0 && after != 0 && before != after) return sign_of(tm.control_points(i, p, 5));
  if (before != 0 || after != 0) return before != 0 ? before : after;
  return sign_of(tm.control_points(i, p, 5));
}

std::string way_text(int way, const FileAxes& axes) {
  return std::string(way * axes.sign > 0.0f ? "+" : "-") + axes.lateral;
}

}  // namespace

double direction_turn(double from, double to) { return std::remainder(to - from, 2.0 * 3.14159265358979323846); }

std::string cant_readings(float cant, float gauge) {
  const float from_mm = std::asin(std::clamp(cant / 1000.0f / gauge, -1.0f, 1.0f));
  const float from_degrees = cant * 0.017453292f;
  return "as millimetres of rise across the gauge of " + value_text(gauge) + " m it would be " +
         rounded_text(from_mm) + " rad, as degrees " + rounded_text(from_degrees) + " rad";
}

void warn_of_implausible_rail_locations(RunContext& ctx) {
  const TrackModel& tm = ctx.track;
  const FileAxes axes = file_axes(ctx);
  FirstFinding<Implausible> curvatures, cants, gauges;
  for (std::int32_t i = 1; i <= tm.track_count; ++i) {
    const std::string track = "track " + std::to_string(i);
    const float gauge = tm.track_gauge(i);
    if (gauge < kNarrowestGauge || gauge > kWidestGauge)
      gauges.note({track + ": number of control points and gauge", gauge, gauge});
    for (std::int32_t j = 1; j <= tm.control_point_count(i); ++j) {
      const std::string point = track + ", control point " + std::to_string(j);
      const float cant = tm.control_points(i, j, 7), curvature = axes.sign * tm.control_points(i, j, 5);
      if (std::fabs(cant) > kSteepestCant) cants.note({point, cant, gauge});
      if (std::fabs(curvature) > kSharpestCurvature) curvatures.note({point, curvature, gauge});
    }
  }
  const CheckedFile file(ctx, rails_location_file, ctx.control.unit_rails_location);
  if (curvatures.any()) {
    const Implausible& c = curvatures.first();
    file.warn(c.record,
              {"curvature " + value_text(c.value) + " 1/m, a curve of radius " +
                   rounded_text(1.0 / std::fabs(c.value)) + " m",
               "sharper than the 100 m (0.01 1/m) of any railway curve" + curvatures.more_alike("control point"),
               "probably the radius typed for the curvature, which is 1/radius (a radius of " +
                   value_text(std::fabs(c.value)) + " m is a curvature of " + rounded_text(1.0 / std::fabs(c.value)) +
                   " 1/m)"});
  }
  if (cants.any()) {
    const Implausible& c = cants.first();
    file.warn(c.record, {"cant " + value_text(c.value) + " rad",
                         "beyond the 0.2 rad (11.5 degrees) of any railway track" + cants.more_alike("control point"),
                         "probably millimetres or degrees; the cant is an angle in radians, and " +
                             cant_readings(c.value, c.gauge)});
  }
  if (gauges.any()) {
    const Implausible& g = gauges.first();
    file.warn(g.record,
              {"gauge " + value_text(g.value) + " m",
               "outside the 0.5 to 2.5 m of any railway" + gauges.more_alike("track"),
               (g.value > kWidestGauge ? "probably millimetres (" + value_text(g.value / 1000.0f) + " m)"
                                       : std::string("probably not metres")) +
                   "; the gauge is the distance of the two contact points in metres (about 1.5 m on standard gauge)"});
  }
}

void warn_of_curves_turned_the_wrong_way(RunContext& ctx) {
  const TrackModel& tm = ctx.track;
  const FileAxes axes = file_axes(ctx);
  struct Place {
    std::int32_t track = 0, point = 0;
    int way = 0;  // the way the direction angles turn (curvatures), or the curve turns (cants)
  };
  FirstFinding<Place> curvatures, cants;
  for (std::int32_t i = 1; i <= tm.track_count; ++i) {
    for (std::int32_t j = 1; j < tm.control_point_count(i); ++j) {
      const SegmentTurn t = segment_turn(tm, i, j);
      if (t.curvature_one_way && std::fabs(t.curvature) > kTurnRounding && std::fabs(t.angles) > kTurnRounding &&
          sign_of(t.curvature) != sign_of(t.angles))
        curvatures.note({i, j, angles_turn_way(tm, i, j)});
    }
    for (std::int32_t p = 1; p <= tm.control_point_count(i); ++p) {
      const float cant = tm.control_points(i, p, 7);
      const int way = curve_way_at(tm, i, p);
      // A positive cant raises rail 1, on the -z side: the outer rail of a
      // curve toward +z.
      if (std::fabs(cant) > kCantRounding && way != 0 && sign_of(cant) != way) cants.note({i, p, way});
    }
  }
  const CheckedFile file(ctx, rails_location_file, ctx.control.unit_rails_location);
  if (curvatures.any()) {
    const auto [i, j, way] = curvatures.first();
    const auto angle = [&](std::int32_t p) { return rounded_text(axes.sign * tm.control_points(i, p, 4) + 0.0f); };
    const auto curvature = [&](std::int32_t p) { return rounded_text(axes.sign * tm.control_points(i, p, 5) + 0.0f); };
    file.warn("track " + std::to_string(i) + ", control points " + std::to_string(j) + " and " + std::to_string(j + 1),
              {"curvatures " + curvature(j) + " and " + curvature(j + 1) + " 1/m",
               "turning the track the other way than its direction angles " + angle(j) + " and " + angle(j + 1) +
                   " rad, which turn toward " + way_text(way, axes) + " along increasing arc length" +
                   curvatures.more_alike("segment"),
               "probably the curvature's sign: it is positive on a curve toward +" + std::string(axes.lateral) +
                   ", where the direction angle grows along increasing arc length"});
  }
  if (cants.any()) {
    const auto [i, p, way] = cants.first();
    // A positive cant raises rail 1, on the -z side: the file's +y side with
    // the vertical axis as z.
    file.warn("track " + std::to_string(i) + ", control point " + std::to_string(p),
              {"cant " + value_text(tm.control_points(i, p, 7)) + " rad on a curve toward " + way_text(way, axes),
               "raising the inner rail" + cants.more_alike("control point"),
               "probably the cant's sign: a positive cant raises rail 1, on the " + way_text(-1, axes) +
                   " side, the outer rail of a curve toward " + way_text(1, axes) +
                   " and the inner rail of one toward " + way_text(-1, axes)});
  }
}

}  // namespace tb
