#include "input/vehicle_types.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "train_input_fixture.h"

namespace tb {
namespace {

using test::TrainInput;
namespace fs = std::filesystem;

TEST(VehicleTypeLibrary, FixtureReadsIntoItsTypesWithNodePositions) {
  TrainInput in;
  in.read_library();
  const VehicleTypeLibrary& v = in.t->vehicles;
  EXPECT_EQ(in.t.console(), "");
  EXPECT_FALSE(in.t->units.is_open(in.t->control.unit_vehicle_types));

  EXPECT_EQ(v.type_record_count, 2);
  EXPECT_EQ(v.vehicle_type_count, 2);
  EXPECT_EQ(v.max_nodes_per_type, 5);
  EXPECT_EQ(v.max_wheelsets_per_type, 4);
  EXPECT_EQ(v.max_springs_per_type, 2);
  EXPECT_EQ(v.max_outputs_per_type, 3);
  EXPECT_EQ(v.max_modes_per_type, 2);
  for (int k : {1, 2}) {
    const bool two = k == 2;
    EXPECT_EQ(v.vehicle_node_count(k), two ? 5 : 3);
    EXPECT_EQ(v.vehicle_wheelset_count(k), two ? 4 : 2);
    EXPECT_EQ(v.vehicle_spring_count(k), two ? 2 : 0);
    EXPECT_EQ(v.vehicle_output_count(k), two ? 3 : 0);
    EXPECT_EQ(v.vehicle_mode_count(k), two ? 2 : 1);
  }

  // Nodes: numbers as read, coordinates in file order.
  EXPECT_EQ(v.vehicle_node_numbers(2, 5), 205);
  EXPECT_EQ(v.vehicle_node_numbers(1, 1), 11);
  EXPECT_EQ(v.vehicle_node_numbers(1, 4), 0);
  EXPECT_EQ(v.vehicle_node_coordinates(2, 2, 1), 4.5f);
  EXPECT_EQ(v.vehicle_node_coordinates(2, 2, 2), 1.2f);
  EXPECT_EQ(v.vehicle_node_coordinates(2, 4, 2), 0.45f);
  EXPECT_EQ(v.vehicle_node_coordinates(1, 1, 1), -1.0f);
  EXPECT_EQ(v.vehicle_node_coordinates(1, 3, 1), 1.0f);

  // Wheel entries: node positions, loads and contact parameters.
  const int wheels2[] = {4, 5, 4, 5}, second2[] = {1, 1, 3, 3};
  const float loads2[] = {60000, 60000, 61000, 61000}, stiffness2[] = {1.0E6f, 1.0E6f, 1.1E6f, 1.1E6f},
              damping2[] = {2000, 2000, 2100, 2100};
  for (int w = 1; w <= 4; ++w) {
    EXPECT_EQ(v.wheelset_nodes(2, w), wheels2[w - 1]);
    EXPECT_EQ(v.wheelset_second_nodes(2, w), second2[w - 1]);
    EXPECT_EQ(v.wheelset_static_load(2, w), loads2[w - 1]);
    EXPECT_EQ(v.contact_stiffness(2, w), stiffness2[w - 1]);
    EXPECT_EQ(v.contact_damping(2, w), damping2[w - 1]);
  }
  EXPECT_EQ(v.contact_type(2), 1);
  EXPECT_EQ(v.wheelset_mass(2), 1500.0f);
  EXPECT_EQ(v.wheelset_roll_inertia(2), 800.0f);
  EXPECT_EQ(v.contact_half_spacing(2), 0.7465f);
  EXPECT_EQ(v.contact_spring_lateral_position(2), 0.2f);
  EXPECT_EQ(v.wheel_radius(2), 0.43f);
  EXPECT_EQ(v.friction_coefficient(2), 0.25f);

  EXPECT_EQ(v.wheelset_nodes(1, 1), 3);
  EXPECT_EQ(v.wheelset_nodes(1, 2), 2);
  EXPECT_EQ(v.wheelset_nodes(1, 3), 0);
  EXPECT_EQ(v.wheelset_static_load(1, 2), 50000.0f);
  EXPECT_EQ(v.contact_type(1), 2);
  EXPECT_EQ(v.contact_stiffness(1, 1), 2.0E9f);
  EXPECT_EQ(v.contact_stiffness(1, 2), 2.1E9f);
  EXPECT_EQ(v.contact_damping(1, 1), 1.0E5f);
  EXPECT_EQ(v.contact_damping(1, 2), 1.1E5f);
  EXPECT_EQ(v.wheel_radius(1), 0.45f);
  EXPECT_EQ(v.friction_coefficient(1), 0.3f);
  EXPECT_EQ(v.wheelset_mass(1), 0.0f);

  // Spring rows: nodes I, J and K as positions (K = 0 stays), spring id as read.
  const int springs[2][4] = {{2, 1, 0, 1}, {2, 3, 1, 2}};
  for (int s = 1; s <= 2; ++s)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(v.vehicle_spring_nodes(2, s, c), springs[s - 1][c - 1]) << s << c;
  // Output items: node position, direction as read.
  const int outputs[3][2] = {{2, 2}, {3, 3}, {1, 1}};
  for (int o = 1; o <= 3; ++o)
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(v.vehicle_output_items(2, o, c), outputs[o - 1][c - 1]);

  // Modes.
  EXPECT_EQ(v.vehicle_mode_frequency(2, 1), 1.25f);
  EXPECT_EQ(v.vehicle_mode_frequency(2, 2), 2.5f);
  EXPECT_EQ(v.vehicle_mode_damping_input(2, 2), 0.03f);
  EXPECT_EQ(v.vehicle_mode_frequency(1, 1), 0.0f);
  EXPECT_EQ(v.vehicle_mode_damping_input(1, 1), 0.05f);
  EXPECT_EQ(v.vehicle_mode_frequency(1, 2), 0.0f);
  EXPECT_EQ(v.vehicle_mode_damping.extent(2), 2);
  EXPECT_EQ(v.vehicle_mode_damping(2, 2), 0.0f);
  for (int k : {1, 2})
    for (int j = 1; j <= v.vehicle_mode_count(k); ++j)
      for (int n = 1; n <= v.vehicle_node_count(k); ++n)
        for (int c = 1; c <= 6; ++c)
          ASSERT_EQ(v.vehicle_mode_shapes(k, j, n, c), test::fixture_shape(k, j, n, c)) << k << j << n << c;
  EXPECT_EQ(v.vehicle_mode_shapes(1, 1, 4, 1), 0.0f);
}

// A library of one type with the nodes 7, 8 and 9 (the wheels 7 and 8 across
// the track at one x), two wheel entries, one output item and one mode;
// `contact` is the load record's code and the records that follow it.
std::string one_type_library(const std::string& contact) {
  return "1 1 3 2 0 1 1\n"
         "1 3 2 0 1 1\n"
         "7 0 0 0  8 0 0 1  9 2 0 0\n"
         "7 8\n"
         "1.0E4 1.1E4 " +
         contact +
         "9 5\n"
         "7.5\n"
         "0.01\n" +
         test::fixture_shape_lines(1, 1, 3);
}

TEST(VehicleTypeLibrary, EachContactCodeReadsItsOwnParameterRecord) {
  using Check = std::function<void(const VehicleTypeLibrary&)>;
  const struct {
    const char* contact;
    Check check;
  } cases[] = {
      {"0\n0.45 0.3 0.7465\n",
       [](const VehicleTypeLibrary& v) {
         EXPECT_EQ(v.wheel_radius(1), 0.45f);
         EXPECT_EQ(v.friction_coefficient(1), 0.3f);
         EXPECT_EQ(v.contact_half_spacing(1), 0.7465f);
       }},
      // Code 1 maps its second nodes; code -1 reads the same records but
      // leaves them as read, even when they name no node of the type.
      {"1\n1e6 1.1e6 2000 2100 1500 800 0.7465 0.2 0.43 0.25\n9 8\n",
       [](const VehicleTypeLibrary& v) {
         EXPECT_EQ(v.contact_stiffness(1, 2), 1.1e6f);
         EXPECT_EQ(v.contact_damping(1, 1), 2000.0f);
         EXPECT_EQ(v.wheelset_mass(1), 1500.0f);
         EXPECT_EQ(v.wheelset_roll_inertia(1), 800.0f);
         EXPECT_EQ(v.contact_half_spacing(1), 0.7465f);
         EXPECT_EQ(v.contact_spring_lateral_position(1), 0.2f);
         EXPECT_EQ(v.wheel_radius(1), 0.43f);
         EXPECT_EQ(v.friction_coefficient(1), 0.25f);
         EXPECT_EQ(v.wheelset_second_nodes(1, 1), 3);
         EXPECT_EQ(v.wheelset_second_nodes(1, 2), 2);
       }},
      {"-1\n1e6 1.1e6 2000 2100 1500 800 0.7465 0.2 0.43 0.25\n99 98\n",
       [](const VehicleTypeLibrary& v) {
         EXPECT_EQ(v.wheel_radius(1), 0.43f);
         EXPECT_EQ(v.wheelset_second_nodes(1, 1), 99);
         EXPECT_EQ(v.wheelset_second_nodes(1, 2), 98);
       }},
      {"2\n2e9 2.1e9 1e5 1.1e5 0.45 0.3\n",
       [](const VehicleTypeLibrary& v) {
         EXPECT_EQ(v.contact_stiffness(1, 2), 2.1e9f);
         EXPECT_EQ(v.contact_damping(1, 1), 1e5f);
         EXPECT_EQ(v.wheel_radius(1), 0.45f);
         EXPECT_EQ(v.friction_coefficient(1), 0.3f);
       }},
      {"3\n2e9 2.1e9 1e5 1.1e5 12000 5\n",
       [](const VehicleTypeLibrary& v) {
         EXPECT_EQ(v.contact_stiffness(1, 1), 2e9f);
         EXPECT_EQ(v.contact_damping(1, 2), 1.1e5f);
         EXPECT_EQ(v.mass_at_node_2(1), 12000.0f);
         EXPECT_EQ(v.code_3_unused_value(1), 5.0f);
         EXPECT_EQ(v.wheel_radius(1), 0.0f);
       }},
      {"-2\n0.1 0.2 0.5 0.6 3.0\n",
       [](const VehicleTypeLibrary& v) {
         EXPECT_EQ(v.harmonic_load_amplitude_ratio(1, 2), 0.2f);
         EXPECT_EQ(v.harmonic_load_phase(1, 1), 0.5f);
         EXPECT_EQ(v.harmonic_load_frequency(1), 3.0f);
       }},
      // An unknown code reads no parameter record: the output item follows.
      {"7\n", [](const VehicleTypeLibrary& v) { EXPECT_EQ(v.wheel_radius(1), 0.0f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contact);
    TrainInput in(one_type_library(c.contact));
    in.t->solution.contact_option = -1;  // moving loads: every code is taken
    in.read_library();
    EXPECT_EQ(in.t.console(), "");
    const VehicleTypeLibrary& v = in.t->vehicles;
    EXPECT_EQ(v.wheelset_static_load(1, 2), 1.1E4f);
    c.check(v);
    // The records after the contact parameters are read in their places.
    EXPECT_EQ(v.vehicle_output_items(1, 1, 1), 3);
    EXPECT_EQ(v.vehicle_output_items(1, 1, 2), 5);
    EXPECT_EQ(v.vehicle_mode_frequency(1, 1), 7.5f);
    EXPECT_EQ(v.vehicle_mode_shapes(1, 1, 3, 6), test::fixture_shape(1, 1, 3, 6));
  }
}

TEST(VehicleTypeLibrary, ReadsThatACountLeavesOutConsumeNoRecord) {
  // Type 1 has no wheels, springs, outputs or modes: after its node table only
  // the frequency, damping and mode-shape reads pass over one record each.
  // Type 3 is named by no record and keeps zeros.
  TrainInput in(
      "2 3 3 2 1 1 1\n"
      "1 3 0 0 0 0\n"
      "1 0 0 0  2 1 0 0  3 2 0 0\n"
      "no frequencies\n"
      "no damping ratios\n"
      "no mode shapes\n"
      "2 3 0 1 0 1\n"
      "4 0 0 0  5 1 0 0  6 2 0 0\n"
      "6 5 0 9\n"
      "1.5\n"
      "0.02\n" +
      test::fixture_shape_lines(2, 1, 3));
  in.read_library();
  EXPECT_EQ(in.t.console(), "");
  const VehicleTypeLibrary& v = in.t->vehicles;
  EXPECT_EQ(v.contact_type(1), 0);
  EXPECT_EQ(v.vehicle_spring_nodes(2, 1, 1), 3);
  EXPECT_EQ(v.vehicle_spring_nodes(2, 1, 2), 2);
  EXPECT_EQ(v.vehicle_spring_nodes(2, 1, 4), 9);
  EXPECT_EQ(v.vehicle_mode_frequency(2, 1), 1.5f);
  EXPECT_EQ(v.vehicle_mode_shapes(2, 1, 3, 6), test::fixture_shape(2, 1, 3, 6));
  EXPECT_EQ(v.vehicle_node_count(3), 0);

  TrainInput empty("0 0 0 0 0 0 0\n");
  empty.read_library();
  EXPECT_EQ(empty.t.console(), "");
  EXPECT_EQ(empty.t->vehicles.vehicle_node_count.size(), 0u);
}

// Largest counts in the header beyond those of the type records: once read,
// every table has the extents of the largest counts that a record gives
// (type 2's five nodes, four wheel entries, three outputs and two modes) and
// holds exactly what the exact header gives; the spring rows keep theirs.
TEST(VehicleTypeLibrary, TablesKeepTheLargestCountsOfTheRecordsNotOfTheHeader) {
  TrainInput exact;
  exact.read_library();
  std::string file = test::kVehicleLibrary;
  file.replace(0, file.find('\n'), "2 2 50 40 2 30 20");
  TrainInput declared(file);
  declared.read_library();
  EXPECT_EQ(declared.t.console(), "");
  const VehicleTypeLibrary& a = exact.t->vehicles;
  const VehicleTypeLibrary& b = declared.t->vehicles;
  EXPECT_EQ(b.max_nodes_per_type, 5);
  EXPECT_EQ(b.max_wheelsets_per_type, 4);
  EXPECT_EQ(b.max_outputs_per_type, 3);
  EXPECT_EQ(b.max_modes_per_type, 2);
  const auto same = [](const auto& x, const auto& y, const char* name) {
    EXPECT_EQ(std::vector(x.span().begin(), x.span().end()), std::vector(y.span().begin(), y.span().end())) << name;
    EXPECT_EQ(x.extent(2), y.extent(2)) << name;
  };
  same(a.vehicle_node_numbers, b.vehicle_node_numbers, "node numbers");
  same(a.vehicle_node_coordinates, b.vehicle_node_coordinates, "node coordinates");
  same(a.wheelset_nodes, b.wheelset_nodes, "wheel nodes");
  same(a.wheelset_second_nodes, b.wheelset_second_nodes, "second nodes");
  same(a.wheelset_static_load, b.wheelset_static_load, "static loads");
  same(a.contact_stiffness, b.contact_stiffness, "contact stiffness");
  same(a.contact_damping, b.contact_damping, "contact damping");
  same(a.harmonic_load_amplitude_ratio, b.harmonic_load_amplitude_ratio, "harmonic load amplitude ratio");
  same(a.harmonic_load_phase, b.harmonic_load_phase, "harmonic load phase");
  same(a.vehicle_spring_nodes, b.vehicle_spring_nodes, "spring rows");
  same(a.vehicle_output_items, b.vehicle_output_items, "output items");
  same(a.vehicle_mode_frequency, b.vehicle_mode_frequency, "frequencies");
  same(a.vehicle_mode_damping_input, b.vehicle_mode_damping_input, "damping ratios");
  same(a.vehicle_mode_shapes, b.vehicle_mode_shapes, "mode shapes");
  // A type of two nodes still leaves room for node positions 1 to 3.
  TrainInput two_nodes("1 1 9 0 0 0 1\n1 2 0 0 0 1\n1 0 0 0  2 1 0 0\n1.5\n0.02\n1 1 1 1 1 1\n1 1 1 1 1 1\n");
  two_nodes.read_library();
  EXPECT_EQ(two_nodes.t->vehicles.max_nodes_per_type, 3);
  EXPECT_EQ(two_nodes.t->vehicles.vehicle_mode_shapes.extent(3), 3);
}

TEST(VehicleTypeLibrary, ExtentsBeyondAnyMemoryStopWithTheLibraryHeader) {
  // Neither allocated nor wrapped round into a small table.
  TrainInput in("0 2147483647 2147483647 0 0 0 0\n");
  EXPECT_EQ(test::expect_stop([&] { read_vehicle_type_library(*in.t); }), 1);
  const std::string first = test::data_error_line("\\Modal_Substructure_Vehicletypes.dat");
  EXPECT_EQ(in.t.console().rfind(first.substr(0, first.find('\n') + 1) +
                                     " Modal_Substructure_Vehicletypes.dat (library header): counts that ask for "
                                     "tables (",
                                 0),
            0u)
      << in.t.console();
  EXPECT_FALSE(in.t->vehicles.vehicle_node_numbers.allocated());
}

// A library of one type with the nodes 1, 2 and 3 (the first two across the
// track at one x, for a wheel pair) and room for two wheel entries, one
// spring, one output and one mode: `type_header` is its type number and five
// counts, `rest` the records after the node table.
std::string small_library(const std::string& type_header, const std::string& rest) {
  return "1 1 3 2 1 1 1\n" + type_header + "\n1 0 0 0  2 0 0 1  3 2 0 0\n" + rest;
}

// The type header of small_library's type with one wheel pair and one mode,
// and the modal records of that mode: the rigid vertical translation of unit
// modal mass (1/sqrt(M) at each of the three nodes) of a vehicle whose two
// wheel loads of 10 kN are its weight, M = 20 kN / 9.81 m/s2.
const std::string kPairAndAMode = "1 3 2 0 0 1";
const std::string kRigidVerticalMode = "0\n0\n0 0.022147 0 0 0 0\n0 0.022147 0 0 0 0\n0 0.022147 0 0 0 0\n";

TEST(VehicleTypeLibrary, BadInputStopsWithTheDataErrorOrTheSectionsNodeError) {
  // Every stop names the file as opened and the record; a value that does
  // not read as a number also its line and the value as written.
  const std::string data = "\\Modal_Substructure_Vehicletypes.dat";
  const std::string wheels = "\\Modal_Substructure_Vehicletypes.dat:VehicleNodeInterface";
  const std::string springs = "\\Modal_Substructure_Vehicletypes.dat:VehicleNonlinearSpringNode";
  const std::string outputs = "\\Modal_Substructure_Vehicletypes.dat:VehicleNodeOutput";
  const std::string file = "Modal_Substructure_Vehicletypes.dat";
  const std::string ok_modes = "\n\n\n";  // no frequencies, damping ratios, mode shapes
  const struct {
    const char* what;
    std::string library;
    const std::string& label;
    std::string detail;
  } cases[] = {
      {"empty file", "", data, file + ": the file is empty"},
      {"file ends inside the last mode shapes",
       test::kVehicleLibrary.substr(0, test::kVehicleLibrary.rfind('\n', test::kVehicleLibrary.size() - 2) + 1), data,
       file + " (mode shape row 3 of 3, type 1; count on line 30): the file ends after line 38 before this record is "
              "complete"},
      {"type number 0", small_library("0 3 0 0 0 0", ok_modes), data,
       file + " (type record 1, header): bad value type number 0, must be 1 to 1"},
      {"type number above the type count", small_library("2 3 0 0 0 0", ok_modes), data,
       file + " (type record 1, header): bad value type number 2, must be 1 to 1"},
      {"type number not read", small_library("x 3 0 0 0 0", ok_modes), data,
       file + " line 2 (type record 1 of 1, header; count on line 1): bad value \"x\", not a number"},
      {"a letter among the node coordinates", "1 1 3 2 1 1 1\n1 3 0 0 0 0\n1 0 0 0  2 1 O 0  3 2 0 0\n" + ok_modes,
       data, file + " line 3 (node 2 of 3, type 1; count on line 2): bad value \"O\", not a number"},
      {"a wheel load of two decimal points",
       small_library("1 3 2 0 0 0", "1 2\n66217.5. 66217.5 0\n0.43 0.3 0.7\n" + ok_modes), data,
       file + " line 5 (type 1, wheel loads and contact code): bad value \"66217.5.\", not a number"},
      {"a letter in the contact parameters", small_library("1 3 2 0 0 0", "1 2\n1e4 1e4 0\n0.43 O.3 0.7\n" + ok_modes),
       data, file + " line 6 (type 1, contact parameters): bad value \"O.3\", not a number"},
      {"a letter in the damping ratios", small_library("1 3 0 0 0 1", "1.5\n0.O2\n1 1 1 1 1 1\n1 1 1 1 1 1\n"), data,
       file + " line 5 (damping ratio 1 of 1, type 1; count on line 2): bad value \"0.O2\", not a number"},
      {"node count above the maximum", small_library("1 4 0 0 0 0", ok_modes), data,
       file + " (type record 1, header): bad value node count 4, must be 0 to 3 (the library header's largest)"},
      {"negative wheel count", small_library("1 3 -1 0 0 0", ok_modes), data,
       file +
           " (type record 1, header): bad value wheel entry count -1, must be 0 to 2 (the library header's largest)"},
      {"mode count above the maximum", small_library("1 3 0 0 0 2", ok_modes), data,
       file + " (type record 1, header): bad value mode count 2, must be 0 to 1 (the library header's largest)"},
      {"types without room for three nodes", "0 1 2 0 0 0 0\n", data,
       file + " (library header): bad value largest node count 2, must be 3 or more"},
      {"a negative type record count", "-1 1 3 0 0 0 0\n", data,
       file + " (library header): bad value type record count -1, must be 0 or more"},
      {"a negative largest spring count", "1 1 3 0 -1 0 0\n1 3 0 0 0 0\n1 0 0 0  2 1 0 0  3 2 0 0\n\n\n\n", data,
       file + " (library header): bad value largest spring count -1, must be 0 or more"},
      {"a real for a count", small_library("1 3 0.0 0 0 0", ok_modes), data,
       file + " line 2 (type record 1 of 1, header; count on line 1): bad value \"0.0\", must be a whole number"},
      {"a null value for a count", small_library("1 3,,0 0 0", ok_modes), data,
       file + " line 2 (type record 1 of 1, header; count on line 1): bad value \",\", a null value where a value is "
              "needed"},
      {"wheel radius 0 under code 0", small_library("1 3 2 0 0 0", "1 2\n1e4 1e4 0\n0 0.3 0.7\n" + ok_modes), data,
       file + " (type 1, contact parameters): bad value wheel radius 0, must be above 0"},
      {"half spacing 0 under code 1",
       small_library("1 3 2 0 0 0", "1 2\n1e4 1e4 1\n1 1 0 0 800 20 0 0 0.43 0.3\n2 3\n" + ok_modes), data,
       file + " (type 1, contact parameters): bad value contact half spacing 0, must be above 0"},
      {"stiffness 0 of the second wheel under code 3",
       small_library("1 3 2 0 0 0", "1 2\n1e4 1e4 3\n1e9 0 1e3 1e3 100 0\n" + ok_modes), data,
       file + " (type 1, contact parameters): bad value contact stiffness 0 of wheel entry 2, must be above 0"},
      {"output direction 7", small_library("1 3 0 0 1 0", "1 7\n" + ok_modes), data,
       file + " (type 1, output items): bad value direction 7 of output item 1, must be 1 to 6"},
      {"output direction 0", small_library("1 3 0 0 1 0", "1 0\n" + ok_modes), data,
       file + " (type 1, output items): bad value direction 0 of output item 1, must be 1 to 6"},
      {"wheel node not of the type",
       small_library(kPairAndAMode, "1 9\n1e4 1e4 0\n0.45 0.3 0.7\n" + kRigidVerticalMode), wheels,
       file + " (type 1, wheel entry 2): node 9 is not in the node list"},
      {"second node not of the type under code 1",
       small_library(kPairAndAMode, "1 2\n1e4 1e4 1\n1 1 0 0 800 20 0.75 0 0.43 0.3\n2 9\n" + kRigidVerticalMode),
       wheels,
       file + " (type 1, second node 2): node 9 is not in the node list"},
      {"wheel node of another type only",
       "2 2 3 1 0 0 0\n1 3 1 0 0 0\n1 0 0 0 2 1 0 0 3 2 0 0\n5\n1e4 0\n0.45 0.3 0.7\n\n\n\n"
       "2 3 0 0 0 0\n4 0 0 0 5 1 0 0 6 2 0 0\n\n\n\n",
       wheels, file + " (type 1, wheel entry 1): node 5 is not in the node list"},
      {"reference node not of the type", small_library("1 3 0 1 0 0", "1 2 9 4\n" + ok_modes), springs,
       file + " (type 1, spring row 1): node 9 is not in the node list"},
      {"output node not of the type", small_library("1 3 0 0 1 0", "9 2\n" + ok_modes), outputs,
       file + " (type 1, output item 1): node 9 is not in the node list"},
  };
  for (const auto& c : cases) {
    TrainInput in(c.library);
    EXPECT_EQ(test::expect_stop([&] { in.read_library(); }), 1) << c.what;
    const bool node = &c.label != &data;
    EXPECT_EQ(in.t.console(),
              node ? test::node_error_line(c.label, c.detail) : test::data_error_line(c.label, c.detail))
        << c.what;
  }
}

// The options of "SolutionParameters.dat" that decide which contact law runs.
struct RunOptions {
  std::int32_t method = 4;
  std::int32_t contact_option = 0;
  std::int32_t is_contact = 0;
  float contact_stiffness = 0.0f;

  void set(SolutionParameters& sp) const {
    sp.integration_method = method;
    sp.contact_option = contact_option;
    sp.track_contact_spring_on = is_contact;
    sp.track_contact_stiffness = contact_stiffness;
  }
};

TEST(VehicleTypeLibrary, AContactValueIsRefusedOnlyWhereTheRunDividesByIt) {
  const std::string data = "\\Modal_Substructure_Vehicletypes.dat";
  const std::string spring = "\\SolutionParameters.dat";
  const std::string accepted;
  const std::string ok_modes = kRigidVerticalMode;
  const std::string pair = kPairAndAMode;
  const std::string radius_0_code_0 = "1 2\n1e4 1e4 0\n0 0.3 0.7\n" + ok_modes;
  const std::string radius_0_code_1 = "1 2\n1e4 1e4 1\n1 1 0 0 800 20 0.75 0 0 0.3\n2 3\n" + ok_modes;
  const std::string good_code_0 = "1 2\n1e4 1e4 0\n0.43 0.3 0.7\n" + ok_modes;
  const RunOptions hertz{};
  const RunOptions moving_load{.contact_option = -1};
  const RunOptions track_spring{.is_contact = 1, .contact_stiffness = 6.0e7f};
  const RunOptions spatial_track_spring{.contact_option = 1, .is_contact = 1, .contact_stiffness = 6.0e7f};
  const RunOptions no_track_stiffness{.is_contact = 1};
  const struct {
    const char* what;
    RunOptions run;
    std::string library;
    const std::string& expected;
  } cases[] = {
      {"radius 0, code 0, Hertz contact when the bridge moves", hertz, small_library(pair, radius_0_code_0), data},
      {"radius 0, code 0, moving constant loads", moving_load, small_library(pair, radius_0_code_0), accepted},
      {"radius 0, code 0, post-processing run", RunOptions{.method = -1}, small_library(pair, radius_0_code_0),
       accepted},
      {"radius 0, code 0, track contact spring, vertical contact", track_spring, small_library(pair, radius_0_code_0),
       accepted},
      {"radius 0, code 0, track contact spring, creep forces", spatial_track_spring,
       small_library(pair, radius_0_code_0), data},
      {"radius 0, code 0, a single wheel has no pair", hertz,
       small_library("1 3 1 0 0 1", "1\n1e4 0\n0 0.3 0.7\n" + ok_modes), accepted},
      {"radius and half spacing 0, code -1, moving constant loads", moving_load,
       small_library(pair, "1 2\n1e4 1e4 -1\n1 1 0 0 800 20 0 0 0 0.3\n2 3\n" + ok_modes), accepted},
      {"radius 0, code 1, vertical contact", hertz, small_library(pair, radius_0_code_1), accepted},
      {"radius 0, code 1, creep forces", RunOptions{.contact_option = 1}, small_library(pair, radius_0_code_1), data},
      // The creep forces take twice the half spacing as the distance of the
      // contact points, also under code 0.
      {"half spacing 0, code 0, creep forces", RunOptions{.contact_option = 1},
       small_library(pair, "1 2\n1e4 1e4 0\n0.43 0.3 0\n" + ok_modes), data},
      {"half spacing below 0, code 0, creep forces", RunOptions{.contact_option = 1},
       small_library(pair, "1 2\n1e4 1e4 0\n0.43 0.3 -0.75\n" + ok_modes), data},
      {"half spacing 0, code 0, vertical contact", hertz, small_library(pair, "1 2\n1e4 1e4 0\n0.43 0.3 0\n" + ok_modes),
       accepted},
      {"half spacing 0, code 1, moving constant loads", moving_load,
       small_library(pair, "1 2\n1e4 1e4 1\n1 1 0 0 800 20 0 0 0.43 0.3\n2 3\n" + ok_modes), accepted},
      {"negative radius, code 2", hertz,
       small_library(pair, "1 2\n1e4 1e4 2\n1e9 1e9 1e3 1e3 -0.43 0.3\n" + ok_modes), accepted},
      {"stiffness 0 of the first wheel, code 2", hertz,
       small_library(pair, "1 2\n1e4 1e4 2\n0 1e9 1e3 1e3 0.43 0.3\n" + ok_modes), accepted},
      {"stiffness 0 of the second wheel, code 2", hertz,
       small_library(pair, "1 2\n1e4 1e4 2\n1e9 0 1e3 1e3 0.43 0.3\n" + ok_modes), data},
      {"stiffness 0 of a guidance wheel, code 3", hertz,
       small_library(pair, "1 2\n50 50 3\n1e9 0 1e3 1e3 100 0\n" + ok_modes), accepted},
      {"two nodes where the library has room for three", hertz, "1 1 3 2 1 1 1\n1 2 0 0 0 0\n1 0 0 0  2 0 0 1\n\n\n\n",
       accepted},
      {"track contact spring without stiffness, code 0", no_track_stiffness, small_library(pair, good_code_0),
       spring},
      {"track contact spring without stiffness, code 2 only", no_track_stiffness,
       small_library(pair, "1 2\n1e4 1e4 2\n1e9 1e9 1e3 1e3 0.43 0.3\n" + ok_modes), accepted},
      {"track contact spring without stiffness, moving constant loads",
       RunOptions{.contact_option = -1, .is_contact = 1}, small_library(pair, good_code_0), accepted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrainInput in(c.library);
    c.run.set(in.t->solution);
    if (c.expected.empty()) {
      in.read_library();
      EXPECT_EQ(in.t.console(), "");
    } else {
      EXPECT_EQ(test::expect_stop([&] { in.read_library(); }), 1);
      // The data-error line names the file whose value is refused, the next
      // line the value.
      const std::string out = in.t.console();
      const std::string first = test::data_error_line(c.expected);
      EXPECT_EQ(out.substr(0, out.find('\n') + 1), first.substr(0, first.find('\n') + 1));
      EXPECT_NE(out.find("): bad value "), std::string::npos) << out;
    }
  }
}

TEST(VehicleTypeLibrary, ContactValuesAndWheelLoadsBelow0AreRefusedWhereTheRunUsesThem) {
  // A wheel pair takes its contact values from its second wheel; code 3
  // takes a load below 100 N as the lateral offset of a guidance wheel; a
  // moving constant load uses the loads and no contact value; a
  // post-processing run uses neither.
  const std::string pair = kPairAndAMode;
  const std::string no_modes = kRigidVerticalMode;
  const std::string parameters = "(type 1, contact parameters): bad value ";
  const std::string loads = "(type 1, wheel loads and contact code): bad value static load ";
  const RunOptions vertical{};
  const RunOptions moving_load{.contact_option = -1};
  const struct {
    const char* what;
    RunOptions run;
    std::string records;  // from the wheel nodes on
    std::string refused;  // the detail after the file name; empty: accepted
  } cases[] = {
      {"code 2, damping below 0", vertical, "1 2\n1e4 1e4 2\n1e9 1e9 1e3 -1e3 0.43 0.3\n",
       parameters + "contact damping -1000 of wheel entry 2, must be 0 or more"},
      {"code 2, damping below 0 of a first wheel", vertical, "1 2\n1e4 1e4 2\n1e9 1e9 -1e3 1e3 0.43 0.3\n", ""},
      {"code 2, damping below 0, moving constant loads", moving_load,
       "1 2\n1e4 1e4 2\n1e9 1e9 1e3 -1e3 0.43 0.3\n", ""},
      {"code 3, stiffness below 0 of a guidance wheel", vertical, "1 2\n0.01 0.01 3\n2000 -2000 10 10 100 0\n",
       parameters + "contact stiffness -2000 of wheel entry 2, must be 0 or more"},
      {"code 3, a guidance wheel's offset below 0", vertical, "1 2\n-0.01 -0.01 3\n2000 2000 10 10 100 0\n", ""},
      {"code 1, spring stiffness below 0", vertical,
       "1 2\n1e4 1e4 1\n5000 -5000 2000 2000 800 20 0.75 0 0.43 0.3\n2 3\n",
       parameters + "contact spring stiffness -5000 of wheel entry 2, must be 0 or more"},
      {"code 1, damping below 0", vertical, "1 2\n1e4 1e4 1\n5000 5000 2000 -2000 800 20 0.75 0 0.43 0.3\n2 3\n",
       parameters + "contact damping -2000 of wheel entry 2, must be 0 or more"},
      {"code 0, a static load below 0", vertical, "1 2\n1e4 -1e4 0\n0.43 0.3 0.7\n",
       loads + "-10000 N of wheel entry 2, must be 0 or more"},
      {"code 0, a first wheel's static load below 0", vertical, "1 2\n-1e4 1e4 0\n0.43 0.3 0.7\n",
       loads + "-10000 N of wheel entry 1, must be 0 or more"},
      {"code 0, a static load below 0, moving constant loads", moving_load, "1 2\n1e4 -1e4 0\n0.43 0.3 0.7\n",
       loads + "-10000 N of wheel entry 2, must be 0 or more"},
      {"code 0, a static load below 0, post-processing run", RunOptions{.method = -1},
       "1 2\n1e4 -1e4 0\n0.43 0.3 0.7\n", ""},
      // The friction coefficient limits the creep forces of codes 0 and 1
      // under contact option 1; below 0 it turns them round.
      {"code 0, friction below 0 under the creep forces", RunOptions{.contact_option = 1},
       "1 2\n1e4 1e4 0\n0.43 -0.3 0.7\n",
       parameters + "friction coefficient -0.3, must be 0 or more: the creep forces are limited to it times the "
                    "normal force, and one below 0 turns them round"},
      {"code 0, friction below 0 under vertical contact", vertical, "1 2\n1e4 1e4 0\n0.43 -0.3 0.7\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrainInput in(small_library(pair, c.records + no_modes));
    in.t->solution.integration_method = c.run.method;
    in.t->solution.contact_option = c.run.contact_option;
    if (c.refused.empty()) {
      in.read_library();
      EXPECT_EQ(in.t.console(), "");
      continue;
    }
    EXPECT_EQ(test::expect_stop([&] { in.read_library(); }), 1);
    EXPECT_EQ(in.t.console(), test::data_error_line("\\Modal_Substructure_Vehicletypes.dat",
                                                    "Modal_Substructure_Vehicletypes.dat " + c.refused));
  }

  // The damper of the track contact spring, which wheels of code 0 run on.
  TrainInput spring(small_library(pair, "1 2\n1e4 1e4 0\n0.43 0.3 0.7\n" + no_modes));
  SolutionParameters& sp = spring.t->solution;
  sp.track_contact_spring_on = 1;
  sp.track_contact_stiffness = 6.0e7f;
  sp.track_contact_damping = -8.0e4f;
  EXPECT_EQ(test::expect_stop([&] { spring.read_library(); }), 1);
  EXPECT_EQ(spring.t.console(), test::data_error_line("\\SolutionParameters.dat",
                                                      "SolutionParameters.dat (record 6, track contact spring): bad "
                                                      "value damping -80000, must be 0 or more where wheels of "
                                                      "contact code 0 run on the track contact spring"));
}

TEST(VehicleTypeLibrary, ModeValuesBelow0AreRefusedAndATypeWithAllOrMostDampedModesOverdampedWarnsOnce) {
  // One type of three nodes and as many modes as the frequencies.
  const auto library = [](const std::string& frequencies, const std::string& ratios) {
    std::istringstream values(frequencies);
    int modes = 0;
    for (std::string value; values >> value;) ++modes;
    const std::string m = std::to_string(modes);
    return "1 1 3 0 0 0 " + m + "\n1 3 0 0 0 " + m + "\n1 0 0 0  2 1 0 0  3 2 0 0\n" + frequencies + "\n" + ratios +
           "\n" + test::fixture_shape_lines(1, modes, 3);
  };
  // The shipped example's 32 frequencies and damping ratios: two bogie-yaw
  // modes overdamped (7.65 and 7.62) among 27 with a frequency.
  const std::string example_frequencies =
      "0.0 0.0 0.0 0.0 0.0 0.06557246 0.8591256 0.8607499 1.227319 1.272032 1.533712 1.651202 1.721269 1.721516 "
      "1.792056 1.797866 6.78505 6.78505 7.782364 7.783327 9.501176 9.501176 9.501265 9.501438 14.40574 14.40574 "
      "15.46764 15.46764 23.50874 23.50874 33.38316 33.38316";
  const std::string example_ratios =
      "0.0 0.0 0.0 0.0 0.0 0.31323 7.654745 7.616506 0.6497885 0.6586488 0.3734188 0.403959 0.2082615 0.2136476 "
      "0.5590557 0.6500223 0.320267 0.3202672 0.4278547 0.4287003 0.5095538 0.5095689 0.5177783 0.5177636 "
      "0.3334618 0.3334908 0.05027999 0.05030005 0.0 0.0 0.4348097 0.4348167";
  const std::string most = " Warning: Modal_Substructure_Vehicletypes.dat (type 1, damping ratios): damping ratios ";
  const std::string beyond = ", at or beyond critical damping in most modes, where a vehicle's dampers overdamp a few "
                             "at most (a bogie's yaw): probably ";
  const std::string fraction = " (a ratio is a fraction of critical damping: 0.02 for 2 %); the run goes on with it.\n";
  const std::string warning = " Warning: Modal_Substructure_Vehicletypes.dat, type 1: ";
  const std::string critical =
      ", at or beyond critical damping (a ratio is a fraction of critical damping: 0.02 for 2 %).\n";
  const std::string file = "Modal_Substructure_Vehicletypes.dat (type 1, ";
  const struct {
    const char* what;
    std::string frequencies, ratios;
    std::int32_t method;
    std::string console;  // a warning line, or the detail of the stop
    bool stops;
  } cases[] = {
      // Strong dampers may overdamp a mode (the shipped example's bogie
      // yaw); a rigid-body mode (0 Hz) takes no damping.
      {"a few overdamped modes among others", "0 0.86 1.2 6.8", "0 7.65 0.65 0.3", 4, "", false},
      {"a ratio below 0 of a rigid-body mode", "0 1 2 3", "-1 0.02 0.02 0.02", 4, "", false},
      {"per cent typed as ratios", "0 1 2 3", "0 2 2 5", 4,
       warning + "modes 2 to 4 have damping ratios 2 to 5" + critical, false},
      {"per cent typed as ratios beside an undamped mode", "0 1 2 3", "0 2 0 5", 4,
       warning + "2 modes from 2 to 4 have damping ratios 2 to 5" + critical, false},
      {"one critically damped mode and rigid-body modes", "0 1 0 0", "0 1 0 0", 4,
       warning + "mode 2 has the damping ratio 1" + critical, false},
      {"overdamped modes around a rigid-body mode", "1 0 3 4", "2 0.02 2 2", 4,
       warning + "3 modes from 1 to 4 have the damping ratio 2" + critical, false},
      {"a frequency below 0", "0 -1 2 3", "0 0.02 0.02 0.02", 4,
       file + "frequencies): bad value frequency -1 Hz of mode 2, must be 0 or more (0: a rigid-body mode)", true},
      {"a ratio below 0", "0 1 2 3", "0 0.02 -0.02 0.02", 4,
       file + "damping ratios): bad value damping ratio -0.02 of mode 3, must be 0 or more", true},
      {"a post-processing run integrates no vehicle", "0 -1 2 3", "0 -2 5 5", -1, "", false},
      // Most modes overdamped beside a lightly damped one: a damping record
      // that reads like frequencies.
      {"the example's two overdamped bogie-yaw modes", example_frequencies, example_ratios, 4, "", false},
      {"the example's frequencies and damping ratios swapped", example_ratios, example_frequencies, 4,
       most + "1.227319 to 33.38316 in 22 of the 25 modes with a frequency (the first, mode 9)" + beyond +
           "the frequencies and the damping ratios swapped: the damping record reads like frequencies in Hz, the "
           "frequency record like ratios" +
           fraction,
       false},
      {"frequencies typed in the damping record", "0 1.5 6.8 9.5", "0 0.2 6.8 9.5", 4,
       most + "6.8 to 9.5 in 2 of the 3 modes with a frequency (the first, mode 3)" + beyond +
           "frequencies in Hz typed in the damping record" + fraction,
       false},
      {"half the modes overdamped", "0.5 1 2 3", "0.02 0.02 5 7", 4, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrainInput in(library(c.frequencies, c.ratios));
    in.t->solution.integration_method = c.method;
    if (c.stops) {
      EXPECT_EQ(test::expect_stop([&] { in.read_library(); }), 1);
      EXPECT_EQ(in.t.console(), test::data_error_line("\\Modal_Substructure_Vehicletypes.dat", c.console));
      continue;
    }
    in.read_library();
    EXPECT_EQ(in.t.console(), c.console);
    EXPECT_EQ(in.t->vehicles.vehicle_mode_damping_input(1, 2), std::stof(c.ratios.substr(c.ratios.find(' '))));
  }
}

// The example's vehicle type, with its eight wheels on four wheel pairs,
// cut to its first modes (the counts, both records and the shapes alike):
// its two bogie-yaw modes at 7.6 stay overdamped among ever fewer modes with
// a frequency (2 of 3 at 8 modes), which no more reads like frequencies in
// the damping record than the whole type does. The whole type with its two
// records swapped still warns.
TEST(VehicleTypeLibrary, TheExampleTypeCutToItsFirstModesKeepsItsYawModesOverdampedWithoutALine) {
  const std::string example = test::read_file(fs::path(TRAINBRIDGE_SOURCE_DIR) / "examples/case/input" /
                                              "Modal_Substructure_Vehicletypes.dat");
  std::vector<std::string> lines;
  std::istringstream text(example);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // Header lines 1 and 2 end with the mode count; the frequencies are lines
  // 23 to 26 and the ratios lines 27 to 30, 8 values each; then 16 shape
  // records per mode.
  const auto values = [&](std::size_t from) {
    std::vector<std::string> v;
    std::istringstream in(lines[from] + " " + lines[from + 1] + " " + lines[from + 2] + " " + lines[from + 3]);
    for (std::string x; in >> x;) v.push_back(x);
    return v;
  };
  const std::vector<std::string> frequencies = values(22), ratios = values(26);
  ASSERT_EQ(frequencies.size(), 32u);
  const auto cut = [&](std::size_t modes, bool swapped) {
    const auto header = [&](const std::string& line) {
      return line.substr(0, line.find_last_of(' ') + 1) + std::to_string(modes);
    };
    const auto record = [&](const std::vector<std::string>& v) {
      std::string r;
      for (std::size_t j = 0; j < modes; ++j) r += v[j] + " ";
      return r;
    };
    std::string text = header(lines[0]) + "\n" + header(lines[1]) + "\n";
    for (std::size_t k = 2; k < 22; ++k) text += lines[k] + "\n";
    text += record(swapped ? ratios : frequencies) + "\n" + record(swapped ? frequencies : ratios) + "\n";
    for (std::size_t k = 30; k < 30 + 16 * modes; ++k) text += lines[k] + "\n";
    return text;
  };
  const struct {
    std::size_t modes;
    bool swapped;
    std::string console;
  } cases[] = {
      {8, false, ""},
      {9, false, ""},
      {32, false, ""},
      {32, true,
       " Warning: Modal_Substructure_Vehicletypes.dat (type 1, damping ratios): damping ratios 1.227319 to 33.38316 "
       "in 22 of the 25 modes with a frequency (the first, mode 9), at or beyond critical damping in most modes, "
       "where a vehicle's dampers overdamp a few at most (a bogie's yaw): probably the frequencies and the damping "
       "ratios swapped: the damping record reads like frequencies in Hz, the frequency record like ratios (a ratio "
       "is a fraction of critical damping: 0.02 for 2 %); the run goes on with it.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.modes) + (c.swapped ? " modes, swapped" : " modes"));
    TrainInput in(cut(c.modes, c.swapped));
    in.t->solution.integration_method = 1;
    in.read_library();
    EXPECT_EQ(in.t->vehicles.vehicle_mode_count(1), static_cast<std::int32_t>(c.modes));
    EXPECT_EQ(in.t.console(), c.console);
  }
}

// A library of one type of seven nodes: the coupling nodes 1 and 3 at x = 2
// and -2 m (or as `coupling_x` gives them) with node 2 between them, and the
// wheel nodes 11 and 12 of the front axle and 21 and 22 of the rear one (x as
// `wheel_x` gives them, in that order), 11 and 21 at z = -0.75 m (rail 1), 12
// and 22 at 0.75 m; four wheel entries and one mode, the rigid vertical
// translation of unit modal mass of the 24.5 t that four wheel loads of 60 kN
// weigh.
std::string four_wheel_library(const std::string& wheels, const std::string& loads_and_code,
                               const std::string& params, const std::string& wheel_x = "1 1 -1 -1",
                               const std::string& coupling_x = "2 -2") {
  std::istringstream xs(wheel_x + " " + coupling_x);
  std::string x[6];
  for (std::string& value : x) xs >> value;
  std::string shapes;
  for (int n = 0; n < 7; ++n) shapes += "0 0.0063934 0 0 0 0\n";
  return "1 1 7 4 0 0 1\n1 7 4 0 0 1\n1 " + x[4] + " 1 0  2 0 1 0  3 " + x[5] + " 1 0\n11 " + x[0] +
         " 0.43 -0.75  12 " + x[1] +
         " 0.43 0.75\n21 " + x[2] + " 0.43 -0.75  22 " + x[3] + " 0.43 0.75\n" + wheels + "\n" + loads_and_code +
         "\n" + params + "\n0\n0\n" + shapes;
}

TEST(VehicleTypeLibrary, AWheelPairIsTwoNodesOfOneAxleOnePerRail) {
  // The two wheels of a pair are two nodes at one x under every contact
  // option. The creep forces (codes 0 and 1 under contact option 1) and the
  // guidance wheels (code 3 under it, static load below 100 N) also take a
  // pair's wheels by their rails, in either order: a pair on one rail (the
  // wheels of one side listed together) is refused with the sides it takes.
  const std::string code_0 = "4*6e4 0", code_0_params = "0.43 0.3 0.75";
  const std::string creep = "the creep forces", guidance = "the guidance wheels of contact code 3";
  const auto one_rail = [](int pair, const char* a, const char* b, int rail, const char* mean,
                           const std::string& law) {
    const std::string z = rail == 1 ? "-0.75" : "0.75";
    return "(type 1, wheel pair " + std::to_string(pair) + "): bad value wheel entries " +
           std::to_string(2 * pair - 1) + " and " + std::to_string(2 * pair) + " (nodes " + a + " and " + b +
           ") both on rail " + std::to_string(rail) + ": lateral coordinates " + z + " and " + z + " m, " +
           (rail == 1 ? "at or below" : "above") + " the mean " + mean + " m of the type's wheel nodes; " + law +
           " under contact option 1 (record 4 of SolutionParameters.dat) need one wheel of the pair on each rail";
  };
  const auto across_axles = [](int pair, const char* a, const char* b, const char* xa, const char* xb) {
    return "(type 1, wheel pair " + std::to_string(pair) + "): bad value wheel entries " +
           std::to_string(2 * pair - 1) + " and " + std::to_string(2 * pair) + " (nodes " + a + " and " + b +
           ") at x = " + xa + " and " + xb +
           " m, 2 m apart: the two wheels of a pair (entries 2k-1 and 2k) stand on one axle, within 0.01 m in x; "
           "probably the wheel nodes listed across the axles";
  };
  const std::string on_one_node =
      "(type 1, wheel pair 1): bad value wheel entries 1 and 2 both on node 11: the two wheels of a pair (entries "
      "2k-1 and 2k) are two nodes, one on each rail";
  const struct {
    const char* what;
    std::int32_t option, method;
    std::string wheels, loads_and_code, params;
    std::string refused;  // the detail after the file name; empty: accepted
  } cases[] = {
      {"pairs across the track", 1, 4, "11 12 21 22", code_0, code_0_params, ""},
      {"either wheel of a pair first", 1, 4, "12 11 21 22", code_0, code_0_params, ""},
      {"the wheels of one side listed together", 1, 4, "11 21 12 22", code_0, code_0_params,
       one_rail(1, "11", "21", 1, "0", creep)},
      {"the second pair on rail 2", 1, 4, "22 21 12 22", code_0, code_0_params,
       one_rail(2, "12", "22", 2, "0.375", creep)},
      {"code 1", 1, 4, "11 21 12 22", "4*6e4 1", "4*1e6 4*1e4 1800 1000 0.75 1 0.43 0.3\n11 21 12 22",
       one_rail(1, "11", "21", 1, "0", creep)},
      {"guidance wheels of code 3", 1, 4, "11 21 12 22", "4*50 3", "4*1e6 4*1e3 0 0",
       one_rail(1, "11", "21", 1, "0", guidance)},
      // Where no law takes the sides, the same wheels form pairs across the
      // axles.
      {"supporting wheels of code 3", 1, 4, "11 21 12 22", "4*6e4 3", "4*1e8 4*1e5 0 0",
       across_axles(1, "11", "21", "1", "-1")},
      {"code 2 has no sides", 1, 4, "11 21 12 22", "4*6e4 2", "4*1e8 4*1e5 0.43 0.3",
       across_axles(1, "11", "21", "1", "-1")},
      {"vertical contact has no sides", 0, 4, "11 21 12 22", code_0, code_0_params,
       across_axles(1, "11", "21", "1", "-1")},
      {"the wheels listed across the axles, one on each rail", 1, 4, "11 22 21 12", code_0, code_0_params,
       across_axles(1, "11", "22", "1", "-1")},
      {"across the axles, moving constant loads", -1, 4, "11 22 21 12", code_0, code_0_params,
       across_axles(1, "11", "22", "1", "-1")},
      {"both wheels on one node, vertical contact", 0, 4, "11 11 21 22", code_0, code_0_params, on_one_node},
      {"both wheels on one node, moving constant loads", -1, 4, "11 11 21 22", code_0, code_0_params, on_one_node},
      {"both wheels on one node, creep forces", 1, 4, "11 11 21 22", code_0, code_0_params, on_one_node},
      {"post-processing run", 1, -1, "11 22 11 22", code_0, code_0_params, ""},
  };
  const std::string file = "Modal_Substructure_Vehicletypes.dat";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrainInput in(four_wheel_library(c.wheels, c.loads_and_code, c.params));
    in.t->solution.contact_option = c.option;
    in.t->solution.integration_method = c.method;
    if (c.refused.empty()) {
      in.read_library();
      EXPECT_EQ(in.t.console(), "");
      continue;
    }
    EXPECT_EQ(test::expect_stop([&] { in.read_library(); }), 1);
    EXPECT_EQ(in.t.console(), test::data_error_line("\\" + file, file + " " + c.refused));
  }
  // A wheel node that the node table lacks is refused by the node map.
  TrainInput unknown(four_wheel_library("11 12 21 99", code_0, code_0_params));
  unknown.t->solution.contact_option = 1;
  EXPECT_EQ(test::expect_stop([&] { unknown.read_library(); }), 1);
  EXPECT_EQ(unknown.t.console(),
            test::node_error_line("\\" + file + ":VehicleNodeInterface",
                                  file + " (type 1, wheel entry 4): node 99 is not in the node list"));
}

TEST(VehicleTypeLibrary, AWheelBeyondTheCouplingNodesWarnsOfTheLengthTakenAndAPairWithin1CmIsOneAxle) {
  // The vehicle is as long as its outermost nodes are apart: a wheel node
  // beyond the coupling nodes (x = 2 and -2 m) lengthens it, one warning line
  // for the type. A pair's two nodes may differ in x by 1 cm as written
  // (4.01 reads as 4.0100002 m, 1 cm and a rounding from 4).
  const std::string warning =
      " Warning: Modal_Substructure_Vehicletypes.dat (type 1, wheel nodes): wheel node ";
  const std::string lengths = " the coupling nodes 1 and 3 (node positions 1 and 3, at x = 2 and -2 m): the "
                              "vehicle's length is taken from its outermost nodes, ";
  const std::string probably = " m between its coupling nodes, which shifts every vehicle behind it in the train: "
                               "probably a wheel node's x mistyped, or coupling nodes that are not at the vehicle's "
                               "ends; the run goes on with it.\n";
  const struct {
    const char* what;
    std::string wheel_x;  // of the nodes 11, 12, 21 and 22, then of the coupling nodes 1 and 3
    std::int32_t method;
    std::string console;  // the warning line, or the detail of the stop
    bool stops;
  } cases[] = {
      {"wheels between the coupling nodes", "1 1 -1 -1", 4, "", false},
      {"wheels on the coupling nodes' x, within 1 cm", "2.009 2.009 -2 -2", 4, "", false},
      {"wheels 1 cm beyond the coupling nodes as written", "4.01 4.01 -4.01 -4.01 4 -4", 4, "", false},
      {"a pair's nodes 1 cm apart as written", "4 4.01 -4.01 -4 5 -5", 4, "", false},
      {"a pair's nodes 1 cm and 1 mm apart", "4 4.011 -1 -1 5 -5", 4,
       "Modal_Substructure_Vehicletypes.dat (type 1, wheel pair 1): bad value wheel entries 1 and 2 (nodes 11 and "
       "12) at x = 4 and 4.011 m, 0.011 m apart: the two wheels of a pair (entries 2k-1 and 2k) stand on one axle, "
       "within 0.01 m in x; probably the wheel nodes listed across the axles",
       true},
      {"the front axle ahead of the front coupling node", "2.5 2.5 -1 -1", 4,
       warning + "11 at x = 2.5 m (and 1 more wheel node alike), ahead of" + lengths + "4.5 m against the 4" +
           probably,
       false},
      {"one wheel behind the rear coupling node", "1 1 -3 -3.005", 4,
       warning + "21 at x = -3 m (and 1 more wheel node alike), behind" + lengths + "5.005 m against the 4" +
           probably,
       false},
      {"a post-processing run lays out no train", "2.5 2.5 -1 -1", -1, "", false},
      {"a pair's nodes 9 mm apart", "1 1.009 -1 -1", 4, "", false},
      {"a pair's nodes 2 cm apart", "1 1.02 -1 -1", 4,
       "Modal_Substructure_Vehicletypes.dat (type 1, wheel pair 1): bad value wheel entries 1 and 2 (nodes 11 and "
       "12) at x = 1 and 1.02 m, 0.02 m apart: the two wheels of a pair (entries 2k-1 and 2k) stand on one axle, "
       "within 0.01 m in x; probably the wheel nodes listed across the axles",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream x(c.wheel_x);
    std::string wheel_x, coupling_x, value;
    for (int i = 0; x >> value; ++i) (i < 4 ? wheel_x : coupling_x) += value + " ";
    TrainInput in(four_wheel_library("11 12 21 22", "4*6e4 2", "4*1e8 4*1e5 0.43 0.3", wheel_x,
                                     coupling_x.empty() ? "2 -2" : coupling_x));
    in.t->solution.integration_method = c.method;
    if (c.stops) {
      EXPECT_EQ(test::expect_stop([&] { in.read_library(); }), 1);
      EXPECT_EQ(in.t.console(), test::data_error_line("\\Modal_Substructure_Vehicletypes.dat", c.console));
      continue;
    }
    in.read_library();
    EXPECT_EQ(in.t.console(), c.console);
  }
}

// A sound library of one type of five nodes: the coupling nodes 1 and 3 at
// x = 1 and -1 m with node 2 between them, and the wheel nodes 11 and 12 of
// one pair at x = 0; two wheel loads of 9810 N under contact code 2, one
// spring row, three output items and two modes: the rigid vertical translation
// of the 2000 kg that the loads weigh (1/sqrt(2000) at every node) and an
// elastic mode. Line by line, so that a case can replace a line.
std::vector<std::string> sound_library_lines() {
  return {"1 1 5 2 1 3 2",
          "1 5 2 1 3 2",
          "1 1 1 0  2 0 1 0  3 -1 1 0  11 0 0.43 -0.75  12 0 0.43 0.75",
          "11 12",
          "9810 9810 2",
          "1e9 1e9 1e5 1e5 0.43 0.3",
          "2 11 0 1",
          "2 2  2 3  1 2",
          "0 1.5",
          "0 0.02",
          "0 0.0223607 0 0 0 0",
          "0 0.0223607 0 0 0 0",
          "0 0.0223607 0 0 0 0",
          "0 0.0223607 0 0 0 0",
          "0 0.0223607 0 0 0 0",
          "0 0.01 0 0 0 0",
          "0 0.02 0 0 0 0",
          "0 0.03 0 0 0 0",
          "0 -0.01 0 0 0 0",
          "0 -0.01 0 0 0 0"};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\n";
  return s;
}

TEST(VehicleTypeLibrary, ARecordThatACountSizesMustEndItsLineAndNoNumberFollowsTheLastRecord) {
  // A count lowered with its values left in place, a value typed twice, the
  // parameters of another contact code: the read would take the numbers left
  // for the next record. Each stops naming the record, its count and the
  // line of the count, and the line that holds the numbers left.
  const std::string more = " asks for: a count lower than the values given, or values left in place when the count "
                           "was changed; a text after the values must begin with a letter or \"!\"";
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> edits;  // line (1-based) and its new text; line 0 appends
    std::string refused;  // the detail after the file name; empty: accepted
  } cases[] = {
      {"the mode count lowered", {{2, "1 5 2 1 3 1"}},
       "(frequency 1 to 1, type 1; count on line 2): line 9 holds 1 more number after the last value that the count 1" +
           more},
      // The output line read as frequencies shifts every record after it.
      {"the output count set to 0, its line left", {{2, "1 5 2 1 0 2"}},
       "(frequency 1 to 2, type 1; count on line 2): line 8 holds 4 more numbers after the last value that the count "
       "2" +
           more},
      {"the node count lowered", {{2, "1 4 2 1 3 2"}},
       "(node 1 to 4, type 1; count on line 2): line 3 holds 4 more numbers after the last value that the count 4" +
           more},
      {"a wheel node typed twice", {{4, "11 12 12"}},
       "(wheel node 1 to 2, type 1; count on line 2): line 4 holds 1 more number after the last value that the count "
       "2" +
           more},
      {"a load more than the wheel entries", {{5, "9810 9810 9810 2"}},
       "(static wheel load 1 to 2, type 1, then its contact code; count on line 2): line 5 holds 1 more number after "
       "the last value that the count 2" +
           more},
      {"code 0 with the parameters of code 2", {{5, "9810 9810 0"}},
       "(type 1, contact parameters): line 6 holds 3 more numbers after the record's values: contact code 0 takes "
       "three values, the wheel radius, the friction coefficient and the contact half spacing; a text after the "
       "values must begin with a letter or \"!\""},
      {"a contact stiffness too many", {{6, "1e9 1e9 1e9 1e5 1e5 0.43 0.3"}},
       "(wheel entry 1 to 2, contact parameters of code 2, type 1; count on line 2): line 6 holds 1 more number after "
       "the last value that the count 2" +
           more},
      {"a second node too many under code 1", {{5, "9810 9810 1"}, {6, "1e6 1e6 1e4 1e4 200 20 0.75 0 0.43 0.3\n11 12 12"}},
       "(second node 1 to 2, type 1; count on line 2): line 7 holds 1 more number after the last value that the "
       "count 2" +
           more},
      {"a spring row too many", {{7, "2 11 0 1  2 12 0 1"}},
       "(spring row 1 to 1, type 1; count on line 2): line 7 holds 4 more numbers after the last value that the "
       "count 1" +
           more},
      {"a damping ratio too many", {{10, "0 0.02 0.03"}},
       "(damping ratio 1 to 2, type 1; count on line 2): line 10 holds 1 more number after the last value that the "
       "count 2" +
           more},
      {"a mode shape row of seven values", {{20, "0 -0.01 0 0 0 0 0"}},
       "(mode shape row 1 to 10, type 1; count on line 2): line 20 holds 1 more number after the last value that the "
       "count 10" +
           more},
      {"a type header of seven values", {{2, "1 5 2 1 3 2 2"}},
       "(type record 1 of 1, header; count on line 1): line 2 holds 1 more number after the last value of this "
       "record: a value too many, or values left in place when a count was changed; a text after the values must "
       "begin with a letter or \"!\""},
      {"the mode count set to 0, its values left", {{2, "1 5 2 1 3 0"}},
       "(frequency count 0, type 1; count on line 2): line 9 holds 2 numbers, though the count 0 asks for none: the "
       "line that a record of count 0 takes is passed over, so its numbers are values left in place when the count "
       "was changed; leave the line empty or write a text on it that begins with a letter or \"!\""},
      {"a row after the last record", {{0, "0 -0.01 0 0 0 0"}},
       "(mode shape row 1 to 10, type 1; count on line 2): line 21 begins with a number after the file's last "
       "record, which ends on line 20: values that no count asks for (a count lower than the records given, or "
       "records left in place when a count was changed); lines after the last record must be text"},
      {"comments after the values and after the last record",
       {{9, "0 1.5  ! rigid-body bounce, then pitch"}, {10, "0 0.02 damping ratios"}, {0, "end of the library"}},
       ""},
  };
  const std::string file = "Modal_Substructure_Vehicletypes.dat";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = sound_library_lines();
    for (const auto& [line, text] : c.edits) {
      if (line == 0)
        lines.push_back(text);
      else
        lines[static_cast<std::size_t>(line - 1)] = text;
    }
    TrainInput in(joined(lines));
    if (c.refused.empty()) {
      in.read_library();
      EXPECT_EQ(in.t.console(), "");
      continue;
    }
    EXPECT_EQ(test::expect_stop([&] { in.read_library(); }), 1);
    EXPECT_EQ(in.t.console(), test::data_error_line("\\" + file, file + " " + c.refused));
  }
}

TEST(VehicleTypeLibrary, TheModesAreCheckedAgainstTheWheelsThatMeetTheRails) {
  // The sound library's type, its wheel records (lines 4 to 6) and its modal
  // records (line 2's mode count, then lines 9 on) as each case gives them.
  // Where the wheels meet the rails, a type without modes stops; one without
  // a rigid-body mode, one whose loads are not the weight of the mass of its
  // rigid-body modes, and one with a wheel far lighter than the others warn.
  const auto library = [](const std::string& wheels, std::int32_t modes, const std::string& modal) {
    const std::vector<std::string> lines = sound_library_lines();
    return joined({lines[0], "1 5 2 1 3 " + std::to_string(modes), lines[2]}) + wheels +
           joined({lines[6], lines[7]}) + modal;
  };
  const std::string code_2 = "11 12\n9810 9810 2\n1e9 1e9 1e5 1e5 0.43 0.3\n";
  const auto rows = [](const std::string& row, int count) {
    std::string s;
    for (int n = 0; n < count; ++n) s += row + "\n";
    return s;
  };
  const std::string elastic = rows("0 0.01 0 0 0 0", 5);
  const std::string rigid = "0 1.5\n0 0.02\n" + rows("0 0.0223607 0 0 0 0", 5) + elastic;
  // The vertical translation t and the pitch p about node 2 (of inertia
  // 500 kg m2: 1/sqrt(500) rad, uy = x rz), both of unit modal mass, mixed
  // by the modal solver into (t + p)/sqrt(2) and (t - p)/sqrt(2).
  const std::string mixed = "0 0\n0 0\n"
                            "0 0.0474342 0 0 0 0.0316228\n0 0.0158114 0 0 0 0.0316228\n"
                            "0 -0.0158114 0 0 0 0.0316228\n0 0.0158114 0 0 0 0.0316228\n"
                            "0 0.0158114 0 0 0 0.0316228\n"
                            "0 -0.0158114 0 0 0 -0.0316228\n0 0.0158114 0 0 0 -0.0316228\n"
                            "0 0.0474342 0 0 0 -0.0316228\n0 0.0158114 0 0 0 -0.0316228\n"
                            "0 0.0158114 0 0 0 -0.0316228\n";
  const std::string no_modes = "\n\n\n";
  const std::string warning = " Warning: Modal_Substructure_Vehicletypes.dat (type 1, ";
  const std::string goes_on = "; the run goes on with it.\n";
  const std::string weight = "more than 10 % off the weight 19620 N (at 9.81 m/s2) of the mass 2000 kg that the "
                             "type's rigid-body modes give: ";
  const RunOptions vertical{};
  const RunOptions moving_load{.contact_option = -1};
  const struct {
    const char* what;
    RunOptions run;
    std::string wheels;
    std::int32_t modes;
    std::string modal;
    std::string console;  // warning lines, or the detail of the stop
    bool stops;
  } cases[] = {
      {"a rigid vertical translation of the loads' mass", vertical, code_2, 2, rigid, "", false},
      {"the translation mixed with the pitch", vertical, code_2, 2, mixed, "", false},
      {"a rigid-body mode at 0.005 Hz", vertical, code_2, 2,
       "0.005 1.5\n0 0.02\n" + rows("0 0.0223607 0 0 0 0", 5) + elastic, "", false},
      {"no modes", vertical, code_2, 0, no_modes,
       "(type 1, mode count): bad value mode count 0 where the wheels meet the rails (contact code 2 under contact "
       "option 0 (record 4 of SolutionParameters.dat)): a vehicle without modes cannot move, so its wheels would "
       "press on the rails as springs tied to the ground; give the modes of the vehicle free in space, or run the "
       "type as moving constant loads (contact option -1)",
       true},
      {"no modes under code 1", vertical, "11 12\n9810 9810 1\n1e6 1e6 1e4 1e4 200 20 0.75 0 0.43 0.3\n11 12\n", 0,
       no_modes,
       "(type 1, mode count): bad value mode count 0 where the wheels meet the rails (contact code 1 under contact "
       "option 0 (record 4 of SolutionParameters.dat)): a vehicle without modes cannot move, so its wheels would "
       "press on the rails as springs tied to the ground; give the modes of the vehicle free in space, or run the "
       "type as moving constant loads (contact option -1)",
       true},
      {"no modes, moving constant loads", moving_load, code_2, 0, no_modes, "", false},
      {"no modes, a moving harmonic load (code -2)", vertical, "11 12\n9810 9810 -2\n0.1 0.1 0 0 3\n", 0, no_modes,
       "", false},
      {"no modes, a post-processing run", RunOptions{.method = -1}, code_2, 0, no_modes, "", false},
      {"no rigid-body mode", vertical, code_2, 2, "0.5 1.5\n0.02 0.02\n" + rows("0 0.0223607 0 0 0 0", 5) + elastic,
       warning +
           "frequencies): no mode at 0 Hz among the 2 modes (the lowest 0.5 Hz, mode 1), no rigid-body mode, though "
           "the wheels meet the rails (a vehicle whose modes are all elastic stands tied to the ground besides its "
           "wheels): probably modes computed with the wheels held; the modes must be those of the vehicle free in "
           "space, its rigid-body modes (0 Hz, up to 0.01 Hz) among them" +
           goes_on,
       false},
      // Code 1 gives the vehicle the rails' motion through its contact
      // springs: its modes hold the wheelsets.
      {"code 1 without a rigid-body mode", vertical,
       "11 12\n9810 9810 1\n1e6 1e6 1e4 1e4 200 20 0.75 0 0.43 0.3\n11 12\n", 2,
       "0.5 1.5\n0.02 0.02\n" + rows("0 0.0223607 0 0 0 0", 5) + elastic, "", false},
      {"loads typed in kg", vertical, "11 12\n1000 1000 2\n1e9 1e9 1e5 1e5 0.43 0.3\n", 2, rigid,
       warning + "static wheel loads): static wheel loads 2000 N in all, " + weight +
           "probably loads typed in kg (2000 kg weigh 19620 N); the static loads are forces in N" + goes_on,
       false},
      {"shapes of largest value 1", vertical, code_2, 2, "0 1.5\n0 0.02\n" + rows("0 1 0 0 0 0", 5) + elastic,
       warning +
           "static wheel loads): static wheel loads 19620 N in all, more than 10 % off the weight 9.81 N (at 9.81 "
           "m/s2) of the mass 1 kg that the type's rigid-body modes give: probably mode shapes not normalised to unit "
           "modal mass: the 2000 kg that the loads give has a rigid vertical translation of unit modal mass of "
           "0.02236 at every node, the shapes' one is 1 (or loads that are not the vehicle's weight in N)" +
           goes_on,
       false},
      {"a light wheel", vertical, "11 12\n9810 500 2\n1e9 1e9 1e5 1e5 0.43 0.3\n", 2, rigid,
       warning +
           "static wheel loads): static load 500 N of wheel entry 2, under 10 % of the type's mean wheel load 5155 N: "
           "probably a mistyped load; each wheel carries its share of the vehicle's weight" +
           goes_on + warning + "static wheel loads): static wheel loads 10310 N in all, " + weight +
           "probably the static load 500 N of wheel entry 2 mistyped" + goes_on,
       false},
      // The loads below 100 N of code 3 are the lateral offsets of guidance
      // wheels, which carry no weight.
      {"guidance wheels of code 3", vertical, "11 12\n50 50 3\n1e9 1e9 1e5 1e5 0 0\n", 2, rigid, "", false},
      {"loads typed in kN", vertical, "11 12\n9.81 9.81 2\n1e9 1e9 1e5 1e5 0.43 0.3\n", 2, rigid,
       warning + "static wheel loads): static wheel loads 19.62 N in all, " + weight +
           "probably loads typed in kN (19.62 kN are 19620 N); the static loads are forces in N" + goes_on,
       false},
      {"axle loads typed for each wheel", vertical, "11 12\n19620 19620 2\n1e9 1e9 1e5 1e5 0.43 0.3\n", 2, rigid,
       warning + "static wheel loads): static wheel loads 39240 N in all, " + weight +
           "probably axle loads typed for each wheel (the loads are twice the weight); each wheel entry carries its "
           "own share of the weight, half its axle's load" +
           goes_on,
       false},
  };
  const std::string file = "Modal_Substructure_Vehicletypes.dat";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrainInput in(library(c.wheels, c.modes, c.modal));
    in.t->solution.integration_method = c.run.method;
    in.t->solution.contact_option = c.run.contact_option;
    if (c.stops) {
      EXPECT_EQ(test::expect_stop([&] { in.read_library(); }), 1);
      EXPECT_EQ(in.t.console(), test::data_error_line("\\" + file, file + " " + c.console));
      continue;
    }
    in.read_library();
    EXPECT_EQ(in.t.console(), c.console);
  }

  // One wheel of four with a digit dropped, not light enough to be named on
  // its own: the loads are the weight with it put back to the others' mean.
  TrainInput dropped(four_wheel_library("11 12 21 22", "6e4 6e4 6e4 6000 2", "4*1e8 4*1e5 0.43 0.3"));
  dropped.read_library();
  const std::string out = dropped.t.console();
  EXPECT_EQ(out.find(warning + "static wheel loads): static wheel loads 186000 N in all, more than 10 % off"), 0u)
      << out;
  EXPECT_NE(out.find(": probably the static load 6000 N of wheel entry 4 mistyped (the other wheels carry 60000 N on "
                     "average)" +
                     goes_on),
            std::string::npos)
      << out;
}

TEST(VehicleTypeLibrary, ATypeLengthWheelRadiusOrContactHalfSpacingThatNoRailwayHasWarnsWhereTheRunUsesIt) {
  // The length lays out the train; the radius and the half spacing enter the
  // contact law where it uses them (the half spacing: the creep forces of
  // code 0 under contact option 1).
  const std::string warning = " Warning: Modal_Substructure_Vehicletypes.dat (type 1, ";
  const std::string goes_on = "; the run goes on with it.\n";
  const std::string length_in_mm = warning +
                                   "node coordinates): length 25000 m (the largest minus the smallest x of its "
                                   "nodes), beyond the 500 m of a whole trainset: probably mm (25 m); the train lays "
                                   "its vehicles end to end by these lengths" +
                                   goes_on;
  const std::string radius = warning + "contact parameters): wheel radius ";
  const std::string railway_wheels = " m, outside the 0.1 to 1.2 m of railway wheels: probably ";
  const RunOptions vertical{};
  const RunOptions creep{.contact_option = 1};
  const struct {
    const char* what;
    RunOptions run;
    std::string params;      // radius, friction, half spacing of code 0
    std::string coupling_x;  // of the coupling nodes 1 and 3
    std::string console;
  } cases[] = {
      {"railway values", creep, "0.43 0.3 0.75", "2 -2", ""},
      {"a whole trainset of 400 m", vertical, "0.43 0.3 0.75", "200 -200", ""},
      {"coordinates in mm", vertical, "0.43 0.3 0.75", "12500 -12500", length_in_mm},
      {"coordinates in mm, moving constant loads", RunOptions{.contact_option = -1}, "0.43 0.3 0.75", "12500 -12500",
       length_in_mm},
      {"coordinates in mm, post-processing run", RunOptions{.method = -1}, "0.43 0.3 0.75", "12500 -12500", ""},
      {"a radius in mm", vertical, "430 0.3 0.75", "2 -2", radius + "430" + railway_wheels + "mm (0.43 m)" + goes_on},
      {"a radius of 5 m", vertical, "5 0.3 0.75", "2 -2", radius + "5" + railway_wheels + "a mistyped value" + goes_on},
      {"a radius in mm, moving constant loads", RunOptions{.contact_option = -1}, "430 0.3 0.75", "2 -2", ""},
      {"a radius in mm on the track contact spring", RunOptions{.is_contact = 1, .contact_stiffness = 6e7f},
       "430 0.3 0.75", "2 -2", ""},
      {"a half spacing in mm, creep forces", creep, "0.43 0.3 746.5", "2 -2",
       warning +
           "contact parameters): contact half spacing 746.5 m, outside the 0.2 to 1 m of railway wheelsets (half the "
           "distance of a wheelset's two contact points, about half the gauge): probably mm (0.7465 m)" +
           goes_on},
      {"a half spacing in mm, vertical contact", vertical, "0.43 0.3 746.5", "2 -2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrainInput in(four_wheel_library("11 12 21 22", "4*6e4 0", c.params, "1 1 -1 -1", c.coupling_x));
    c.run.set(in.t->solution);
    in.read_library();
    EXPECT_EQ(in.t.console(), c.console);
  }
}

TEST(VehicleTypeLibrary, AFrictionBeyondAnyRailOrAWheelDiameterTypedForItsRadiusWarnsWhereTheContactLawTakesIt) {
  // The friction coefficient enters the creep forces (codes 0 and 1 under
  // contact option 1); the radius the creep forces and Hertz contact. The
  // fixture's wheel nodes stand at axle height, 0.43 m.
  const std::string warning = " Warning: Modal_Substructure_Vehicletypes.dat (type 1, contact parameters): ";
  const std::string goes_on = "; the run goes on with it.\n";
  const std::string friction = warning + "friction coefficient ";
  const std::string beyond = ", beyond the 1 that no wheel on a rail reaches (dry clean steel on steel about 0.6): ";
  const std::string diameter = warning +
                               "wheel radius 0.86 m, twice the height 0.43 m of the type's wheel nodes, which stand at "
                               "axle height (y = the wheel radius): probably the wheel's diameter (radius 0.43 m); the "
                               "contact law takes the radius" +
                               goes_on;
  const RunOptions creep{.contact_option = 1};
  const RunOptions hertz{};
  const struct {
    const char* what;
    RunOptions run;
    std::string params;  // radius, friction, half spacing of code 0
    std::string console;
  } cases[] = {
      {"a friction of 0.6 and a wheel of 0.43 m", creep, "0.43 0.6 0.75", ""},
      {"a friction of 30: per cent", creep, "0.43 30 0.75",
       friction + "30" + beyond + "probably per cent (0.3); the creep forces take it as it stands" + goes_on},
      {"a friction of 150", creep, "0.43 150 0.75",
       friction + "150" + beyond + "probably a mistyped value; the creep forces take it as it stands" + goes_on},
      {"a friction of 30 without creep forces", hertz, "0.43 30 0.75", ""},
      {"a diameter for the radius, creep forces", creep, "0.86 0.3 0.75", diameter},
      {"a diameter for the radius, Hertz contact", hertz, "0.86 0.3 0.75", diameter},
      {"a diameter for the radius on the track contact spring, which takes no radius",
       RunOptions{.is_contact = 1, .contact_stiffness = 6e7f}, "0.86 0.3 0.75", ""},
      {"a worn wheel of 0.40 m under nodes at 0.43 m", creep, "0.40 0.3 0.75", ""},
      {"a wheel of 0.95 m, no diameter of a 0.43 m wheel", creep, "0.95 0.3 0.75", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrainInput in(four_wheel_library("11 12 21 22", "4*6e4 0", c.params));
    c.run.set(in.t->solution);
    in.read_library();
    EXPECT_EQ(in.t.console(), c.console);
  }
}

TEST(VehicleTypeLibrary, ATrackContactSpringThatTheStaticLoadsCompressBeyondACentimetreWarnsOnce) {
  // The wheels of contact code 0 run on the track contact spring of
  // "SolutionParameters.dat", each pair with its second wheel's load: the
  // line names the heaviest of those (entry 2's 50 kN; entry 1's 110 kN is
  // no pair's load).
  const std::string code_0 = "1.1e5 5e4 3e4 5e4 0", code_0_params = "0.43 0.3 0.75";
  const std::string warning = " Warning: SolutionParameters.dat (record 6, track contact spring): stiffness ";
  const std::string heaviest = " N/m, under which the static load 50000 N of wheel entry 2 of type 1 (contact code "
                               "0) compresses it ";
  const std::string beyond = ", beyond the 0.01 m of a wheel on a railway track: probably ";
  const std::string goes_on = "; the run goes on with it.\n";
  const struct {
    const char* what;
    RunOptions run;
    std::string loads_and_code, params;
    std::string console;
  } cases[] = {
      {"6e7 N/m: 0.8 mm", RunOptions{.is_contact = 1, .contact_stiffness = 6e7f}, code_0, code_0_params, ""},
      {"6e4, typed in kN/m", RunOptions{.is_contact = 1, .contact_stiffness = 6e4f}, code_0, code_0_params,
       warning + "60000" + heaviest + "0.8333 m" + beyond +
           "kN/m (6e+07 N/m compresses it 0.8333 mm); the stiffness is in N/m, per wheel" + goes_on},
      {"6e4 under the creep forces", RunOptions{.contact_option = 1, .is_contact = 1, .contact_stiffness = 6e4f},
       code_0, code_0_params,
       warning + "60000" + heaviest + "0.8333 m" + beyond +
           "kN/m (6e+07 N/m compresses it 0.8333 mm); the stiffness is in N/m, per wheel" + goes_on},
      {"600 N/m, soft in either unit", RunOptions{.is_contact = 1, .contact_stiffness = 600.0f}, code_0,
       code_0_params,
       warning + "600" + heaviest + "83.33 m" + beyond + "a mistyped stiffness; it is in N/m, per wheel" + goes_on},
      {"the spring off", RunOptions{.contact_stiffness = 6e4f}, code_0, code_0_params, ""},
      {"moving constant loads", RunOptions{.contact_option = -1, .is_contact = 1, .contact_stiffness = 6e4f}, code_0,
       code_0_params, ""},
      {"wheels of code 2 on their own springs", RunOptions{.is_contact = 1, .contact_stiffness = 6e4f},
       "1.1e5 5e4 3e4 5e4 2", "4*1e8 4*1e5 0.43 0.3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrainInput in(four_wheel_library("11 12 21 22", c.loads_and_code, c.params));
    c.run.set(in.t->solution);
    in.read_library();
    EXPECT_EQ(in.t.console(), c.console);
  }
}

TEST(VehicleTypeLibrary, AContactCodeWithoutALawUnderTheContactOptionIsRefusedNamingBothFiles) {
  // The combinations that the contact force model has no law for stop at
  // reading, with the model's own line first, instead of at the first step.
  const std::string type_line = " wheel rail/road contact type is not defined!\n";
  const std::string solution_line = " Solution type for wheel-rail interaction is not defined!\n";
  const std::string params[] = {"", "1 1 0 0 800 20 0.75 0 0.43 0.3\n2 3\n", "0.1 0.2 0.5 0.6 3.0\n",
                                "0.43 0.3 0.7\n", "1e9 1e9 1e3 1e3 0.43 0.3\n", "1e9 1e9 1e3 1e3 12000 5\n"};
  const auto parameters = [&](std::int32_t code) -> const std::string& {
    switch (code) {
      case -1: return params[1];
      case -2: return params[2];
      case 0: return params[3];
      case 2: return params[4];
      case 3: return params[5];
      default: return params[0];
    }
  };
  const struct {
    std::int32_t option, code;
    const std::string* line;  // nullptr: accepted
    const char* allowed;
  } cases[] = {
      {0, 7, &type_line, "0, 1, 2, 3 or -2"},   {0, -1, &type_line, "0, 1, 2, 3 or -2"},
      {1, -1, &type_line, "0, 1, 2 or 3"},      {1, -2, &solution_line, "0, 1, 2 or 3"},
      {2, 0, &solution_line, "2"},              {5, 3, &solution_line, "2"},
      {2, -2, &solution_line, "2"},             {2, 2, nullptr, ""},
      {0, -2, nullptr, ""},                     {1, 2, nullptr, ""},
      {1, 3, nullptr, ""},                      {-1, 7, nullptr, ""},
      {-1, -2, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + " " + std::to_string(c.code));
    TrainInput in(small_library(kPairAndAMode, "1 2\n1e4 1e4 " + std::to_string(c.code) + "\n" +
                                                   parameters(c.code) + kRigidVerticalMode));
    in.t->solution.contact_option = c.option;
    if (!c.line) {
      in.read_library();
      EXPECT_EQ(in.t.console(), "");
      continue;
    }
    EXPECT_EQ(test::expect_stop([&] { in.read_library(); }), 1);
    EXPECT_EQ(in.t.console(),
              *c.line + test::data_error_line("\\Modal_Substructure_Vehicletypes.dat",
                                              "Modal_Substructure_Vehicletypes.dat (type 1, wheel loads and contact "
                                              "code): bad value contact code " +
                                                  std::to_string(c.code) + " under contact option " +
                                                  std::to_string(c.option) +
                                                  " (record 4 of SolutionParameters.dat), must be " + c.allowed));
  }
  // No law is evaluated in a post-processing run, nor for a type whose single
  // wheel forms no pair.
  TrainInput post(small_library(kPairAndAMode, "1 2\n1e4 1e4 -2\n" + params[2] + kRigidVerticalMode));
  post.t->solution.integration_method = -1;
  post.t->solution.contact_option = 1;
  post.read_library();
  TrainInput single(small_library("1 3 1 0 0 0", "1\n1e4 -2\n0.1 0.5 3.0\n\n\n\n"));
  single.t->solution.contact_option = 1;
  single.read_library();
  EXPECT_EQ(post.t.console() + single.t.console(), "");
}

}  // namespace
}  // namespace tb
