#include "input/vehicle_types.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "input/array_reads.h"
#include "input/checks.h"
#include "input/node_search.h"
#include "input/read_errors.h"
#include "input/vehicle_type_checks.h"
#include "model/file_names.h"
#include "platform/array.h"
#include "platform/list_read.h"

namespace tb {

namespace {

// Every read of the library is needed: a value that does not read as a
// number, or a file that ends early, stops the run with the record read.
void check_library_read(RunContext& ctx, std::int32_t status, const RecordName& record) {
  check_read_status(ctx, status, vehicle_types_file, ctx.control.unit_vehicle_types, record);
}

// A count or a type number that reads but that sizes or names nothing the
// library has room for.
[[noreturn]] void library_bad_value(RunContext& ctx, const std::string& record, const Finding& finding) {
  CheckedFile(ctx, vehicle_types_file, ctx.control.unit_vehicle_types).refuse(record, finding);
}

// Reads the parameter record of the type's contact code (nothing for a code
// outside the six) and, for codes 1 and -1, the second nodes, each of which
// must end its line: their lengths follow from the wheel count of the type
// header on line counts_line (code 0 takes three values whatever the count).
void read_contact_parameters(RunContext& ctx, std::int32_t k, std::int32_t nw, std::size_t counts_line,
                             const std::string& type) {
  VehicleTypeLibrary& v = ctx.vehicles;
  UnitTable& units = ctx.units;
  const std::int32_t unit = ctx.control.unit_vehicle_types;
  const std::int32_t code = v.contact_type(k);
  const std::string record = type_record(k, "contact parameters");
  const std::string per_wheel = "contact parameters of code " + std::to_string(code) + ", " + type;
  const auto read = [&](std::initializer_list<ReadTarget> targets, const CountedRecord& name) {
    check_library_read(ctx, read_list(units, unit, targets), record);
    check_record_ends_its_line(ctx, vehicle_types_file, unit, name);
  };
  const CountedRecord wheel_entries = counted("wheel entry", nw, counts_line, 1, per_wheel);
  switch (code) {
    case 0:
      read_record(ctx, vehicle_types_file, unit,
                  {v.wheel_radius(k), v.friction_coefficient(k), v.contact_half_spacing(k)}, record,
                  "contact code 0 takes three values, the wheel radius, the friction coefficient and the contact "
                  "half spacing");
      return;
    case 1:
    case -1:
      read({array_run(v.contact_stiffness, 2, nw, k, 1), array_run(v.contact_damping, 2, nw, k, 1),
            v.wheelset_mass(k), v.wheelset_roll_inertia(k), v.contact_half_spacing(k),
            v.contact_spring_lateral_position(k), v.wheel_radius(k), v.friction_coefficient(k)},
           wheel_entries);
      check_library_read(ctx, read_list(units, unit, {array_run(v.wheelset_second_nodes, 2, nw, k, 1)}),
                         type_record(k, "second nodes"));
      check_record_ends_its_line(ctx, vehicle_types_file, unit, counted("second node", nw, counts_line, 1, type));
      return;
    case 2:
      read({array_run(v.contact_stiffness, 2, nw, k, 1), array_run(v.contact_damping, 2, nw, k, 1), v.wheel_radius(k),
            v.friction_coefficient(k)},
           wheel_entries);
      return;
    case 3:
      read({array_run(v.contact_stiffness, 2, nw, k, 1), array_run(v.contact_damping, 2, nw, k, 1),
            v.mass_at_node_2(k), v.code_3_unused_value(k)},
           wheel_entries);
      return;
    case -2:
      read({array_run(v.harmonic_load_amplitude_ratio, 2, nw, k, 1), array_run(v.harmonic_load_phase, 2, nw, k, 1),
            v.harmonic_load_frequency(k)},
           wheel_entries);
      return;
    default:
      return;
  }
}

// Reads the type header of one type record and returns its type number,
// after checking it and the five counts against the extents of the library.
std::int32_t read_type_header(RunContext& ctx, std::int32_t r, std::size_t count_line) {
  VehicleTypeLibrary& v = ctx.vehicles;
  std::array<std::int32_t, 6> h{};
  const std::string record = "type record " + std::to_string(r) + ", header";
  read_record(ctx, vehicle_types_file, ctx.control.unit_vehicle_types, {h[0], h[1], h[2], h[3], h[4], h[5]},
              counted_entry("type record", r, v.type_record_count, count_line, "header"));
  const std::int32_t k = h[0];
  if (k < 1 || k > v.vehicle_type_count)
    library_bad_value(ctx, record,
                      {"type number " + std::to_string(k), "must be 1 to " + std::to_string(v.vehicle_type_count), {}});

  const std::array<std::int32_t*, 5> counts{&v.vehicle_node_count(k), &v.vehicle_wheelset_count(k),
                                             &v.vehicle_spring_count(k), &v.vehicle_output_count(k),
                                             &v.vehicle_mode_count(k)};
  const std::array<std::int32_t, 5> maxima{v.max_nodes_per_type, v.max_wheelsets_per_type,
                                           v.max_springs_per_type, v.max_outputs_per_type,
                                           v.max_modes_per_type};
  constexpr const char* names[] = {"node", "wheel entry", "spring", "output", "mode"};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    *counts[i] = h[i + 1];
    if (*counts[i] < 0 || *counts[i] > maxima[i])
      library_bad_value(ctx, record,
                        {std::string(names[i]) + " count " + std::to_string(*counts[i]),
                         "must be 0 to " + std::to_string(maxima[i]) + " (the library header's largest)", {}});
  }
  v.vehicle_type_described(k) = 1;
  return k;
}

// Once the type records are read, the tables keep the room of the largest
// node, wheel entry, output and mode counts that a record gives, not that of
// the header's largest counts, which only bound the records: the per-vehicle
// tables of the trains and of the integration take these extents, so that
// their work in the time steps follows the wheels and modes that the
// vehicles have. The node extent stays 3 or more for the fixed roles of node
// positions 1 to 3; the spring rows keep theirs (the spring parameter reader
// takes it over).
void keep_the_extents_in_use(VehicleTypeLibrary& v) {
  const std::int32_t nt = v.vehicle_type_count;
  std::int32_t nn = nt >= 1 ? 3 : 0, nw = 0, no = 0, nm = 0;
  for (std::int32_t k = 1; k <= nt; ++k) {
    nn = std::max(nn, v.vehicle_node_count(k));
    nw = std::max(nw, v.vehicle_wheelset_count(k));
    no = std::max(no, v.vehicle_output_count(k));
    nm = std::max(nm, v.vehicle_mode_count(k));
  }
  shrink_table(v.vehicle_node_numbers, nt, nn);
  shrink_table(v.vehicle_node_coordinates, nt, nn, 3);
  for (Array2<std::int32_t>* a : {&v.wheelset_nodes, &v.wheelset_second_nodes}) shrink_table(*a, nt, nw);
  for (Array2<float>* a : {&v.wheelset_static_load, &v.contact_stiffness, &v.contact_damping,
                           &v.harmonic_load_amplitude_ratio, &v.harmonic_load_phase})
    shrink_table(*a, nt, nw);
  shrink_table(v.vehicle_output_items, nt, no, 2);
  for (Array2<float>* a : {&v.vehicle_mode_frequency, &v.vehicle_mode_damping, &v.vehicle_mode_damping_input})
    shrink_table(*a, nt, nm);
  shrink_table(v.vehicle_mode_shapes, nt, nm, nn, 6);
  v.max_nodes_per_type = nn;
  v.max_wheelsets_per_type = nw;
  v.max_outputs_per_type = no;
  v.max_modes_per_type = nm;
}

}  // namespace

