#include "input/external_forces.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "input/checks.h"
#include "input/node_search.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"
#include "platform/math_constants.h"

namespace tb {

namespace {

// This reader's name carries no leading backslash.
constexpr std::string_view kForcesLabel = bare_file_name(external_forces_file);

[[noreturn]] void forces_bad_value(RunContext& ctx, const RecordName& record, const std::string& problem) {
  stop_with_bad_value(ctx, kForcesLabel, ctx.control.unit_external_forces, record, problem);
}

// A harmonic force sampled at the time step dt is resolved up to half the
// sampling rate, 1/(2 dt): a frequency above it reaches the bridge as a slower
// alias. One warning line names the first such force.
void warn_of_unresolved_harmonics(RunContext& ctx, std::size_t count_line) {
  const ExternalForceTable& e = ctx.external_forces;
  const float dt = ctx.solution.time_step;
  if (!(dt > 0.0f)) return;
  const float resolved = 0.5f / dt;
  FirstFinding<std::int32_t> unresolved;
  for (std::int32_t i = 1; i <= e.external_force_count; ++i)
    if (e.force_kind(i) == 0 && std::fabs(e.force_frequency(i)) > resolved) unresolved.note(i);
  if (!unresolved.any()) return;
  const std::int32_t first = unresolved.first();
  warn_of_implausible_value(
      ctx, kForcesLabel, ctx.control.unit_external_forces,
      counted_entry("force", first, e.external_force_count, count_line, "amplitude, frequency and phase"),
      "harmonic frequency " + value_text(e.force_frequency(first)) + " Hz",
      "above the " + rounded_text(resolved) + " Hz, half the sampling rate 1/(2 dt), that the time step " +
          rounded_text(dt) + " s of " +
          unit_file_name(ctx, ctx.control.unit_solution_parameters, solution_parameters_file) + " resolves" +
          unresolved.more_alike("force"),
      "probably an angular frequency in rad/s (" + rounded_text(e.force_frequency(first) / two_pi) +
          " Hz) or a time step too long for the force; the force reaches the bridge as a slower alias");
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
  if (!read_record_unless_at_end(ctx, kForcesLabel, unit, {e.external_force_count}, "number of forces",
                                 "the number of forces stands on a line of its own, each force's node, component "
                                 "and kind on the next"))
    return;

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
  // Every record of the file stands on a line of its own, a table's points
  // one a line.
  const auto read = [&](std::initializer_list<ReadTarget> targets, const RecordName& record,
                        std::string_view layout) { read_record(ctx, kForcesLabel, unit, targets, record, layout); };

  for (std::int32_t i = 1; i <= n; ++i) {
    const std::string force = "force " + std::to_string(i);
    const CountedRecord header = counted_entry("force", i, n, count_line, "node, component and kind");
    read({e.force_node(i), e.force_dof(i), e.force_kind(i)}, header,
         "a force's node, component and kind stand on one line, its values on the next");
    // The force is one component of a six-component nodal load.
    if (e.force_dof(i) < 1 || e.force_dof(i) > 6)
      forces_bad_value(ctx, force + ", node, component and kind",
                       "component " + std::to_string(e.force_dof(i)) + ", must be 1 to 6");
    const InternalComponent axis = internal_component(e.force_dof(i), vertical_is_z);
    e.force_dof(i) = axis.component;

    if (e.force_kind(i) == 0) {
      const CountedRecord values = counted_entry("force", i, n, count_line, "amplitude, frequency and phase");
      read({e.force_amplitude(i), e.force_frequency(i), e.force_phase(i)}, values,
           "a harmonic force's amplitude, frequency and phase stand on one line");
      if (axis.negated) e.force_amplitude(i) = -e.force_amplitude(i);
      continue;
    }
    std::int32_t table_length = 0;
    const std::string table = force + ", table length and point count";
    const CountedRecord table_header = counted_entry("force", i, n, count_line, "table length and point count");
    read({table_length, e.force_point_count(i)}, table_header,
         "a table's length and point count stand on one line, its points one a line after it");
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
    // The force is interpolated between its points, and is 0 outside them:
    // a table needs two points at least.
    if (points < 2)
      forces_bad_value(ctx, table,
                       "point count " + std::to_string(points) +
                           ", must be 2 or more (the force is interpolated between its points and is 0 outside "
                           "them)");
    for (std::int32_t j = 1; j <= points; ++j) {
      float time = 0.0f, value = 0.0f;
      const CountedRecord point = counted_entry("point", j, points, point_count_line, force);
      read({time, value}, point, "a table's points stand one a line, time and value");
      // The interpolation takes the first interval that holds the time, in
      // the order of the file: a time below the one before would make the
      // intervals overlap, and the force at a time depend on which comes
      // first. Equal times are a step.
      if (j > 1 && time < point_times.back())
        forces_bad_value(ctx, point,
                         "time " + value_text(time) + " s, below the " + value_text(point_times.back()) +
                             " s of point " + std::to_string(j - 1) + ": the times of a table must not decrease");
      point_times.push_back(time);
      point_values.push_back(axis.negated ? -value : value);
    }
  }
  check_nothing_after_last_record(
      ctx, kForcesLabel, unit,
      n > 0 ? RecordName(counted_entry("force", n, n, count_line)) : RecordName("number of forces"));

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
  warn_of_unresolved_harmonics(ctx, count_line);
}

}  // namespace tb
