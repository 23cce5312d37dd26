// "Wind_Coefficients.dat" for the tests of its reader and of the wind set up
// from it: a file of every row, and the trains and bridge nodes it refers to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace tb::test {

// Two trains (train 1 runs fleet 2 of three vehicles, train 2 fleet 1 of two)
// and a bridge of four nodes, two of them at the same first coordinate.
struct WindInput {
  test::TestContext t;

  explicit WindInput(const std::string& file) {
    RunContext& c = *t;
    c.bridge.bridge_node_count = 4;
    c.bridge.node_numbers.resize(4);
    c.bridge.node_coordinates.resize(4, 3);
    const int numbers[] = {101, 102, 103, 104};
    const float x[] = {0.0f, 20.0f, 10.0f, 20.0f};
    for (int n = 1; n <= 4; ++n) {
      c.bridge.node_numbers(n) = numbers[n - 1];
      c.bridge.node_coordinates(n, 1) = x[n - 1];
    }
    TrainOrganization& tr = c.trains;
    tr.fleet_count = 2;
    tr.max_vehicles_per_fleet = 3;
    tr.train_count = 2;
    tr.fleet_vehicle_count.resize(2);
    tr.fleet_vehicle_count(1) = 2;
    tr.fleet_vehicle_count(2) = 3;
    // The walk over the vehicles reads their types; the reader uses none.
    tr.fleet_vehicle_types.resize(2, 3);
    tr.fleet_vehicle_types.fill(1);
    tr.train_fleet.resize(2);
    tr.train_fleet(1) = 2;
    tr.train_fleet(2) = 1;
    test::write_file(t.dir / "Wind_Coefficients.dat", file);
    c.units.open(c.control.unit_wind_coefficients, "Wind_Coefficients.dat", OpenMode::unknown, UnitForm::text);
  }
};

// One record per line; the comments name the rows of the file.
inline std::vector<std::string> base_lines() {
  return {
      "1.225 25 0.0",                // 0 air density, mean wind speed, direction
      "10.0",                        // 1 start of the wind
      "1",                           // 2 turbulence on
      "0.05 0 20 4 40 2 0 10 5 1",   // 3 z0 zd z P L fc (unused) T Ls Ts: dt 0.25, N 32, T 8
      "2",                           // 4 sets
      "3 4 5",                       // 5 set 1: A1 A2 A3
      "2", "0.5 0.1",                // 6, 7
      "1", "0.2",                    // 8, 9
      "3", "0.01 0.02 0.03",         // 10, 11
      "0", "",                       // 12, 13 no terms: the empty record is taken
      "0", "not read",               // 14, 15
      "1", "9",                      // 16, 17
      "6 7 8",                       // 18 set 2
      "1", "1.5", "1", "2.5", "1", "3.5", "1", "4.5", "1", "5.5", "1", "6.5",  // 19..30
      "3",                           // 31 stations
      "0 100 200",                   // 32
      "1 2 1",                       // 33 train 1, vehicle 1
      "2 2 2",                       // 34 train 1, vehicle 2
      "1 1 2",                       // 35 train 1, vehicle 3
      "2 1 1",                       // 36 train 2, vehicle 1
      "1 1 1",                       // 37 train 2, vehicle 2
      "2 4",                         // 38 groups, largest node count
      "1 3", "104 102 103",          // 39, 40
      "2 2", "101 102",              // 41, 42
  };
}

inline std::string join(const std::vector<std::string>& lines, std::size_t count = SIZE_MAX) {
  std::string s;
  for (std::size_t i = 0; i < lines.size() && i < count; ++i) s += lines[i] + "\n";
  return s;
}

}  // namespace tb::test