void read_vehicle_type_library(RunContext& ctx) {
  VehicleTypeLibrary& v = ctx.vehicles;
  UnitTable& units = ctx.units;
  const std::int32_t unit = ctx.control.unit_vehicle_types;

  units.rewind(unit);
  read_record(ctx, vehicle_types_file, unit,
              {v.type_record_count, v.vehicle_type_count, v.max_nodes_per_type, v.max_wheelsets_per_type,
               v.max_springs_per_type, v.max_outputs_per_type, v.max_modes_per_type},
              "library header");
  const std::size_t header_line = last_read_line(units, unit);
  // A negative count or extent is no library: type records and types are
  // counted, and each largest count sizes a dimension of the tables.
  const std::array<std::pair<const char*, std::int32_t>, 7> header{
      {{"type record count", v.type_record_count},
       {"type count", v.vehicle_type_count},
       {"largest node count", v.max_nodes_per_type},
       {"largest wheel entry count", v.max_wheelsets_per_type},
       {"largest spring count", v.max_springs_per_type},
       {"largest output count", v.max_outputs_per_type},
       {"largest mode count", v.max_modes_per_type}}};
  for (const auto& [name, value] : header)
    if (value < 0)
      library_bad_value(ctx, "library header",
                        {std::string(name) + " " + std::to_string(value), "must be 0 or more", {}});

  // Every array zeroed, with the extents of the header: per type 15 scalars,
  // the node table (4 values per node), 7 values per wheel entry, 3 per mode,
  // the mode shapes (6 per mode and node), 4 per spring and 2 per output.
  const std::int32_t nt = v.vehicle_type_count;
  const std::int32_t nn_max = v.max_nodes_per_type;
  const std::int32_t nw_max = v.max_wheelsets_per_type;
  const std::int32_t nm_max = v.max_modes_per_type;
  const CountSource sized{vehicle_types_file, unit, "library header"};
  const double per_type = 15.0 + 4.0 * nn_max + 7.0 * nw_max + 3.0 * nm_max + 6.0 * nm_max * nn_max +
                          4.0 * v.max_springs_per_type + 2.0 * v.max_outputs_per_type;
  check_tables_fit_memory(ctx, sized, 4.0 * nt * per_type);
  resize_from_counts(ctx, sized, v.vehicle_type_described, nt);
  resize_from_counts(ctx, sized, v.vehicle_node_numbers, nt, nn_max);
  resize_from_counts(ctx, sized, v.wheelset_nodes, nt, nw_max);
  resize_from_counts(ctx, sized, v.wheelset_second_nodes, nt, nw_max);
  resize_from_counts(ctx, sized, v.vehicle_node_coordinates, nt, nn_max, 3);
  resize_from_counts(ctx, sized, v.vehicle_mode_frequency, nt, nm_max);
  resize_from_counts(ctx, sized, v.vehicle_mode_damping, nt, nm_max);
  resize_from_counts(ctx, sized, v.vehicle_mode_damping_input, nt, nm_max);
  resize_from_counts(ctx, sized, v.vehicle_mode_shapes, nt, nm_max, nn_max, 6);
  resize_from_counts(ctx, sized, v.vehicle_node_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_wheelset_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_spring_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_output_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_mode_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_spring_nodes, nt, v.max_springs_per_type, 4);
  resize_from_counts(ctx, sized, v.vehicle_output_items, nt, v.max_outputs_per_type, 2);
  resize_from_counts(ctx, sized, v.wheelset_static_load, nt, nw_max);
  resize_from_counts(ctx, sized, v.contact_type, nt);
  resize_from_counts(ctx, sized, v.wheel_radius, nt);
  resize_from_counts(ctx, sized, v.friction_coefficient, nt);
  resize_from_counts(ctx, sized, v.contact_half_spacing, nt);
  resize_from_counts(ctx, sized, v.contact_stiffness, nt, nw_max);
  resize_from_counts(ctx, sized, v.contact_damping, nt, nw_max);
  resize_from_counts(ctx, sized, v.harmonic_load_amplitude_ratio, nt, nw_max);
  resize_from_counts(ctx, sized, v.harmonic_load_phase, nt, nw_max);
  for (Array1<float>& constants : v.contact_law_constants) resize_from_counts(ctx, sized, constants, nt);

  // Node positions 1, 2 and 3 are the front coupling node, the node of the
  // whole-vehicle loads and the rear coupling node of every type, also of a
  // type that no record describes or that has fewer nodes (the slots beyond
  // its nodes keep their zero shapes): the node extent must give them room.
  if (nt >= 1 && nn_max < 3)
    library_bad_value(ctx, "library header", {"largest node count " + std::to_string(nn_max), "must be 3 or more", {}});

  std::vector<ReadTarget> targets;
  std::string last_record = "library header";
  for (std::int32_t r = 1; r <= v.type_record_count; ++r) {
    const std::int32_t k = read_type_header(ctx, r, header_line);
    const std::size_t counts_line = last_read_line(units, unit);
    const std::string type = "type " + std::to_string(k);
    const std::int32_t nn = v.vehicle_node_count(k);
    const std::int32_t nw = v.vehicle_wheelset_count(k);
    const std::int32_t ns = v.vehicle_spring_count(k);
    const std::int32_t no = v.vehicle_output_count(k);
    const std::int32_t nm = v.vehicle_mode_count(k);
    // Every record whose length follows from the counts must end its line
    // (check_record_ends_its_line).
    const auto read = [&](std::span<const ReadTarget> t, const CountedRecord& what) {
      read_record(ctx, vehicle_types_file, unit, t, what);
    };
    const auto read_one = [&](const ReadTarget& t, const CountedRecord& what) {
      read(std::span<const ReadTarget>(&t, 1), what);
    };

    targets.clear();
    for (std::int32_t n = 1; n <= nn; ++n) {
      targets.emplace_back(v.vehicle_node_numbers(k, n));
      targets.push_back(array_run(v.vehicle_node_coordinates, 3, 3, k, n, 1));
    }
    read(targets, counted_rows("node", nn, counts_line, 4, type));

    if (nw >= 1) {
      read_one(array_run(v.wheelset_nodes, 2, nw, k, 1), counted("wheel node", nw, counts_line, 1, type));
      const ReadTarget loads[] = {array_run(v.wheelset_static_load, 2, nw, k, 1), v.contact_type(k)};
      check_library_read(ctx, read_list(units, unit, loads), type_record(k, "wheel loads and contact code"));
      const std::string then_the_code = type + ", then its contact code";
      check_record_ends_its_line(ctx, vehicle_types_file, unit,
                                 counted("static wheel load", nw, counts_line, 1, then_the_code));
      read_contact_parameters(ctx, k, nw, counts_line, type);
      check_type_wheels(ctx, k);
    }
    check_type_geometry(ctx, k);
    check_type_wheel_values(ctx, k);

    if (ns >= 1) {
      targets.clear();
      for (std::int32_t s = 1; s <= ns; ++s) targets.push_back(array_run(v.vehicle_spring_nodes, 3, 4, k, s, 1));
      read(targets, counted_rows("spring row", ns, counts_line, 4, type));
    }

    if (no >= 1) {
      targets.clear();
      for (std::int32_t o = 1; o <= no; ++o) targets.push_back(array_run(v.vehicle_output_items, 3, 2, k, o, 1));
      read(targets, counted_rows("output item", no, counts_line, 2, type));
      check_type_output_items(ctx, k);
    }

    read_one(array_run(v.vehicle_mode_frequency, 2, nm, k, 1), counted("frequency", nm, counts_line, 1, type));
    read_one(array_run(v.vehicle_mode_damping_input, 2, nm, k, 1), counted("damping ratio", nm, counts_line, 1, type));
    check_type_mode_values(ctx, k);
    targets.clear();
    for (std::int32_t j = 1; j <= nm; ++j)
      for (std::int32_t n = 1; n <= nn; ++n) targets.push_back(array_run(v.vehicle_mode_shapes, 4, 6, k, j, n, 1));
    // Six values for each node of each mode, mode by mode.
    const CountedRecord shapes =
        counted_rows("mode shape row", static_cast<std::int64_t>(nm) * nn, counts_line, 6, type);
    read(targets, shapes);
    check_type_modes_against_wheels(ctx, k);
    last_record = RecordName(shapes).text();
  }
  // Numbers after the last type record are values that no count asks for.
  check_nothing_after_last_record(ctx, vehicle_types_file, unit, last_record);
  check_contact_spring_under_the_loads(ctx);

  keep_the_extents_in_use(v);
  units.close(unit);
}

