#include "input/rail_locations.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "input/rail_location_checks.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"

namespace tb {

void read_rail_locations(RunContext& ctx) {
  TrackModel& tm = ctx.track;
  UnitTable& u = ctx.units;
  const std::int32_t unit = ctx.control.unit_rails_location;
  // Every record but the last (the rail geometry option, 0 when the file
  // ends before it) is needed.
  u.rewind(unit);
  read_record(ctx, rails_location_file, unit, {tm.track_node_spacing, tm.max_control_points},
              "header: track node spacing and largest number of control points");
  read_record(ctx, rails_location_file, unit, {tm.track_count}, "number of tracks");

  const std::int32_t tracks = tm.track_count;
  if (tm.max_control_points < 0)
    stop_with_bad_value(ctx, rails_location_file, unit, "header: largest number of control points",
                        std::to_string(tm.max_control_points) + ", must be 0 or more");
  if (tracks < 0)
    stop_with_bad_value(ctx, rails_location_file, unit, "number of tracks",
                        std::to_string(tracks) + ", must be 0 or more");
  check_count_fits_file(ctx, rails_location_file, unit, "number of tracks", "track count", tracks);
  const std::size_t tracks_line = last_read_line(u, unit);
  const CountSource header{rails_location_file, unit, "header and number of tracks"};
  check_tables_fit_memory(ctx, header, 28.0 * std::max(tracks, 0) * std::max(tm.max_control_points, 0));
  resize_from_counts(ctx, header, tm.control_points, tracks, tm.max_control_points, 7);
  resize_from_counts(ctx, header, tm.control_point_count, tracks);
  resize_from_counts(ctx, header, tm.track_gauge, tracks);
  tm.track_gauge.fill(1.5f);
  const bool vertical_is_z = ctx.solution.bridge_vertical_is_z == 1;
  std::size_t last_points_line = 0;  // the line of the last track's control point count
  for (std::int32_t i = 1; i <= tracks; ++i) {
    const std::string track = "track " + std::to_string(i);
    const CountedRecord header = counted_entry("track", i, tracks, tracks_line, "number of control points and gauge");
    read_record(ctx, rails_location_file, unit, {tm.control_point_count(i), tm.track_gauge(i)}, header);
    const std::size_t points_line = last_read_line(u, unit);
    last_points_line = points_line;
    // The rails lie half the gauge to either side of the centre line, rail 1
    // on the side of negative lateral offsets: a gauge of 0 puts both on the
    // centre line, a negative one swaps them.
    if (!(tm.track_gauge(i) > 0.0f))
      stop_with_bad_value(ctx, rails_location_file, unit, track + ": number of control points and gauge",
                          "gauge " + value_text(tm.track_gauge(i)) +
                              " m, must be above 0 (the distance between the contact points of the two rails)");
    // A track needs a segment.
    if (tm.control_point_count(i) < 2)
      stop_with_bad_value(ctx, rails_location_file, unit, track + ": number of control points",
                          std::to_string(tm.control_point_count(i)) + ", must be 2 or more");
    for (std::int32_t j = 1; j <= tm.control_point_count(i); ++j) {
      if (j > tm.max_control_points)
        stop_with_bad_value(ctx, rails_location_file, unit, track + ": number of control points and gauge",
                            std::to_string(tm.control_point_count(i)) + " control points, must be at most " +
                                std::to_string(tm.max_control_points) + " (the header's largest)");
      float row[7] = {};
      const CountedRecord point_record = counted_entry("control point", j, tm.control_point_count(i), points_line, track);
      read_record(ctx, rails_location_file, unit, {ReadTarget::reals(row, 7)}, point_record);
      for (int c = 0; c < 7; ++c) tm.control_points(i, j, c + 1) = row[c];
      const std::string point = track + ", control point " + std::to_string(j);
      if (!(std::fabs(row[6]) <= kCantLimit))
        stop_with_bad_value(ctx, rails_location_file, unit, point,
                            "cant " + value_text(row[6]) +
                                ", must lie within -1 to 1 rad (the track-geometry loads take it as the sine of the "
                                "cant angle): the cant is an angle in radians, and " +
                                cant_readings(row[6], tm.track_gauge(i)));
      if (vertical_is_z) {
        // (y, z) = (z, -y); the direction angle and the curvature turn with
        // the lateral axis.
        const float y = tm.control_points(i, j, 2), z = tm.control_points(i, j, 3);
        tm.control_points(i, j, 2) = z;
        tm.control_points(i, j, 3) = -y;
        tm.control_points(i, j, 4) = -tm.control_points(i, j, 4);
        tm.control_points(i, j, 5) = -tm.control_points(i, j, 5);
      }
    }
  }
  // The option stands alone on the line after the last track's last
  // control point: a control point count lowered leaves the line of a point
  // to the option, which would take its x.
  const std::string option_layout =
      tracks > 0 ? "the option stands alone on the line after the " + std::to_string(tm.control_point_count(tracks)) +
                       " control points of track " + std::to_string(tracks) + ", whose count stands on line " +
                       std::to_string(last_points_line) +
                       " (a line of seven numbers there is a control point beyond that count)"
                 : std::string();
  if (read_record_unless_at_end(ctx, rails_location_file, unit, {tm.track_option}, "rail geometry option",
                                option_layout))
    // The option is the file's last record: a number after it is a value that
    // no count takes (a track's control points beyond its count).
    check_nothing_after_last_record(ctx, rails_location_file, unit, "rail geometry option");
  if (tm.track_option != 0 && tm.track_option != 1)
    stop_with_bad_value(ctx, rails_location_file, unit, "rail geometry option",
                        std::to_string(tm.track_option) +
                            ", must be 0 (the irregularity only) or 1 (the line's own geometry as well)");
  if (!(tm.track_node_spacing > 0.0f))
    stop_with_bad_value(ctx, rails_location_file, unit, "header: track node spacing",
                        value_text(tm.track_node_spacing) + ", must be above 0");

  // Interface nodes need a track to lie on.
  if (tracks < 1 && ctx.bridge.interface_node_count > 0)
    stop_with_bad_value(ctx, rails_location_file, unit, "number of tracks",
                        std::to_string(tracks) + ", must be 1 or more for the bridge's interface nodes");
  u.close(unit);
}

}  // namespace tb
