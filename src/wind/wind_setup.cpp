/*
 * Sets up the wind in a fixed order. The field parameters are read first, and a false result
 * leaves everything else undone. They are then checked against the grid the generator would plan
 * before any memory is spent. Next come generation, the coefficient tables, emptying the
 * self-excited coefficients, and replacing each wind group's node numbers by bridge node positions
 * sorted along coordinate 1. The check of the tracks against the field runs last.
 */
#include "wind/wind_setup.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "input/node_search.h"
#include "input/read_errors.h"
#include "input/wind_coefficient_checks.h"
#include "input/wind_coefficients.h"
#include "model/file_names.h"
#include "platform/stop.h"
#include "platform/texts.h"
#include "wind/wind_field.h"

namespace tb {

namespace {

// Stops the run, naming the coefficients file, its unit, the record and the problem; it never
// returns.
[[noreturn]] void wind_bad_value(RunContext& ctx, const std::string& record, const std::string& problem) {
  stop_with_bad_value(ctx, wind_coefficients_file, ctx.control.unit_wind_coefficients, record, problem);
}

// The field parameters against what the generation makes of them, checked
// before anything is generated: the wind profile's logarithm at the
// reference height, the field's sample counts and memory, and the smoothing
// lengths against the generated field.
void check_field_parameters(RunContext& ctx) {
  const WindParameters& w = ctx.wind;
  const std::string record = "row 4, field parameters";
  // If the argument is 1 the logarithm is 0. Example: roughness 0.1 with the offset 0.15 above the
  // reference height gives (-0.15 + 0.25) / 0.1 = 1.
  const float profile_log =
      std::log(((w.reference_height - w.height_offset) + w.roughness_length / 0.4f) / w.roughness_length);
  // A zero logarithm makes the ratio infinite, and a negative argument makes it NaN; either stops
  // the run.
  if (!std::isfinite(0.4f * w.mean_wind_speed / profile_log))
    wind_bad_value(
        ctx, record,
        "height offset " + value_text(w.height_offset) + ", the wind profile has no logarithm at the reference height");

  // The grid is only planned here, so an oversized field is caught before anything is allocated.
  const WindFieldGrid grid = plan_wind_field_grid(w);
  if (!grid.fits_int32 || wind_field_bytes(w, grid) > static_cast<double>(memory_limit_bytes()))
    wind_bad_value(ctx, record,
                   "duration " + value_text(w.wind_duration) + " s with " + std::to_string(w.wind_point_count) +
                       " points, a field beyond 32-bit sample counts or the memory");
  // Compares against the planned grid's duration, not the requested wind duration. A field 300 m
  // long allows a smoothing distance of at most 100 m.
  if (w.smoothing_distance > w.wind_field_length / 3.0f || w.smoothing_time > grid.duration / 3.0f)
    stop_with_message(ctx, text::wind_smoothing_unsuitable, wind_coefficients_file, ctx.control.unit_wind_coefficients,
                      record,
                      "smoothing distance " + value_text(w.smoothing_distance) + " m and time " +
                          value_text(w.smoothing_time) + " s, must be at most a third of the field, " +
                          value_text(w.wind_field_length / 3.0f) + " m and " + value_text(grid.duration / 3.0f) +
                          " s");
}

}  // namespace

// Bubble sort over 0-based arrays. The strict comparison keeps equal keys in their order, and n of
// 1 or less does nothing. Example: keys {3, 1, 2} with values {a, b, c} end as {1, 2, 3} with {b,
// c, a}.
void sort_pairs_ascending(std::int32_t* values, float* keys, std::int32_t n) {
  for (std::int32_t q = n - 1; q >= 1; --q) {
    for (std::int32_t i = 0; i < q; ++i) {
      if (keys[i] > keys[i + 1]) {
        std::swap(keys[i], keys[i + 1]);
        std::swap(values[i], values[i + 1]);
      }
    }
  }
}

void map_and_sort_wind_node_groups(RunContext& ctx) {
  WindParameters& w = ctx.wind;
  const BridgeModalModel& b = ctx.bridge;
  // Searching only up to the smaller of the node count and the list size keeps find_node_index
  // inside the stored numbers.
  const std::int32_t nodes =
      std::min<std::int32_t>(b.bridge_node_count, static_cast<std::int32_t>(b.node_numbers.size()));
  std::vector<std::int32_t> positions;
  std::vector<float> keys;
  for (std::int32_t g = 1; g <= w.wind_group_count; ++g) {
    // A negative group node count is treated as an empty group.
    const std::int32_t n = std::max(w.wind_group_node_count(g), 0);
    positions.resize(static_cast<std::size_t>(n));
    keys.resize(static_cast<std::size_t>(n));
    for (std::int32_t j = 1; j <= n; ++j) {
      const std::int32_t position = find_node_index(w.wind_group_nodes(g, j), b.node_numbers.data(), nodes);
      // Position 0 means the number is not in the list.
      if (position == 0)
        stop_with_unknown_node(ctx, wind_nodes_section, ctx.control.unit_wind_coefficients,
                               "node group " + std::to_string(g), w.wind_group_nodes(g, j));
      positions[j - 1] = position;
      keys[j - 1] = b.node_coordinates(position, 1);
    }
    sort_pairs_ascending(positions.data(), keys.data(), n);
    // The group now holds positions, not node numbers, so a second call would look positions up as
    // numbers.
    for (std::int32_t j = 1; j <= n; ++j) w.wind_group_nodes(g, j) = positions[j - 1];
  }
}

void set_up_wind(RunContext& ctx, std::int32_t& unit) {
  // No wind leaves the remaining steps undone.
  if (!read_wind_field_parameters(ctx, unit)) return;
  warn_of_implausible_mean_wind(ctx);
  check_field_parameters(ctx);
  generate_turbulent_wind_field(ctx);
  read_wind_coefficient_tables(ctx, unit);
  // Leaves zero rows of six coefficients.
  ctx.wind.selfexcited_coefficients.resize(0, 6);
  map_and_sort_wind_node_groups(ctx);
  warn_of_tracks_beyond_the_wind_field(ctx);
}

}  // namespace tb