namespace {

// The node numbers of one vehicle type, in which a row's node number is
// looked up and replaced by its position; a number that the type does not
// have stops the run with the label of the row's section.
class TypeNodeList {
 public:
  TypeNodeList(const VehicleTypeLibrary& v, std::int32_t t) {
    for (std::int32_t n = 1; n <= v.vehicle_node_count(t); ++n) numbers_.push_back(v.vehicle_node_numbers(t, n));
  }

  // `record` names the row for the message, e.g. "type 2, wheel entry 3".
  void map(RunContext& ctx, std::int32_t& node, std::string_view label, const std::string& record) const {
    const std::int32_t position =
        find_node_index(node, numbers_.data(), static_cast<std::int32_t>(numbers_.size()));
    if (position == 0) stop_with_unknown_node(ctx, label, ctx.control.unit_vehicle_types, record, node);
    node = position;
  }

 private:
  std::vector<std::int32_t> numbers_;
};

}  // namespace

void map_vehicle_interface_nodes(RunContext& ctx) {
  constexpr std::string_view label = vehicle_interface_nodes_section;
  VehicleTypeLibrary& v = ctx.vehicles;
  for (std::int32_t t = 1; t <= v.vehicle_type_count; ++t) {
    const TypeNodeList nodes(v, t);
    for (std::int32_t w = 1; w <= v.vehicle_wheelset_count(t); ++w) {
      nodes.map(ctx, v.wheelset_nodes(t, w), label, type_record(t, "wheel entry " + std::to_string(w)));
      // Only contact type 1 uses its second nodes; those of type -1 stay as read.
      if (v.contact_type(t) == 1)
        nodes.map(ctx, v.wheelset_second_nodes(t, w), label, type_record(t, "second node " + std::to_string(w)));
    }
  }
}

