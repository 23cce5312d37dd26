// Hand-made spring tables and models for the spring-damper tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixtures/train_builders.h"
#include "input/spring_parameters.h"
#include "interaction/spring_laws.h"
#include "interaction/spring_setup.h"
#include "model/run_context.h"
#include "test_support.h"

namespace tb::test {

// A parameter table of the given rows, every law code 0.
inline void size_spring_table(RunContext& c, std::int32_t rows, std::int32_t dof_count) {
  c.springs.spring_id_count = rows;
  c.springs.spring_parameters.resize(rows, 6, spring_law_value_count);
  c.springs.spring_dof_count = dof_count;
  set_spring_curve_table(c);
}

// Law code and parameters p2, p3, ... of one row and degree of freedom.
inline void set_law(RunContext& c, std::int32_t row, std::int32_t dof, std::initializer_list<float> values) {
  std::int32_t k = 1;
  for (float v : values) c.springs.spring_parameters(row, dof, k++) = v;
}

// A bridge with the given node coordinates and mode count, all shapes zero,
// its modal tables and the state of its spring elements allocated. Column 4
// of each element is both its spring id and its row of the spring table.
inline void make_bridge(RunContext& c, const std::vector<std::array<float, 3>>& nodes, std::int32_t modes,
                        const std::vector<std::array<std::int32_t, 4>>& elements) {
  BridgeModalModel& b = c.bridge;
  const auto n = static_cast<std::int32_t>(nodes.size());
  b.bridge_node_count = n;
  b.bridge_mode_count = modes;
  b.node_coordinates.resize(n, 3);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t x = 1; x <= 3; ++x) b.node_coordinates(i, x) = nodes[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(x - 1)];
  b.mode_shapes.resize(modes, n, 6);
  const auto e = static_cast<std::int32_t>(elements.size());
  b.spring_element_count = e;
  b.spring_elements.resize(e, 4);
  for (std::int32_t i = 1; i <= e; ++i)
    for (std::int32_t x = 1; x <= 4; ++x) b.spring_elements(i, x) = elements[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(x - 1)];
  c.springs.bridge_element_rows.resize(e);
  for (std::int32_t i = 1; i <= e; ++i) c.springs.bridge_element_rows(i) = b.spring_elements(i, 4);
  c.solver.bridge_modal_state.resize(modes, 3);
  c.solver.bridge_modal_state_prev_step.resize(modes, 3);
  c.solver.bridge_modal_force.resize(modes);
  SpringElementState& s = c.spring_state;
  for (auto* a : {&s.bridge_spring_state_prev, &s.bridge_spring_state}) {
    a->resize(e, 6);
    a->fill(1);
  }
  for (auto* a : {&s.bridge_spring_force_prev, &s.bridge_spring_force, &s.bridge_spring_memory_prev,
                  &s.bridge_spring_memory})
    a->resize(e, 6);
}

// One vehicle type with the given nodes, modes and spring rows and no wheels,
// run by one train of `vehicles` vehicles of that type.
inline void make_vehicle_train(RunContext& c, const std::vector<std::array<float, 3>>& nodes, std::int32_t modes,
                               const std::vector<std::array<std::int32_t, 4>>& springs, std::int32_t vehicles = 1) {
  make_vehicle_types(c, nodes, {}, modes, 0);
  VehicleTypeLibrary& lib = c.vehicles;
  const auto ns = static_cast<std::int32_t>(springs.size());
  lib.max_springs_per_type = ns;
  lib.vehicle_spring_count.resize(1);
  lib.vehicle_spring_count(1) = ns;
  lib.vehicle_spring_nodes.resize(1, ns, 4);
  for (std::int32_t s = 1; s <= ns; ++s)
    for (std::int32_t x = 1; x <= 4; ++x)
      lib.vehicle_spring_nodes(1, s, x) = springs[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(x - 1)];
  make_fleet_trains(c, std::vector<std::int32_t>(static_cast<std::size_t>(vehicles), 1));

  c.solver.vehicle_modal_state.resize(1, vehicles, modes, 3);
  c.solver.vehicle_modal_state_prev_step.resize(1, vehicles, modes, 3);
  c.solver.vehicle_modal_force.resize(1, vehicles, modes);
}

