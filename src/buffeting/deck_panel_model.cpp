/*
 * Turns the parsed span groups and section outlines into the tables that the buffeting forces
 * read. It builds a station table with the node number of every row at every station. It also
 * derives each panel's length, unit normal, arms and pressure end shares.
 * read_buffeting_wind_parameters runs the file reader, then the station table, then the geometry.
 * locate_buffeting_wind_node must come after it, because it overwrites the table's node numbers in
 * place with bridge node positions. buffeting_node_section and buffeting_station_group map a node
 * number or a station column back to its span group. Each invalid value stops the run through a
 * no-return error call, so later steps can rely on the checks made before them.
 */
#include "buffeting/deck_panel_model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "input/buffeting_parameter_file.h"
#include "input/node_search.h"
#include "input/read_errors.h"
#include "model/file_names.h"

namespace tb {

namespace {

// A value of "ParameterInput.dat" that the panel model cannot use.
[[noreturn]] void parameter_bad_value(RunContext& ctx, const RecordName& record, const std::string& problem) {
  // Never returns, so each caller's later casts and indexing may assume that the value it checked
  // holds.
  stop_with_bad_value(ctx, buffeting_parameters_file, ctx.control.unit_parameter_input, record, problem);
}

// Stations of every group from its row 1 (the other rows' last node numbers
// are not consulted), and the node number of every row at every station.
void build_station_table(RunContext& ctx, BuffetingWindData& b) {
  const std::int32_t ng = b.span_group_count;
  b.group_station_count.resize(ng);
  b.group_station_offset.resize(ng);
  std::int64_t total = 0;
  for (std::int32_t i = 1; i <= ng; ++i) {
    // Counted in 64 bits so the difference of two 32-bit node numbers cannot overflow; first 101
    // and last 110 give 10 stations.
    const std::int64_t count =
        static_cast<std::int64_t>(b.group_last_nodes(1, i)) - static_cast<std::int64_t>(b.group_first_nodes(1, i)) + 1;
    const std::string group = "span group " + std::to_string(i) + ", first and last nodes";
    if (count < 1)
      parameter_bad_value(ctx, group,
                          "last node " + std::to_string(b.group_last_nodes(1, i)) +
                              " of row 1, must not be below its first node " +
                              std::to_string(b.group_first_nodes(1, i)));
    // Every row runs over consecutive node numbers, which must stay numbers.
    for (std::int32_t r = 1; r <= b.group_row_count(i); ++r)
      if (static_cast<std::int64_t>(b.group_first_nodes(r, i)) + count - 1 > INT32_MAX)
        parameter_bad_value(ctx, group,
                            "first node " + std::to_string(b.group_first_nodes(r, i)) + " of row " + std::to_string(r) +
                                " with " + std::to_string(count) + " stations, node numbers beyond 2147483647");
    // The offset is the number of stations in all earlier groups, so column offset + k is the
    // group's k-th station; groups of 10 and 5 stations get offsets 0 and 10, columns 1..10 and
    // 11..15.
    b.group_station_offset(i) = static_cast<std::int32_t>(total);
    total += count;
    // The running total is checked after each group, so the 32-bit casts of the offset and of the
    // final count never truncate.
    if (total > INT32_MAX)
      parameter_bad_value(ctx, group, std::to_string(total) + " stations in all, more than 2147483647");
    b.group_station_count(i) = static_cast<std::int32_t>(count);
  }
  b.buffeting_station_count = static_cast<std::int32_t>(total);
  const std::int32_t np = b.max_panel_count;
  const CountSource sized{buffeting_parameters_file, ctx.control.unit_parameter_input,
                          "span groups: the stations of their first and last nodes"};
  // Both tables have one column per station, with max_panel_count rows of node numbers, or six
  // rows per panel node for the self-excited forces.
  resize_from_counts(ctx, sized, b.station_nodes, np, b.buffeting_station_count);
  resize_from_counts(ctx, sized, b.station_selfexcited_forces, 6 * np, b.buffeting_station_count);
  // Row r of station k holds the first node of row r plus k - 1, so every row of a group advances
  // in step with row 1.
  for (std::int32_t i = 1; i <= ng; ++i)
    for (std::int32_t r = 1; r <= b.group_row_count(i); ++r)
      for (std::int32_t k = 1; k <= b.group_station_count(i); ++k)
        b.station_nodes(r, b.group_station_offset(i) + k) = b.group_first_nodes(r, i) + k - 1;
}

// Length, unit normal (-dy, dx) / length, arms about the reference point and
// the end shares of the linear pressure of every panel. The outline is closed
// through the panels' start points: a panel's end arm is the next panel's
// start arm.
void derive_panel_geometry(RunContext& ctx, BuffetingWindData& b) {
  const std::int32_t np = b.max_panel_count;
  const std::int32_t ns = b.deck_section_count;
  for (Array2<float>* a : {&b.panel_start_arm_x, &b.panel_start_arm_y, &b.panel_end_arm_x, &b.panel_end_arm_y,
                           &b.panel_length, &b.panel_normal_x, &b.panel_normal_y, &b.panel_start_load,
                           &b.panel_end_load})
    resize_from_counts(ctx, {buffeting_parameters_file, ctx.control.unit_parameter_input,
                             "header: number of sections and largest number of panels"},
                       *a, np, ns);
  for (std::int32_t i = 1; i <= ns; ++i) {
    const std::int32_t id = b.section_ids(i);
    const std::int32_t n = b.section_panel_count(i);
    for (std::int32_t j = 1; j <= n; ++j) {
      const float x1 = b.panel_ends(j, 1, id), y1 = b.panel_ends(j, 2, id);
      const float x2 = b.panel_ends(j, 3, id), y2 = b.panel_ends(j, 4, id);
      const float p1 = b.panel_pressures(j, 1, id), p2 = b.panel_pressures(j, 2, id);
      const float dx = x2 - x1;
      const float dy = y2 - y1;
      const float length = std::sqrt(dx * dx + dy * dy);
      // A panel without a length has no direction.
      if (!(length > 0.0f) || !std::isfinite(length))
        parameter_bad_value(ctx, "section " + std::to_string(i) + ", panel " + std::to_string(j) + ", ends",
                            "ends (" + value_text(x1) + ", " + value_text(y1) + ") and (" + value_text(x2) + ", " +
                                value_text(y2) + "), a panel of length " + value_text(length) + ", must be apart");
      // Arms are measured from the section's reference point, the point about which the forces
      // file takes the panel moments.
      b.panel_start_arm_x(j, id) = x1 - b.section_reference_x(id);
      b.panel_start_arm_y(j, id) = y1 - b.section_reference_y(id);
      b.panel_length(j, id) = length;
      // A panel from (0, 0) to (2, 0) has dx 2 and dy 0, so its normal is (0, 1), on the left of
      // the direction from start to end.
      b.panel_normal_y(j, id) = dx / length;
      b.panel_normal_x(j, id) = -(dy / length);
      // A uniform pressure splits half to each end: p1 = p2 = 3 over length 2 gives 3 at each end.
      if (p2 == p1) {
        b.panel_start_load(j, id) = (0.5f * p1) * length;
        b.panel_end_load(j, id) = (0.5f * p1) * length;
      } else {
        // L (2 p1 + p2) / 6 at the start, L (p1 + 2 p2) / 6 at the end.
        const float slope = (p2 - p1) / length;
        // With length 2, p1 1 and p2 4 the slope is 1.5. The start share is (2*1.5/6 + 0.5)*2 = 2
        // and the end share is (0.5 + 2*1.5/3)*2 = 3, together the panel's whole load of 5.
        b.panel_start_load(j, id) = (length * 0.16666667f * slope + 0.5f * p1) * length;
        b.panel_end_load(j, id) = (0.5f * p1 + length * 0.33333334f * slope) * length;
      }
    }
  }
  // A separate pass, because the last panel's end arm copies panel 1's start arm, and every start
  // arm must be set before it is copied.
  for (std::int32_t i = 1; i <= ns; ++i) {
    const std::int32_t id = b.section_ids(i);
    const std::int32_t n = b.section_panel_count(i);
    for (std::int32_t j = 1; j <= n; ++j) {
      // The last panel wraps to panel 1, which closes the outline.
      const std::int32_t next = j < n ? j + 1 : 1;
      b.panel_end_arm_x(j, id) = b.panel_start_arm_x(next, id);
      b.panel_end_arm_y(j, id) = b.panel_start_arm_y(next, id);
    }
  }
}

}  // namespace

std::int32_t buffeting_node_section(const BuffetingWindData& b, std::int64_t node_number) {
  // There is no break, so a node in the overlap of two groups takes the later group's section;
  // with groups over nodes 1..20 and 20..40, node 20 gets group 2's section.
  std::int32_t section = 0;
  for (std::int32_t g = 1; g <= b.span_group_count; ++g)
    if (b.group_first_nodes(1, g) <= node_number && node_number <= b.group_last_nodes(1, g))
      section = b.group_section(g);
  return section;
}

std::int32_t buffeting_station_group(const BuffetingWindData& b, std::int64_t station) {
  for (std::int32_t g = 1; g <= b.span_group_count; ++g) {
    const std::int64_t offset = b.group_station_offset(g);
    // Stations run from offset + 1 to offset + count; with offsets 0 and 10 and counts 10 and 5,
    // station 10 is in group 1, station 11 is in group 2 and station 16 gives 0.
    if (station > offset && station <= offset + b.group_station_count(g)) return g;
  }
  return 0;
}

void read_buffeting_wind_parameters(RunContext& ctx, BuffetingWindData& b) {
  // The station table needs the span groups that the reader fills, and the geometry needs the
  // section outlines, hence this order.
  read_buffeting_parameter_file(ctx, b);
  build_station_table(ctx, b);
  derive_panel_geometry(ctx, b);
}

void locate_buffeting_wind_node(RunContext& ctx, BuffetingWindData& b) {
  const BridgeModalModel& bridge = ctx.bridge;
  // The search covers no more entries than both the declared bridge node count and the node list
  // actually hold.
  const std::int32_t nodes =
      std::min<std::int32_t>(bridge.bridge_node_count, static_cast<std::int32_t>(bridge.node_numbers.size()));
  for (std::int32_t k = 1; k <= b.buffeting_station_count; ++k) {
    // Each station reads its own row-1 entry before its loop below replaces it, so the section is
    // chosen from the node number and not from a position.
    const std::int32_t section = buffeting_node_section(b, b.station_nodes(1, k));
    const std::int32_t own_group = buffeting_station_group(b, k);
    // The section that the row-1 node selects (the last group holding it)
    // must find a node row for each of its panels in the station's own group.
    if (section == 0 || own_group == 0 || b.section_panel_count(section) > b.group_row_count(own_group))
      parameter_bad_value(ctx, "span groups, first and last nodes",
                          "node " + std::to_string(b.station_nodes(1, k)) + " of station " + std::to_string(k) +
                              (section == 0 ? ", which no span group holds"
                                            : ", whose section " + std::to_string(section) +
                                                  " has more panels than its group has node rows"));
    for (std::int32_t r = 1; r <= b.section_panel_count(section); ++r) {
      // A result of 0 means the number is not in the list. Any other result is stored in place as
      // the node's position, which the force routines use to index the mode shapes.
      const std::int32_t position = find_node_index(b.station_nodes(r, k), bridge.node_numbers.data(), nodes);
      if (position == 0)
        stop_with_unknown_node(ctx, bridge_buffeting_nodes_section, ctx.control.unit_parameter_input,
                               "span groups, node row " + std::to_string(r) + " of station " + std::to_string(k),
                               b.station_nodes(r, k));
      b.station_nodes(r, k) = position;
    }
  }
}

}  // namespace tb