void map_vehicle_spring_nodes(RunContext& ctx) {
  constexpr std::string_view label = vehicle_spring_nodes_section;
  VehicleTypeLibrary& v = ctx.vehicles;
  for (std::int32_t t = 1; t <= v.vehicle_type_count; ++t) {
    const TypeNodeList nodes(v, t);
    for (std::int32_t s = 1; s <= v.vehicle_spring_count(t); ++s) {
      const std::string row = type_record(t, "spring row " + std::to_string(s));
      nodes.map(ctx, v.vehicle_spring_nodes(t, s, 1), label, row);
      nodes.map(ctx, v.vehicle_spring_nodes(t, s, 2), label, row);
      // A reference node of 0 or less means none; column 4 is the spring id.
      if (v.vehicle_spring_nodes(t, s, 3) > 0) nodes.map(ctx, v.vehicle_spring_nodes(t, s, 3), label, row);
    }
  }
}

void map_vehicle_output_nodes(RunContext& ctx) {
  constexpr std::string_view label = vehicle_output_nodes_section;
  VehicleTypeLibrary& v = ctx.vehicles;
  for (std::int32_t t = 1; t <= v.vehicle_type_count; ++t) {
    const TypeNodeList nodes(v, t);
    for (std::int32_t o = 1; o <= v.vehicle_output_count(t); ++o)
      nodes.map(ctx, v.vehicle_output_items(t, o, 1), label, type_record(t, "output item " + std::to_string(o)));
  }
}

}  // namespace tb
