/*
 * Tests the set-up of the spring-damper elements. It reads the vehicle and bridge spring parameter
 * files, fills the parameter table and the per-element state, and decides for each side whether
 * its springs go through the element path. It also checks which bad ids, missing files and
 * frame-less Van der Pol dampers stop the run. The fixtures give a RunContext through f.t and take
 * the two file texts, vehicle file first. A stop is caught by expect_stop, which returns its exit
 * code, and f.t.console() holds what was printed, so an empty string means no message at all.
 * Later tests cover the list of first-order Maxwell DOFs and the walk over the vehicle springs of
 * each train.
 */
#include "interaction/spring_setup.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "interaction/spring_fixtures.h"
#include "interaction/spring_laws.h"
#include "platform/texts.h"
#include "test_support.h"

namespace tb {
namespace {

// Element 1 gives id 2 and element 2 gives id 1, so with three vehicle ids ahead of them their
// rows are 3 + 2 = 5 and 3 + 1 = 4.
TEST(SpringDamperSetUp, SetsUpTheElementsOfBothFiles) {
  test::TwoTypeSpringFiles f;
  f.set_up(f.vehicle_file, f.bridge_file);

  // A reference to the table, taken once set_up has filled it.
  const SpringParameterTable& tab = f.t->springs;
  // Each bridge element keeps the id of the file; its row follows the
  // vehicle file's three ids.
  EXPECT_EQ(f.t->bridge.spring_elements(1, 4), 2);
  EXPECT_EQ(f.t->bridge.spring_elements(2, 4), 1);
  EXPECT_EQ(tab.bridge_element_rows(1), 5);
  EXPECT_EQ(tab.bridge_element_rows(2), 4);

  // The bridge's hysteresis law sends the bridge through the element path,
  // with its yield force as the committed memory; the vehicles' laws and the
  // unused type's reference node do not.
  EXPECT_EQ(tab.bridge_springs_need_elements, 1);
  EXPECT_EQ(tab.vehicle_springs_need_elements, 0);
  // Only element 1 carries the hysteresis law, so only its DOF 3 starts with the yield force 200
  // as memory; element 2 starts at 0.
  EXPECT_EQ(f.t->spring_state.bridge_spring_memory_prev(1, 3), 200.0f);
  EXPECT_EQ(f.t->spring_state.bridge_spring_memory_prev(2, 3), 0.0f);
  // Element 2 still gets its state flag set to 1, even without a history law.
  EXPECT_EQ(f.t->spring_state.bridge_spring_state_prev(2, 6), 1);

  // One state row per spring of the type, more than the ids.
  const SpringElementState& st = f.t->spring_state;
  // The third extent, 4, is the spring count of the type, though the vehicle file gives only three
  // ids.
  EXPECT_EQ(st.vehicle_spring_force.extent(1), 1);
  EXPECT_EQ(st.vehicle_spring_force.extent(2), 2);
  EXPECT_EQ(st.vehicle_spring_force.extent(3), 4);
  EXPECT_EQ(st.vehicle_spring_state(1, 2, 4, 6), 1);

  EXPECT_EQ(tab.spring_curve_table[9], 1.0f);
  EXPECT_EQ(tab.spring_curve_table[19], 8918.0f);
  // Set-up of valid files prints nothing.
  EXPECT_EQ(f.t.console(), "");
}

// A side needs the element path if it has a spring with a reference node or a law code of 100 or
// more.
TEST(SpringDamperSetUp, ReferenceNodesAndHistoryLawsOfASideNeedElements) {
  {  // A reference node of a vehicle spring, laws below 100.
    test::SpringFiles f;
    // Column 3 of a vehicle spring row is its reference node; here it is node 3.
    f.t->vehicles.vehicle_spring_nodes(1, 1, 3) = 3;
    f.set_up("1 3\n1 1\n1 3\n1 1 1\n", "1 3\n1 1\n1 3\n1 1 1\n");
    EXPECT_EQ(f.t->springs.vehicle_springs_need_elements, 1);
    EXPECT_EQ(f.t->springs.bridge_springs_need_elements, 0);
  }
  {  // A Maxwell law in a vehicle and a reference node on the bridge.
    test::SpringFiles f;
    // Column 3 of a bridge element is its reference node, here node 12, which puts the bridge on
    // the element path even though its own file gives no history law.
    f.t->bridge.spring_elements(1, 3) = 12;
    f.set_up("1 3\n1 1\n2 3\n102 1000 50\n", "1 3\n1 0\n");
    EXPECT_EQ(f.t->springs.vehicle_springs_need_elements, 1);
    EXPECT_EQ(f.t->springs.bridge_springs_need_elements, 1);
    EXPECT_EQ(f.t->springs.spring_dof_count, 2);
  }
}

// A Van der Pol damper, law 99, is accepted without a message whenever its side runs through the
// element path. Each case reaches that path in a different way, and the last shows that a vehicle
// type no train runs is not checked.
TEST(SpringDamperSetUp, AVanDerPolDamperIsKeptWhereTheElementPathEvaluatesIt) {
  const std::string damper = "1 3\n1 1\n2 1\n99\n";
  const struct {
    const char* what;
    std::string vehicle;
    std::string bridge;
    std::function<void(RunContext&)> model;
  } cases[] = {
      {"a vehicle spring with a reference node", damper, "1 3\n1 0\n",
       [](RunContext& c) { c.vehicles.vehicle_spring_nodes(1, 1, 3) = 3; }},
      {"a hysteresis law on another DOF of the vehicle spring", "1 4\n1 2\n2 1\n99\n1 4\n100 1e6 1e5 200\n",
       "1 3\n1 0\n", [](RunContext&) {}},
      {"a bridge element with a reference node", "1 3\n1 0\n", damper,
       [](RunContext& c) { c.bridge.spring_elements(1, 3) = 12; }},
      {"a vehicle type that no train runs", damper, "1 3\n1 0\n",
       [](RunContext& c) { c.trains.fleet_vehicle_count(1) = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SpringFiles f;
    // The model change must come before set_up, because set_up reads the context to decide which
    // path each side takes.
    c.model(*f.t);
    f.set_up(c.vehicle, c.bridge);
    EXPECT_EQ(f.t.console(), "");
  }
  test::SpringFiles f;
  f.t->vehicles.vehicle_spring_nodes(1, 1, 3) = 3;
  f.set_up(damper, "1 3\n1 0\n");
  // The law code 99 stays in the table at row 1, DOF 2, slot 1 rather than being dropped.
  EXPECT_EQ(f.law(1, 2, 1), 99.0f);
  EXPECT_EQ(f.t->springs.vehicle_springs_need_elements, 1);
}

// Missing files are harmless while no spring needs a law. Once a spring of either side needs one,
// the run stops with a data error naming the file.
TEST(SpringDamperSetUp, FilesThatAreNotThereGiveNoLawsAndStopOnlyWhereASpringNeedsOne) {
  // The files opened as a run opens them, "old", and not there.
  const auto open_missing = [](test::SpringFiles& f) {
    f.t->units.open(f.t->control.unit_vehicle_springs, "v.dat", OpenMode::old, UnitForm::text);
    f.t->units.open(f.t->control.unit_bridge_springs, "b.dat", OpenMode::old, UnitForm::text);
  };
  const auto set_up = [](test::SpringFiles& f) {
    // The table read from the files goes straight into the set-up, as a run would pass it.
    set_up_spring_dampers(*f.t, read_spring_parameter_files(*f.t, spring_law_checks));
  };
  test::SpringFiles none;
  none.t->vehicles.vehicle_spring_count(1) = 0;
  none.t->bridge.spring_element_count = 0;
  open_missing(none);
  set_up(none);
  EXPECT_EQ(none.t.console(), "");
  EXPECT_EQ(none.t->springs.bridge_spring_id_count, 0);
  // Opening with OpenMode::old must not create the missing file.
  EXPECT_FALSE(std::filesystem::exists(none.t.dir / "v.dat"));

  const struct {
    const char* what;
    bool vehicle_springs, bridge_elements;
    std::string detail;
  } cases[] = {
      {"a vehicle spring", true, false, "v.dat (the laws of the vehicles' spring-damper elements): file not found"},
      {"a bridge element", false, true, "b.dat (the laws of the bridge's spring-damper elements): file not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SpringFiles f;
    if (!c.vehicle_springs) f.t->vehicles.vehicle_spring_count(1) = 0;
    if (!c.bridge_elements) f.t->bridge.spring_element_count = 0;
    open_missing(f);
    // The set-up must stop the run rather than return, and the stop must carry exit_error.
    EXPECT_EQ(test::expect_stop([&] { set_up(f); }), exit_error);
    EXPECT_EQ(f.t.console(), test::data_error_line("\\NonlinearSpringParameters.dat", c.detail));
  }
}

// Each case makes exactly one spring id, reference node or law invalid. It then expects any
// warning line first, followed by the data error with its detail.
TEST(SpringDamperSetUp, IdsTheFilesDoNotGiveAndFramelessVanDerPolDampersStop) {
  const std::string ok = "1 3\n1 1\n1 3\n1 1000 10\n";
  // Builds a console line: a leading space, the message, an optional suffix, then a newline.
  auto line = [](std::string_view message, const std::string& rest = "") { return " " + std::string(message) + rest + "\n"; };
  const std::vector<test::SpringRejectCase> cases = {
      {"vehicle spring id beyond the vehicle ids", ok, ok, line(text::vehicle_spring_id_above_max),
       "v.dat (spring row 1 of vehicle type 1): bad value spring id 2, must be 1 to 1 (the ids of this file)",
       [](RunContext& c) { c.vehicles.vehicle_spring_nodes(1, 1, 4) = 2; }},
      {"vehicle spring id 0", ok, ok, "",
       "v.dat (spring row 1 of vehicle type 1): bad value spring id 0, must be 1 to 1 (the ids of this file)",
       [](RunContext& c) { c.vehicles.vehicle_spring_nodes(1, 1, 4) = 0; }},
      {"negative vehicle reference node", ok, ok, "",
       "v.dat (spring row 1 of vehicle type 1): bad value reference node -1, must be 0 (none) or a node",
       [](RunContext& c) { c.vehicles.vehicle_spring_nodes(1, 1, 3) = -1; }},
      {"bridge element id beyond the bridge ids", ok, ok, line(text::bridge_spring_id_count_above_max),
       "b.dat (spring-damper element 1 of the bridge master file): bad value spring id 2, must be 1 to 1 (the ids of "
       "this file)",
       [](RunContext& c) { c.bridge.spring_elements(1, 4) = 2; }},
      {"bridge element id 0", ok, ok, "",
       "b.dat (spring-damper element 1 of the bridge master file): bad value spring id 0, must be 1 to 1 (the ids of "
       "this file)",
       [](RunContext& c) { c.bridge.spring_elements(1, 4) = 0; }},
      {"negative bridge reference node", ok, ok, "",
       "b.dat (spring-damper element 1 of the bridge master file): bad value reference node -4, must be 0 (none) or a "
       "node",
       [](RunContext& c) { c.bridge.spring_elements(1, 3) = -4; }},
      {"vehicle spring id without a block (short file)", "2 3\n1 1\n1 3\n1 1 1\n", ok, "",
       "v.dat (spring row 1 of vehicle type 1): bad value spring id 2: the file gives no block for it",
       [](RunContext& c) { c.vehicles.vehicle_spring_nodes(1, 1, 4) = 2; }},
      {"vehicle spring without a block (empty file)", "", ok, "",
       "v.dat (spring row 1 of vehicle type 1): bad value spring id 1: the file gives no block for it",
       [](RunContext& c) { c.vehicles.max_springs_per_type = 1; }},
      {"bridge element id without a block (short file)", ok, "2 3\n1 1\n1 3\n1 1 1\n", "",
       "b.dat (spring-damper element 1 of the bridge master file): bad value spring id 2: the file gives no block "
       "for it",
       [](RunContext& c) { c.bridge.spring_elements(1, 4) = 2; }},
      {"Van der Pol damper of a frame-less vehicle side", "1 3\n1 1\n2 1\n99\n", ok,
       line(text::vehicle_spring_law_needs_element_frame, " 1 2"),
       "v.dat (id 1, degree of freedom 2): bad value law code 99, a Van der Pol damper, which only the element path "
       "evaluates"},
      {"Van der Pol damper of a frame-less bridge side, DOF as the file gives it", ok, "1 3\n1 1\n3 1\n99\n",
       line(text::bridge_spring_law_needs_element_frame, " 1 3"),
       "b.dat (id 1, degree of freedom 3): bad value law code 99, a Van der Pol damper, which only the element path "
       "evaluates",
       [](RunContext& c) { c.solution.bridge_vertical_is_z = 1; }},
  };
  for (const test::SpringRejectCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SpringFiles f;
    c.model(*f.t);
    EXPECT_EQ(test::expect_stop([&] { f.set_up(c.vehicle, c.bridge); }), exit_error);
    // Cases with an empty message expect the data error line alone.
    EXPECT_EQ(f.t.console(), c.message + test::data_error_line("\\NonlinearSpringParameters.dat", c.detail));
  }
}

// The first-order list holds exactly the (row, DOF) pairs whose Maxwell law has both a nonzero
// stiffness and a nonzero damper. Here those are (1,2), (2,1) and (3,2); (1,3) has no damper and
// (4,3) no spring.
TEST(FirstOrderSpringList, ListsTheMaxwellDofsTheRungeKuttaPathIntegrates) {
  test::TestContext t;
  // Four rows of three DOFs, so the list below has room for 4 × 3 = 12 pairs.
  test::size_spring_table(*t, 4, 3);  // vehicle ids 1, 2; bridge rows 3, 4
  test::set_law(*t, 1, 2, {102, 1000, 50});
  test::set_law(*t, 1, 3, {102, 1000, 0});  // no damper: not a state
  test::set_law(*t, 2, 1, {102, -5, 3});
  // Law 7 is not a Maxwell law, so row 3 DOF 1 is not listed.
  test::set_law(*t, 3, 1, {7, 1});
  test::set_law(*t, 3, 2, {102, 1, 1});
  test::set_law(*t, 4, 3, {102, 0, 4});  // a pure damper
  test::make_bridge(*t, {{0, 0, 0}, {0, 1, 0}}, 1, {{1, 2, 0, 3}, {1, 2, 0, 3}, {1, 2, 0, 4}});
  // Vehicles: a train of two vehicles of a type with springs of ids 1 and 2.
  test::make_vehicle_train(*t, {{0, 0, 0}, {0, 1, 0}}, 1, {{1, 2, 0, 1}, {1, 2, 0, 2}}, 2);

  list_first_order_spring_dofs(*t);
  const FirstOrderSpringList& list = t->first_order_springs;
  ASSERT_EQ(list.first_order_count, 3);
  // The capacity covers every row and DOF, not just the three listed.
  EXPECT_EQ(list.first_order_spring_ids.extent(1), 12);
  const std::int32_t ids[] = {1, 2, 3}, dofs[] = {2, 1, 2};
  for (std::int32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(list.first_order_spring_ids(k), ids[k - 1]);
    EXPECT_EQ(list.first_order_spring_dofs(k), dofs[k - 1]);
  }
  EXPECT_EQ(list.first_order_spring_ids(4), 0);
  // The bridge's three elements have ids 3, 3 and 4, and only row 3 is listed, so two elements
  // count.
  EXPECT_EQ(list.first_order_bridge_count, 2);   // two elements share row 3
  // Two vehicles each carry spring ids 1 and 2, both listed: 2 × 2 = 4.
  EXPECT_EQ(list.first_order_vehicle_count, 4);  // two vehicles, two listed springs each

  // Under the Runge-Kutta method exactly the listed DOFs write their rate.
  t->solution.integration_method = method::runge_kutta;
  for (std::int32_t row = 1; row <= 4; ++row) {
    EndVector u{}, v{};
    // The sentinel -99 in M below marks every rate the law did not write.
    v.fill(0.5f);
    // The second half of v differs from the first, so a damper sees a nonzero rate.
    for (std::size_t k = 6; k < 12; ++k) v[k] = 1.0f;
    DofStates s0{}, s{};
    DofValues F0{}, F{}, M0{}, M{};
    M.fill(-99.0f);
    if (row == 3) test::set_law(*t, 3, 1, {0});
    evaluate_spring_force_law(*t, row, u, v, u, s0, s, F0, F, M0, M);
    for (std::int32_t d = 1; d <= 3; ++d) {
      bool listed = false;
      for (std::int32_t k = 1; k <= list.first_order_count; ++k)
        listed |= list.first_order_spring_ids(k) == row && list.first_order_spring_dofs(k) == d;
      // A rate is written exactly when its (row, DOF) pair is in the list.
      EXPECT_EQ(M[static_cast<std::size_t>(d - 1)] != -99.0f, listed) << "row " << row << " dof " << d;
    }
  }
}

// The walk must take each train's fleet, the type at each position of that fleet, and only as many
// positions as the fleet holds.
TEST(VehicleSpringWalk, VisitsTheSpringRowsOfEachTrainsOwnFleetFrontToRear) {
  // Train 1 runs fleet 2 and train 2 fleet 1, so a walk that took the train
  // for its fleet, the position for the type, or a fleet's table beyond its
  // own vehicle count would visit other springs.
  test::TestContext t;
  TrainOrganization& tr = t->trains;
  tr.train_count = 2;
  tr.train_fleet.resize(2);
  tr.train_fleet(1) = 2;
  tr.train_fleet(2) = 1;
  tr.fleet_vehicle_count.resize(2);
  tr.fleet_vehicle_count(1) = 1;
  tr.fleet_vehicle_count(2) = 3;
  tr.fleet_vehicle_types.resize(2, 3);
  // Fleet 1's trailing types 1, 1 lie beyond its count of one and must not be visited.
  const std::int32_t types[2][3] = {{3, 1, 1}, {1, 2, 1}};  // fleet 1 holds one vehicle only
  for (std::int32_t f = 1; f <= 2; ++f)
    for (std::int32_t v = 1; v <= 3; ++v) tr.fleet_vehicle_types(f, v) = types[f - 1][v - 1];
  VehicleTypeLibrary& lib = t->vehicles;
  lib.vehicle_type_count = 3;
  lib.vehicle_spring_count.resize(3);
  lib.vehicle_spring_count(1) = 2;
  lib.vehicle_spring_count(2) = 0;
  // Type 2 has no springs, so the vehicle at position 2 of fleet 2 yields no visits.
  lib.vehicle_spring_count(3) = 1;

  std::vector<std::array<std::int32_t, 4>> visits;
  for_each_vehicle_spring(*t, [&](std::int32_t train, std::int32_t vehicle, std::int32_t type, std::int32_t spring) {
    visits.push_back({train, vehicle, type, spring});
  });
  const std::vector<std::array<std::int32_t, 4>> expected = {
      {1, 1, 1, 1}, {1, 1, 1, 2}, {1, 3, 1, 1}, {1, 3, 1, 2}, {2, 1, 3, 1}};
  EXPECT_EQ(visits, expected);

  // With no trains the walk never calls the callback.
  tr.train_count = 0;
  visits.clear();
  for_each_vehicle_spring(*t, [&](std::int32_t, std::int32_t, std::int32_t, std::int32_t) { visits.push_back({}); });
  EXPECT_TRUE(visits.empty());
}

}  // namespace
}  // namespace tb
