#include "track/track_model.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "input/rail_location_checks.h"
#include "input/rail_locations.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "numerics/interpolation.h"
#include "numerics/truncation.h"
#include "platform/stop.h"
#include "platform/texts.h"
#include "track/track_build_steps.h"
#include "track/track_value_warnings.h"

namespace tb {

namespace {

// Nodes of track i at the spacing: int(length / spacing) + 1, the length
// being that from its first to its last control point. A count beyond the
// 32-bit range, or a node table (fifteen values a node on every track) beyond
// the memory, is an input error of the last control point, which lies too far
// from the first.
std::int32_t track_node_count_for(RunContext& ctx, std::int32_t i, float spacing) {
  const TrackModel& tm = ctx.track;
  const std::int32_t last = tm.control_point_count(i);
  const float first_s = tm.control_points(i, 1, 6), last_s = tm.control_points(i, last, 6);
  const float q = std::fabs(last_s - first_s) / spacing;
  const auto too_far = [&](const std::string& problem) {
    stop_with_bad_value(ctx, rails_location_file, ctx.control.unit_rails_location,
                        "track " + std::to_string(i) + ", control point " + std::to_string(last),
                        "arc length " + value_text(last_s) + problem);
  };
  if (!(q < 2147483520.0f))
    too_far(", must lie within " + value_text(2147483520.0f * spacing) + " m of control point 1 (" +
            value_text(first_s) + ") for a 32-bit count of track nodes " + value_text(spacing) + " m apart");
  const std::int32_t nodes = truncate_to_int32(q) + 1;
  if (15.0 * sizeof(float) * nodes * tm.track_count > static_cast<double>(memory_limit_bytes()))
    too_far(", " + std::to_string(nodes) + " track nodes " + value_text(spacing) + " m apart from control point 1 (" +
            value_text(first_s) + "), more than the memory holds for " + std::to_string(tm.track_count) +
            " tracks");
  return nodes;
}

// How far the step of arc length between two control points may fall short
// of the straight horizontal distance between them (the chord) before the
// two contradict each other. An arc is never shorter than its chord, and on
// a curve of radius R an arc of length L exceeds it by only L^3 / (24 R^2):
// the allowance is for the values as written. 3 cm for the six values
// compared (x, lateral position and arc length of both points), each written
// to the centimetre or better; plus 0.05 mm per metre of each value, for
// values of 100 m and more written with five significant digits (and the
// single precision they are held in); plus 1 mm per metre of the chord, for
// an arc length taken within 0.1 %, such as the x distance on a track within
// 2.5 degrees of the x axis.
double chord_allowance(double chord, const double (&values)[6]) {
  double magnitude = 0.0;
  for (double v : values) magnitude += std::fabs(v);
  return 0.03 + 5.0E-5 * magnitude + 1.0E-3 * chord;
}

// The direction angle of a control point is the heading of the line toward
// increasing arc length, from +x toward +z. The chord from a point to the
// next, taken toward increasing arc length, lies off the tangent at either
// end by less than the line turns between them: at most the larger
// curvature of the two points times half the step of arc length (exactly
// that for a circular arc; a transition curve's chord lies two thirds of
// that from the tangent at its sharper end, a third at the other). The
// allowance is that, or half the turn between the two direction angles where
// that is larger (for a curve whose curvature column is left 0: a transition
// curve's chord lies two thirds of its turn from the tangent at the sharper
// end, a sixth of the turn more than half, which the fixed part covers for
// turns up to 0.3 rad between two points); plus 0.05 rad (3 degrees) for
// angles written with few digits; plus the rounding of the two positions
// across the chord, 1 cm plus 0.05 mm per metre of the largest coordinate
// each.
constexpr double kDirectionAllowance = 0.05;

struct DirectionCheck {
  bool defined;          // false for two points at one place, which no chord joins
  double chord_heading;  // toward increasing arc length
  double allowance;
};

// Segment j of track i; column 1 still holds x, and the lateral coordinate is
// column 3 in either axis convention.
DirectionCheck direction_check(const TrackModel& tm, std::int32_t i, std::int32_t j) {
  const double x1 = tm.control_points(i, j, 1), x2 = tm.control_points(i, j + 1, 1);
  const double z1 = tm.control_points(i, j, 3), z2 = tm.control_points(i, j + 1, 3);
  const double chord = std::hypot(x2 - x1, z2 - z1);
  if (!(chord > 0.0)) return {false, 0.0, 0.0};
  const double ds = static_cast<double>(tm.control_points(i, j + 1, 6)) - tm.control_points(i, j, 6);
  const double toward = ds > 0.0 ? 1.0 : -1.0;
  const double heading = std::atan2(toward * (z2 - z1), toward * (x2 - x1)) + 0.0;  // no -0
  const double curvature = std::max(std::fabs(tm.control_points(i, j, 5)), std::fabs(tm.control_points(i, j + 1, 5)));
  const double turn = std::max(curvature * std::fabs(ds),
                               std::fabs(direction_turn(tm.control_points(i, j, 4), tm.control_points(i, j + 1, 4))));
  const double largest = std::max({std::fabs(x1), std::fabs(x2), std::fabs(z1), std::fabs(z2)});
  const double rounding = 2.0 * (0.01 + 5.0E-5 * largest) / chord;
  return {true, heading, 0.5 * turn + kDirectionAllowance + rounding};
}

// The arc lengths of every track run strictly one way, the way of its first
// two points, and each step of arc length spans at least the chord between
// the two points (within the rounding allowance). Points given with too
// short an arc length compress the track: the bridge's interface nodes,
// measured along the tangents, crowd onto the wrong stations.
void check_control_point_order(RunContext& ctx) {
  const TrackModel& tm = ctx.track;
  const std::int32_t unit = ctx.control.unit_rails_location;
  for (std::int32_t i = 1; i <= tm.track_count; ++i) {
    const std::int32_t n = tm.control_point_count(i);
    const bool ascending = tm.control_points(i, 2, 6) - tm.control_points(i, 1, 6) > 0.0f;
    for (std::int32_t j = 1; j <= n - 1; ++j) {
      const float s1 = tm.control_points(i, j, 6), s2 = tm.control_points(i, j + 1, 6);
      const float d = s2 - s1;
      const std::string record = "track " + std::to_string(i) + ", control point " + std::to_string(j + 1);
      const auto coordinate_error = [&] {
        ctx.console.formatted("(I3,A,I3,A)",
                              {i, text::track_number_suffix, j + 1, text::control_point_coordinate_error});
      };
      if (ascending ? d <= 0.0f : d >= 0.0f) {
        coordinate_error();
        stop_with_bad_value(ctx, rails_location_file, unit, record,
                            "arc length " + value_text(s2) + " after " + value_text(s1) +
                                ", must rise or fall strictly from point to point, as from point 1 to point 2");
      }
      // Column 1 still holds x here; the lateral coordinate is column 3 in
      // either axis convention.
      const double x1 = tm.control_points(i, j, 1), x2 = tm.control_points(i, j + 1, 1);
      const double z1 = tm.control_points(i, j, 3), z2 = tm.control_points(i, j + 1, 3);
      const double chord = std::hypot(x2 - x1, z2 - z1);
      const double arc = std::fabs(static_cast<double>(s2) - static_cast<double>(s1));
      const double allowance = chord_allowance(chord, {x1, x2, z1, z2, s1, s2});
      if (arc < chord - allowance) {
        coordinate_error();
        stop_with_bad_value(
            ctx, rails_location_file, unit, record,
            "arc length " + value_text(s2) + " after " + value_text(s1) + ": " +
                value_text(static_cast<float>(arc)) + " m along the track from control point " + std::to_string(j) +
                ", less than the " + value_text(static_cast<float>(chord)) +
                " m straight horizontal distance between the two points (x and lateral position) by more than the "
                "rounding allowance of " +
                value_text(static_cast<float>(allowance)) + " m");
      }
    }
  }
}

// The direction angles agree with the headings of the chords between the
// control points (direction_check), checked once the arc lengths are known
// to run one way: an angle turned half round measures every interface node
// from its station the wrong way, to the mirror of its station.
void check_direction_angles(RunContext& ctx) {
  const TrackModel& tm = ctx.track;
  const bool vertical_is_z = ctx.solution.bridge_vertical_is_z == 1;
  for (std::int32_t i = 1; i <= tm.track_count; ++i) {
    for (std::int32_t j = 1; j <= tm.control_point_count(i) - 1; ++j) {
      const DirectionCheck dc = direction_check(tm, i, j);
      if (!dc.defined) continue;
      for (const std::int32_t p : {j, j + 1}) {
        const double given = tm.control_points(i, p, 4);
        const double apart = std::fabs(direction_turn(dc.chord_heading, given));
        if (apart <= dc.allowance) continue;
        // In the axes of the file: with the vertical axis as z the angle
        // turns toward +y, and was read with the other sign.
        const double sign = vertical_is_z ? -1.0 : 1.0;
        const bool rising = tm.control_points(i, j + 1, 6) > tm.control_points(i, j, 6);
        const std::int32_t from = rising ? j : j + 1, to = rising ? j + 1 : j;
        stop_with_bad_value(
            ctx, rails_location_file, ctx.control.unit_rails_location,
            "track " + std::to_string(i) + ", control point " + std::to_string(p),
            "direction angle " + value_text(static_cast<float>(sign * given)) + " rad, against the heading " +
                rounded_text(sign * dc.chord_heading + 0.0) + " rad of the chord from control point " +
                std::to_string(from) + " to control point " + std::to_string(to) +
                " (toward increasing arc length): " + rounded_text(apart) + " rad apart, more than the " +
                rounded_text(dc.allowance) +
                " rad that the turn of the line between them and the rounding of the values allow; the direction "
                "angle is the heading of the track toward increasing arc length, measured from +x toward +" +
                (vertical_is_z ? "y" : "z"));
      }
    }
  }
}

// Nodes every track_node_spacing from the smaller end arc length, and the
// line geometry of the control points interpolated at them (window of up to
// three points): vertical and lateral position, direction angle, curvature,
// cant.
void build_node_table(RunContext& ctx, const Array1<std::int32_t>& own_node_count) {
  TrackModel& tm = ctx.track;
  const std::int32_t rows = tm.track_node_count;
  const float h = tm.track_node_spacing;
  std::vector<float> s, y;
  for (std::int32_t i = 1; i <= tm.track_count; ++i) {
    const std::int32_t n = tm.control_point_count(i);
    const float s0 = std::min(tm.control_points(i, 1, 6), tm.control_points(i, n, 6));
    for (std::int32_t k = 1; k <= own_node_count(i); ++k) {
      tm.track_nodes(k, 1, i) = static_cast<float>(k - 1) * h + s0;
      tm.track_nodes(k, 4, i) = tm.track_nodes(k, 1, i);
    }
    s.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    for (std::int32_t j = 1; j <= n; ++j) s[j - 1] = tm.control_points(i, j, 6);
    const std::int32_t window = std::min(n, 3);
    constexpr int kFromTo[5][2] = {{2, 2}, {3, 3}, {4, 14}, {5, 12}, {7, 15}};
    for (const auto& ft : kFromTo) {
      for (std::int32_t j = 1; j <= n; ++j) y[j - 1] = tm.control_points(i, j, ft[0]);
      if (!lagrange_interpolate(n, rows, window, s.data(), y.data(), tm.track_nodes.at_ptr(1, 1, i),
                                tm.track_nodes.at_ptr(1, ft[1], i)))
        stop_with_too_few_points(ctx, {rails_location_file, ctx.control.unit_rails_location, "control points"}, n,
                                 window);
    }
    // Cants within 1 rad at the points can overshoot it between them, where
    // the curve through three points bulges.
    for (std::int32_t k = 1; k <= own_node_count(i); ++k) {
      const float cant = tm.track_nodes(k, 15, i), at = tm.track_nodes(k, 1, i);
      if (std::fabs(cant) <= kCantLimit) continue;
      std::int32_t j = 1;
      while (j < n - 1 && (at - s[j - 1]) * (at - s[j]) > 0.0f) ++j;
      stop_with_bad_value(ctx, rails_location_file, ctx.control.unit_rails_location,
                          "track " + std::to_string(i) + ", control points " + std::to_string(j) + " and " +
                              std::to_string(j + 1),
                          "cants " + value_text(tm.control_points(i, j, 7)) + " and " +
                              value_text(tm.control_points(i, j + 1, 7)) + ", which the curve through the points "
                              "carries to " + value_text(cant) + " at arc length " + value_text(at) +
                              " m, beyond 1 rad (the track-geometry loads take the cant as the sine of its angle)");
    }
  }
}

}  // namespace

void build_track_model(RunContext& ctx) {
  TrackModel& tm = ctx.track;
  read_rail_locations(ctx);
  warn_of_implausible_rail_locations(ctx);

  const float h = tm.track_node_spacing;
  Array1<std::int32_t> own_node_count(tm.track_count);
  tm.track_node_count = 1;
  for (std::int32_t i = 1; i <= tm.track_count; ++i) {
    own_node_count(i) = track_node_count_for(ctx, i, h);
    tm.track_node_count = std::max(tm.track_node_count, own_node_count(i));
  }
  if (tm.modal_node_decimation < 1) tm.modal_node_decimation = 4;
  tm.coarse_node_count = tm.track_node_count / tm.modal_node_decimation;
  tm.coarse_node_spacing = h * static_cast<float>(tm.modal_node_decimation);
  // The wheel-rail interaction interpolates in windows of five track nodes and
  // between two coarse nodes of the mode-shape table.
  const std::int32_t modes = ctx.bridge.bridge_mode_count;
  if (tm.track_count >= 1 && (tm.track_node_count < 5 || (modes >= 1 && tm.coarse_node_count < 2)))
    stop_with_bad_value(ctx, rails_location_file, ctx.control.unit_rails_location, "header: track node spacing",
                        value_text(h) + ", gives the longest track " + std::to_string(tm.track_node_count) +
                            " nodes (" + std::to_string(tm.coarse_node_count) +
                            " for the mode shapes), too few for the interpolation along the track");

  const std::int32_t tracks = std::max(tm.track_count, 0);
  const CountSource nodes{rails_location_file, ctx.control.unit_rails_location, "header: track node spacing"};
  check_tables_fit_memory(ctx, nodes,
                          4.0 *
                              (2.0 * TrackModel::modal_vector_stride * std::max(modes, 0) * tm.coarse_node_count +
                               15.0 * tm.track_node_count) *
                              tracks);
  resize_from_counts(ctx, nodes, tm.track_modal_vectors, TrackModel::modal_vector_stride, modes, tm.coarse_node_count,
                     2, tm.track_count);
  resize_from_counts(ctx, nodes, tm.track_nodes, tm.track_node_count, 15, tm.track_count);

  tm.own_node_count = own_node_count;
  check_control_point_order(ctx);
  check_direction_angles(ctx);
  warn_of_curves_turned_the_wrong_way(ctx);
  build_node_table(ctx, own_node_count);
  const std::vector<InterfaceNodeOffset> offsets = place_interface_nodes_on_tracks(ctx);
  tabulate_track_mode_shapes(ctx, own_node_count);
  warn_of_interface_nodes_beyond_the_tracks(ctx);
  warn_of_tracks_far_from_their_bridge(ctx, offsets);
  warn_of_coarse_track_nodes(ctx);
  warn_of_tapers_longer_than_the_track(ctx, own_node_count);
  apply_rail_geometry_option(ctx, own_node_count);
  apply_irregularity_to_rails(ctx, own_node_count);
  compute_track_derivatives(ctx, own_node_count);
}

}  // namespace tb
