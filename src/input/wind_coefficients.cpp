/*
 * Reads the wind coefficients file in two calls on the same unit: read_wind_field_parameters reads
 * rows 1 to 4 from the unit's start and decides whether the wind is on, and
 * read_wind_coefficient_tables then reads the coefficient sets, vehicle stations and node groups
 * in that order and closes the unit. Each count is checked for sign and against the file before
 * the arrays it sizes are resized, and each record whose length a count gives is labelled with
 * counted or counted_entry, referring back to the line the count was read from. The arrays are
 * indexed from 1. Any bad value stops the run.
 */
#include "input/wind_coefficients.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "input/read_errors.h"
#include "model/file_names.h"
#include "model/train_walk.h"
#include "platform/list_read.h"
#include "platform/texts.h"

namespace tb {

namespace {

// Stops the run with a data-error line naming the wind coefficients file, the record and the
// problem; it does not return.
[[noreturn]] void wind_bad_value(RunContext& ctx, const std::string& record, const std::string& problem) {
  stop_with_bad_value(ctx, wind_coefficients_file, ctx.control.unit_wind_coefficients, record, problem);
}

// A check whose own message line stands in place of the data-error line.
[[noreturn]] void wind_message_stop(RunContext& ctx, std::string_view message, const std::string& record,
                                    const std::string& problem) {
  // Same as wind_bad_value, but the given message text is shown instead of the data-error line.
  stop_with_message(ctx, message, wind_coefficients_file, ctx.control.unit_wind_coefficients, record, problem);
}

// Per set: one record of depth, width and third dimension, then for each of 6 polynomials a term
// count and its coefficient record. The coefficients of polynomial p of set s go along the second
// index of coef_polys, from (s, 1, p) on.
void read_coefficient_sets(RunContext& ctx, std::int32_t unit) {
  WindParameters& w = ctx.wind;
  UnitTable& units = ctx.units;
  read_record(ctx, wind_coefficients_file, unit, {w.coefficient_set_count}, "row 5, number of coefficient sets");
  const std::int32_t ns = w.coefficient_set_count;
  // The sign is tested before check_count_fits_file and the resizes, which would otherwise take a
  // negative count.
  if (ns < 0) wind_bad_value(ctx, "row 5, number of coefficient sets", std::to_string(ns) + ", must be 0 or more");
  check_count_fits_file(ctx, wind_coefficients_file, unit, "row 5, number of coefficient sets", "coefficient set count",
                        ns);
  // Kept so the labels of every set's records refer to row 5's line, not to the last record read.
  const std::size_t sets_line = last_read_line(units, unit);
  const CountSource sets{wind_coefficients_file, unit, "row 5, number of coefficient sets"};
  resize_from_counts(ctx, sets, w.set_depth, ns);
  resize_from_counts(ctx, sets, w.set_width, ns);
  resize_from_counts(ctx, sets, w.set_third_dimension, ns);
  resize_from_counts(ctx, sets, w.coef_poly_counts, ns, 6);
  resize_from_counts(ctx, sets, w.coef_polys, ns, kMaxPolynomialTerms, 6);
  for (std::int32_t s = 1; s <= ns; ++s) {
    const std::string set = "coefficient set " + std::to_string(s);
    const CountedRecord dimensions = counted_entry("coefficient set", s, ns, sets_line, "dimensions");
    read_record(ctx, wind_coefficients_file, unit, {w.set_depth(s), w.set_width(s), w.set_third_dimension(s)},
                dimensions);
    for (std::int32_t p = 1; p <= 6; ++p) {
      const std::string poly = set + ", polynomial " + std::to_string(p);
      const std::string part = "polynomial " + std::to_string(p) + ", number of terms";
      const CountedRecord term_count = counted_entry("coefficient set", s, ns, sets_line, part);
      read_record(ctx, wind_coefficients_file, unit, {w.coef_poly_counts(s, p)}, term_count);
      const std::size_t terms_line = last_read_line(units, unit);
      const std::int32_t terms = w.coef_poly_counts(s, p);
      // The bound keeps the write of terms values within the kMaxPolynomialTerms slots that
      // coef_polys holds for each polynomial.
      if (terms < 0 || terms > kMaxPolynomialTerms)
        wind_bad_value(ctx, poly + ", number of terms",
                       std::to_string(terms) + ", must be 0 to " + std::to_string(kMaxPolynomialTerms));
      // A count of 0 still takes its (empty) coefficient record.
      const ReadTarget row =
          ReadTarget::reals(w.coef_polys.at_ptr(s, 1, p), static_cast<std::size_t>(terms),
                            static_cast<std::ptrdiff_t>(w.coef_polys.stride(2)));
      const CountedRecord coefficients = counted("coefficient", terms, terms_line, 1, poly);
      read_record(ctx, wind_coefficients_file, unit, std::span<const ReadTarget>(&row, terms > 0 ? 1 : 0),
                  coefficients);
    }
  }
}

// A set number that a force reads must name one of the sets.
bool names_a_set(const WindParameters& w, std::int32_t set) { return set >= 1 && set <= w.coefficient_set_count; }

void read_vehicle_stations(RunContext& ctx, std::int32_t unit) {
  WindParameters& w = ctx.wind;
  UnitTable& units = ctx.units;
  const TrainOrganization& tr = ctx.trains;
  // The stations are optional: an end of file here leaves a count of 0.
  if (!read_record_unless_at_end(ctx, wind_coefficients_file, unit, {w.vehicle_station_count},
                                 "row 9, number of vehicle stations"))
    w.vehicle_station_count = 0;
  const std::int32_t m = w.vehicle_station_count;
  if (m < 0) wind_bad_value(ctx, "row 9, number of vehicle stations", std::to_string(m) + ", must be 0 or more");
  // With no stations nothing more is read, and the station arrays are not resized.
  if (m == 0) return;
  check_count_fits_file(ctx, wind_coefficients_file, unit, "row 9, number of vehicle stations", "vehicle station count",
                        m);
  const std::size_t stations_line = last_read_line(units, unit);
  const CountSource stations{wind_coefficients_file, unit, "row 9, number of vehicle stations"};
  resize_from_counts(ctx, stations, w.vehicle_station_positions, m);
  resize_from_counts(ctx, stations, w.station_coefficient_work, m);
  // One set per station for each vehicle slot of each train, sized for the largest fleet.
  resize_from_counts(ctx, stations, w.vehicle_station_sets, tr.train_count, tr.max_vehicles_per_fleet, m);
  const CountedRecord positions = counted("station position", m, stations_line, 1, "row 10");
  read_record(ctx, wind_coefficients_file, unit,
              {std::span<float>(w.vehicle_station_positions.data(), static_cast<std::size_t>(m))}, positions);
  // The m sets of one vehicle are written along the third index, at that index's stride.
  const auto stride = static_cast<std::ptrdiff_t>(w.vehicle_station_sets.stride(3));
  // One row 11 record for each vehicle that train_vehicles yields, in that order.
  for (const auto [r, j, type] : train_vehicles(tr)) {
    const std::string vehicle = "row 11, train " + std::to_string(r) + ", vehicle " + std::to_string(j);
    const CountedRecord station_sets = counted("station set", m, stations_line, 1, vehicle);
    read_record(ctx, wind_coefficients_file, unit,
                {ReadTarget::ints(w.vehicle_station_sets.at_ptr(r, j, 1), static_cast<std::size_t>(m), stride)},
                station_sets);
  }

  const auto& sets = w.vehicle_station_sets;
  // A set above row 5's count is tested first over the whole array with max_element; only then is
  // each entry scanned, so the first such entry gets the vehicle message. A set below 1 passes
  // here and is refused further down, after the order check of the positions.
  if (!sets.empty() && *std::max_element(sets.data(), sets.data() + sets.size()) > w.coefficient_set_count)
    for (std::int32_t r = 1; r <= tr.train_count; ++r)
      for (std::int32_t j = 1; j <= sets.extent(2); ++j)
        for (std::int32_t k = 1; k <= m; ++k)
          if (sets(r, j, k) > w.coefficient_set_count)
            wind_message_stop(ctx, text::wind_vehicle_coefficients_out_of_range,
                              "row 11, station sets of train " + std::to_string(r) + ", vehicle " + std::to_string(j),
                              "set " + std::to_string(sets(r, j, k)) + " at station " + std::to_string(k) +
                                  ", must be at most " + std::to_string(w.coefficient_set_count) +
                                  " (row 5's number of coefficient sets)");

  // The coefficients are interpolated along the stations: their positions
  // must be distinct and in order.
  const float* x = w.vehicle_station_positions.data();
  // The first two positions fix the direction, and every later one must continue it strictly: 0,
  // 5, 5 stops at station 3, while 10, 4, -2 passes. A single station is not checked, and a NaN
  // fails both comparisons.
  for (std::int32_t k = 2; k <= m; ++k) {
    const bool ascending = x[1] > x[0];
    if (ascending ? !(x[k - 1] > x[k - 2]) : !(x[k - 1] < x[k - 2]))
      wind_bad_value(ctx, "row 10, station positions",
                     "position " + value_text(x[k - 1]) + " of station " + std::to_string(k) +
                         ", the positions must be distinct and in order");
  }
  for (const auto [r, j, type] : train_vehicles(tr)) {
    for (std::int32_t k = 1; k <= m; ++k)
      if (!names_a_set(w, sets(r, j, k)))
        wind_bad_value(ctx, "row 11, station sets of train " + std::to_string(r) + ", vehicle " + std::to_string(j),
                       "set " + std::to_string(sets(r, j, k)) + " at station " + std::to_string(k) +
                           ", must be 1 to " + std::to_string(w.coefficient_set_count));
    // The station-1 set scales the vehicle's forces by A1 / A3.
    if (w.set_third_dimension(sets(r, j, 1)) == 0.0f)
      wind_bad_value(ctx, "coefficient set " + std::to_string(sets(r, j, 1)) + ", dimensions",
                     "third dimension 0 of the first station's set of a vehicle, must not be 0");
  }
}

void read_node_groups(RunContext& ctx, std::int32_t unit) {
  WindParameters& w = ctx.wind;
  UnitTable& units = ctx.units;
  // The groups are optional too: an end of file leaves both counts at 0, and unlike the stations
  // the resizes still run with them.
  if (!read_record_unless_at_end(ctx, wind_coefficients_file, unit, {w.wind_group_count, w.wind_group_max_nodes},
                                 "row 12, number of node groups and largest group")) {
    w.wind_group_count = 0;
    w.wind_group_max_nodes = 0;
  }
  const std::int32_t nw = w.wind_group_count;
  const std::string counts = "row 12, number of node groups and largest group";
  if (nw < 0) wind_bad_value(ctx, counts, "number of node groups " + std::to_string(nw) + ", must be 0 or more");
  if (w.wind_group_max_nodes < 0)
    wind_bad_value(ctx, counts, "largest group " + std::to_string(w.wind_group_max_nodes) + ", must be 0 or more");
  check_count_fits_file(ctx, wind_coefficients_file, unit, "row 12, number of node groups and largest group",
                        "node group count", nw);
  const std::size_t groups_line = last_read_line(units, unit);
  const CountSource groups{wind_coefficients_file, unit, "row 12, number of node groups and largest group"};
  resize_from_counts(ctx, groups, w.wind_group_node_count, nw);
  resize_from_counts(ctx, groups, w.wind_group_set, nw);
  resize_from_counts(ctx, groups, w.wind_group_nodes, nw, w.wind_group_max_nodes);
  for (std::int32_t g = 1; g <= nw; ++g) {
    const std::string group = "node group " + std::to_string(g);
    const CountedRecord header = counted_entry("node group", g, nw, groups_line, "set and number of nodes");
    read_record(ctx, wind_coefficients_file, unit, {w.wind_group_set(g), w.wind_group_node_count(g)}, header);
    const std::size_t nodes_line = last_read_line(units, unit);
    const std::int32_t n = w.wind_group_node_count(g);
    // Bounding by row 12's largest keeps the node write within the group's row of
    // wind_group_nodes.
    if (n < 0 || n > w.wind_group_max_nodes)
      wind_bad_value(ctx, group + ", set and number of nodes",
                     "number of nodes " + std::to_string(n) + ", must be 0 to " +
                         std::to_string(w.wind_group_max_nodes) + " (row 12's largest)");
    // A count of 0 still takes its (empty) node record.
    const ReadTarget row = ReadTarget::ints(n > 0 ? w.wind_group_nodes.at_ptr(g, 1) : nullptr,
                                            static_cast<std::size_t>(n),
                                            static_cast<std::ptrdiff_t>(w.wind_group_nodes.stride(2)));
    const CountedRecord nodes = counted("node", n, nodes_line, 1, group);
    read_record(ctx, wind_coefficients_file, unit, std::span<const ReadTarget>(&row, n > 0 ? 1 : 0), nodes);
  }

  // A set above the count gets the bridge message for any group, whatever its node count, before
  // the checks below.
  for (std::int32_t g = 1; g <= nw; ++g)
    if (w.wind_group_set(g) > w.coefficient_set_count)
      wind_message_stop(ctx, text::wind_bridge_coefficients_out_of_range,
                        "node group " + std::to_string(g) + ", set and number of nodes",
                        "set " + std::to_string(w.wind_group_set(g)) + ", must be at most " +
                            std::to_string(w.coefficient_set_count) + " (row 5's number of coefficient sets)");
  // A group with elements loads them with its set's drag and lift, whose
  // cross terms divide by the set's depth and width.
  for (std::int32_t g = 1; g <= nw; ++g) {
    // Groups of fewer than two nodes are skipped, so their set number is not required to name a
    // set.
    if (w.wind_group_node_count(g) < 2) continue;
    const std::int32_t s = w.wind_group_set(g);
    const std::string group = "node group " + std::to_string(g) + ", set and number of nodes";
    if (!names_a_set(w, s))
      wind_bad_value(ctx, group,
                     "set " + std::to_string(s) + ", must be 1 to " + std::to_string(w.coefficient_set_count));
    // Runs after names_a_set, so s is a valid index.
    if (w.set_depth(s) == 0.0f || w.set_width(s) == 0.0f)
      wind_bad_value(ctx, "coefficient set " + std::to_string(s) + ", dimensions",
                     "depth or width 0 of a node group's set, must not be 0");
  }
}

}  // namespace

bool read_wind_field_parameters(RunContext& ctx, std::int32_t unit) {
  WindParameters& w = ctx.wind;
  UnitTable& units = ctx.units;
  // A file that is not there (the console has said so) or that is empty
  // has no wind; so has one without a positive mean wind speed and air
  // density. A first row that does not read as numbers is an error.
  if (!units.is_open(unit)) return false;
  // The rewind makes the read start at row 1 wherever the unit stands.
  units.rewind(unit);
  const bool read = read_record_unless_at_end(ctx, wind_coefficients_file, unit,
                                              {w.air_density, w.mean_wind_speed, w.wind_direction},
                                              "row 1, air density, mean wind speed and direction");
  // The negated tests also turn off the wind for NaN values. The unit is closed, so
  // read_wind_coefficient_tables is not meant to follow a false result.
  if (!read || !(w.mean_wind_speed > 0.0f) || !(w.air_density > 0.0f)) {
    units.close(unit);
    return false;
  }
  w.wind_on = 1;

  read_record(ctx, wind_coefficients_file, unit, {w.wind_field_start}, "row 2, start of the wind field");
  read_record(ctx, wind_coefficients_file, unit, {w.turbulence_option}, "row 3, turbulence option");
  if (w.turbulence_option != 0 && w.turbulence_option != 1)
    wind_bad_value(ctx, "row 3, turbulence option",
                   std::to_string(w.turbulence_option) + ", must be 1 (turbulence) or 0 (the mean wind only)");
  // The seventh value of row 4 is read so the record's values line up, and then dropped.
  std::int32_t not_kept = 0;
  read_record(ctx, wind_coefficients_file, unit,
              {w.roughness_length, w.height_offset, w.reference_height, w.wind_point_count, w.wind_field_length,
               w.cutoff_frequency, not_kept, w.wind_duration, w.smoothing_distance, w.smoothing_time},
              "row 4, field parameters");
  // Field parameters that the generation and the turbulence lookup divide
  // by, take the logarithm of or size arrays with.
  const std::string record = "row 4, field parameters";
  const auto positive = [&](float v, const char* name) {
    if (!(v > 0.0f)) wind_bad_value(ctx, record, std::string(name) + " " + value_text(v) + ", must be above 0");
  };
  positive(w.roughness_length, "roughness length");
  positive(w.reference_height, "reference height");
  // The turbulence at a place is interpolated between two neighbouring
  // points: a field of one point has none anywhere.
  if (w.turbulence_option == 1 && w.wind_point_count < 2)
    wind_bad_value(ctx, record,
                   "number of points " + std::to_string(w.wind_point_count) +
                       ", must be 2 or more with turbulence (row 3): the turbulence is interpolated between two "
                       "neighbouring points");
  if (w.wind_point_count <= 0)
    wind_bad_value(ctx, record, "number of points " + std::to_string(w.wind_point_count) + ", must be 1 or more");
  // Height offset, duration and the two smoothing values are read but not checked here.
  positive(w.wind_field_length, "field length");
  positive(w.cutoff_frequency, "cut-off frequency");
  return true;
}

void read_wind_coefficient_tables(RunContext& ctx, std::int32_t unit) {
  // The sets come first: the station and group checks compare against coefficient_set_count and
  // read the sets' dimensions.
  read_coefficient_sets(ctx, unit);
  read_vehicle_stations(ctx, unit);
  read_node_groups(ctx, unit);
  // The groups are the file's last records: numbers after them are values
  // that no count takes.
  const std::int32_t nw = ctx.wind.wind_group_count;
  // The label names the last record read: the last group's nodes, or row 12 when there are no
  // groups.
  check_nothing_after_last_record(ctx, wind_coefficients_file, unit,
                                  nw > 0 ? "node group " + std::to_string(nw) + ", nodes"
                                         : std::string("row 12, number of node groups and largest group"));
  ctx.units.close(unit);
}

}  // namespace tb