// Both spring files on their units, and a model of one vehicle type (nodes 1
// to 3, one spring of id 1) run by one train, and one bridge element of id 1.
struct SpringFiles {
  TestContext t;

  SpringFiles() {
    make_vehicle_train(*t, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 1, {{1, 2, 0, 1}});
    make_bridge(*t, {{0, 0, 0}, {0, 1, 0}}, 1, {{10, 11, 0, 1}});
  }
  // Writes both files and reads them, as the run's reader does.
  SpringFilesRead read(const std::string& vehicle, const std::string& bridge) {
    write_file(t.dir / "v.dat", vehicle);
    write_file(t.dir / "b.dat", bridge);
    t->units.open(t->control.unit_vehicle_springs, "v.dat", OpenMode::unknown, UnitForm::text);
    t->units.open(t->control.unit_bridge_springs, "b.dat", OpenMode::unknown, UnitForm::text);
    return read_spring_parameter_files(*t, spring_law_checks);
  }
  // Reads both files and sets up the spring-damper elements, as a run does.
  void set_up(const std::string& vehicle, const std::string& bridge) {
    set_up_spring_dampers(*t, read(vehicle, bridge));
  }
  float law(std::int32_t row, std::int32_t dof, std::int32_t k) { return t->springs.spring_parameters(row, dof, k); }
};

// Two vehicle types, the first with four springs sharing three ids run by a
// train of two vehicles, the second (run by no train) with a reference node;
// two bridge elements of ids 2 and 1, the bridge given with the vertical axis
// as z; and the two files that give their laws.
struct TwoTypeSpringFiles : SpringFiles {
  static constexpr const char* vehicle_file =
      "3 5\n"
      "1 2\n"
      "1 3\n1 1000 10\n"
      "3 5\n3 2 3, 0.01\n0.1\n"  // values may run over several records
      "2 1\n6 2\n6 50\n"
      "3 0\n";
  static constexpr const char* bridge_file =
      "2 4\n"
      "2 1\n2 4\n100 1e6 1e5 200\n"
      "1 1\n5 3\n1 5e5 20 ! comment\n";

  TwoTypeSpringFiles() {
    t->solution.bridge_vertical_is_z = 1;
    VehicleTypeLibrary& lib = t->vehicles;
    lib.vehicle_type_count = 2;
    lib.vehicle_spring_count.resize(2);
    lib.vehicle_spring_count(1) = 4;
    lib.vehicle_spring_count(2) = 1;
    lib.vehicle_spring_nodes.resize(2, 4, 4);
    const std::int32_t rows[5][4] = {{1, 2, 0, 1}, {1, 3, 0, 2}, {2, 3, 0, 1}, {1, 2, 0, 3}};
    for (std::int32_t s = 1; s <= 4; ++s)
      for (std::int32_t c = 1; c <= 4; ++c) lib.vehicle_spring_nodes(1, s, c) = rows[s - 1][c - 1];
    lib.vehicle_spring_nodes(2, 1, 1) = 1;
    lib.vehicle_spring_nodes(2, 1, 2) = 2;
    lib.vehicle_spring_nodes(2, 1, 3) = 3;
    lib.vehicle_spring_nodes(2, 1, 4) = 2;
    make_bridge(*t, {{0, 0, 0}, {0, 1, 0}}, 1, {{10, 11, 0, 2}, {10, 12, 0, 1}});
    t->trains.fleet_vehicle_types.resize(1, 2);
    t->trains.fleet_vehicle_types.fill(1);
    t->trains.fleet_vehicle_count(1) = 2;
    t->trains.max_vehicles_per_fleet = 2;
  }
};

// A stop of the spring files: the files, the model, and what the console
// shows.
struct SpringRejectCase {
  const char* name;
  std::string vehicle;
  std::string bridge;
  std::string message;  // printed before the data-error line; empty for none
  std::string detail;   // the line after it: the file of the two, the record and the value
  std::function<void(RunContext&)> model = [](RunContext&) {};
};

}  // namespace tb::test
