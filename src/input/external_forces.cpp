#include "input/external_forces.h"

#include <algorithm>
#include <string>
#include <vector>

#include "input/node_search.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"

namespace tb {

namespace {

// This reader's name carries no leading backslash.
constexpr std::string_view kForcesLabel = bare_file_name(external_forces_file);

// Every record after the count is needed.
void check_forces_read(RunContext& ctx, std::int32_t status, const RecordName& record) {
  check_read_status(ctx, status, kForcesLabel, ctx.control.unit_external_forces, record);
}

[[noreturn]] void forces_bad_value(RunContext& ctx, const std::string& record, const std::string& problem) {
  stop_with_bad_value(ctx, kForcesLabel, ctx.control.unit_external_forces, record, problem);
}

// A component 1..6 of a nodal load of the file, as the internal component of
// the y-up axes and whether its value turns sign. With the vertical axis
// given as z the axes turn as (y, z) := (z, -y), forces and moments alike.
struct InternalComponent {
  std::int32_t component;
  bool negated;
};

InternalComponent internal_component(std::int32_t file_component, bool vertical_is_z) {
  if (!vertical_is_z) return {file_component, false};
  switch (file_component) {
    case 2: return {3, true};
    case 3: return {2, false};
    case 5: return {6, true};
    case 6: return {5, false};
    default: return {file_component, false};
  }
}

}  // namespace

void read_external_forces(RunContext& ctx) {
  ExternalForceTable& e = ctx.external_forces;
  UnitTable& units = ctx.units;
  const std::int32_t unit = ctx.control.unit_external_forces;
  const bool vertical_is_z = ctx.solution.bridge_vertical_is_z == 1;

  // A file that is not there (the console has said so) or that is empty
  // gives no forces; a count that does not read as a number is an error.
  e.external_force_count = 0;
  if (!units.is_open(unit)) return;
  units.rewind(unit);
  const std::int32_t count_status = read_list(units, unit, {e.external_force_count});
  if (count_status == io_status::end_of_file) return;
  check_forces_read(ctx, count_status, "number of forces");

  // Zeroed, so that whatever a short file leaves unread is 0.
  const std::int32_t n = e.external_force_count;
  if (n < 0) forces_bad_value(ctx, "number of forces", std::to_string(n) + ", must be 0 or more");
  check_count_fits_file(ctx, kForcesLabel, unit, "number of forces", "force count", n);
  const std::size_t count_line = last_read_line(units, unit);
  e.force_node.resize(n);
  e.force_dof.resize(n);
  e.force_kind.resize(n);
  e.force_point_count.resize(n);
  e.force_amplitude.resize(n);
  e.force_frequency.resize(n);
  e.force_phase.resize(n);

  // The points of the tabulated forces, in file order, until the longest
  // table length is known: it sizes the tables of all forces.
  std::vector<float> point_times, point_values;
  std::int32_t longest = -1;
  std::string longest_record;

  for (std::int32_t i = 1; i <= n; ++i) {
    const std::string force = "force " + std::to_string(i);
    check_forces_read(ctx, read_list(units, unit, {e.force_node(i), e.force_dof(i), e.force_kind(i)}),
                      counted_entry("force", i, n, count_line, "node, component and kind"));
    // The force is one component of a six-component nodal load.
    if (e.force_dof(i) < 1 || e.force_dof(i) > 6)
      forces_bad_value(ctx, force + ", node, component and kind",
                       "component " + std::to_string(e.force_dof(i)) + ", must be 1 to 6");
    const InternalComponent axis = internal_component(e.force_dof(i), vertical_is_z);
    e.force_dof(i) = axis.component;

    if (e.force_kind(i) == 0) {
      check_forces_read(ctx, read_list(units, unit, {e.force_amplitude(i), e.force_frequency(i), e.force_phase(i)}),
                        counted_entry("force", i, n, count_line, "amplitude, frequency and phase"));
      if (axis.negated) e.force_amplitude(i) = -e.force_amplitude(i);
      continue;
    }
    std::int32_t table_length = 0;
    const std::string table = force + ", table length and point count";
    check_forces_read(ctx, read_list(units, unit, {table_length, e.force_point_count(i)}),
                      counted_entry("force", i, n, count_line, "table length and point count"));
    const std::size_t point_count_line = last_read_line(units, unit);
    const std::int32_t points = e.force_point_count(i);
    if (table_length < 0 || points < 0)
      forces_bad_value(ctx, table,
                       table_length < 0 ? "table length " + std::to_string(table_length) + ", must be 0 or more"
                                        : "point count " + std::to_string(points) + ", must be 0 or more");
    if (points > table_length)
      forces_bad_value(ctx, table,
                       "point count " + std::to_string(points) + ", must be at most " + std::to_string(table_length) +
                           " (the table length)");
    if (table_length > longest) {
      check_tables_fit_memory(ctx, {kForcesLabel, unit, table}, 8.0 * table_length * n);
      longest = table_length;
      longest_record = table;
    }
    for (std::int32_t j = 1; j <= points; ++j) {
      float time = 0.0f, value = 0.0f;
      check_forces_read(ctx, read_list(units, unit, {time, value}),
                        counted_entry("point", j, points, point_count_line, force));
      point_times.push_back(time);
      point_values.push_back(axis.negated ? -value : value);
    }
  }

  // One column per force, harmonic forces included (theirs stay 0).
  if (longest >= 0) {
    const CountSource sized{kForcesLabel, unit, longest_record};
    resize_from_counts(ctx, sized, e.force_table_time, longest, n);
    resize_from_counts(ctx, sized, e.force_table_value, longest, n);
    std::size_t next = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (e.force_kind(i) == 0) continue;
      for (std::int32_t j = 1; j <= e.force_point_count(i); ++j, ++next) {
        e.force_table_time(j, i) = point_times[next];
        e.force_table_value(j, i) = point_values[next];
      }
    }
  }

  const BridgeModalModel& b = ctx.bridge;
  const std::int32_t nodes =
      std::min<std::int32_t>(b.bridge_node_count, static_cast<std::int32_t>(b.node_numbers.size()));
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t position = find_node_index(e.force_node(i), b.node_numbers.data(), nodes);
    if (position == 0)
      stop_with_unknown_node(ctx, kForcesLabel, unit, "force " + std::to_string(i) + ", bridge node", e.force_node(i));
    e.force_node(i) = position;
  }
}

}  // namespace tb
