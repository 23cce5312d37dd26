#include "input/brake_command_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/train_builders.h"
#include "test_support.h"

namespace tb {
namespace {

using Edit = std::function<void(RunContext&)>;

// Vehicle types of 5 nodes, the front coupling node 12 m ahead of the rear
// one, and a wheel pair at axle height, on the wheels of contact code 0
// under vertical contact; two modes at 0 Hz: mode 1 a rigid translation
// along x, mode 2 one up. One train of `fleet` at 20 m/s.
struct Commands {
  test::TestContext t;

  explicit Commands(const std::vector<std::int32_t>& fleet = {1, 1, 1}, std::int32_t types = 1) {
    RunContext& c = *t;
    test::make_vehicle_types(c, {{12.0f, 1.8f, 0.0f}, {6.0f, 1.2f, 0.0f}, {0.0f, 1.8f, 0.0f}, {9.0f, 0.43f, -0.75f},
                                 {9.0f, 0.43f, 0.75f}},
                             {{4, 5.0e4f}, {5, 5.0e4f}}, 2, 0, types);
    VehicleTypeLibrary& v = c.vehicles;
    v.vehicle_mode_frequency.resize(types, 2);
    for (std::int32_t k = 1; k <= types; ++k)
      for (std::int32_t n = 1; n <= 5; ++n) {
        v.vehicle_mode_shapes(k, 1, n, 1) = 0.01f;
        v.vehicle_mode_shapes(k, 2, n, 2) = 0.01f;
      }
    test::make_fleet_trains(c, fleet, 20.0);
  }
  // Mode 1 of type k moves its nodes across the track in place of along it.
  void without_longitudinal_mode(std::int32_t k = 1) {
    for (std::int32_t n = 1; n <= 5; ++n) {
      t->vehicles.vehicle_mode_shapes(k, 1, n, 1) = 0.0f;
      t->vehicles.vehicle_mode_shapes(k, 1, n, 3) = 0.01f;
    }
  }
  std::string check(float command) {
    t->trains.brake_setting.fill(command);
    warn_of_commands_without_effect(*t);
    return t.console();
  }
};

TEST(BrakeCommandChecks, ANotchBrakeOnVehiclesWithoutANotchSetWarnsOnce) {
  // Modes 200 and 300 take their force from sets of kind 2 and 3 alone.
  const std::string warning = " Warning: VehicleOrganization.dat (train 1, speed stage 1): brake command ";
  const std::string probably = "; probably brake mode 100, the shoe brake whose cylinder a set of kind 0 or 1 "
                               "gives, or sets of kind 2 or 3 (a notch level and a force scale); the run goes on "
                               "with it.\n";
  const struct {
    const char* what;
    float command;
    std::int32_t kind;
    std::string console;
  } cases[] = {
      {"mode 200 on a shoe brake set", 200.0f, 0,
       warning + "200, a notch brake, on 3 of the train's 3 vehicles whose brake set is of kind 0 or 1 (the first: "
                 "vehicle 1, of type 1, brake set 1 of kind 0 in BrakePara.dat), where modes 200 and 300 take their "
                 "force from sets of kind 2 or 3 alone: the brake does nothing" +
           probably},
      {"mode 300 on a set of kind 1", 300.5f, 1,
       warning + "300.5, a notch brake, on 3 of the train's 3 vehicles whose brake set is of kind 0 or 1 (the "
                 "first: vehicle 1, of type 1, brake set 1 of kind 1 in BrakePara.dat), where modes 200 and 300 take "
                 "their force from sets of kind 2 or 3 alone: the brake does nothing" +
           probably},
      {"mode 200 on a set of kind 2", 200.0f, 2, ""},
      {"mode 300 on a set of kind 3", 300.0f, 3, ""},
      {"the shoe brake on a set of kind 0", 100.0f, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Commands m;
    test::make_brake_table(*m.t, {{c.kind, 5.0f, 1.0f}});
    EXPECT_EQ(m.check(c.command), c.console);
  }

  // A train of a vehicle with a notch set and two without: it brakes with
  // the one alone.
  Commands mixed({1, 2, 2}, 2);
  test::make_brake_table(*mixed.t, {{2, 5.0f, 1.0f}, {0, 4.0f, 1.0f}}, 1, 2);
  mixed.t->brakes.type_brake_set(2) = 2;
  EXPECT_EQ(mixed.check(200.0f),
            warning + "200, a notch brake, on 2 of the train's 3 vehicles whose brake set is of kind 0 or 1 (the "
                      "first: vehicle 2, of type 2, brake set 2 of kind 0 in BrakePara.dat), where modes 200 and 300 "
                      "take their force from sets of kind 2 or 3 alone: the train brakes with its other vehicles "
                      "alone" +
                probably);
}

TEST(BrakeCommandChecks, ACommandOnATrainWhoseLeadVehicleHasNoLongitudinalRigidBodyModeWarnsOnce) {
  // The train's speed follows the longitudinal acceleration of its lead
  // vehicle's node position 1, which only a rigid-body mode along x carries.
  const std::string missing =
      " Warning: Modal_Substructure_Vehicletypes.dat (type 1, mode shapes): no mode among its 2 that moves node "
      "position 1 along x at 0 Hz (its rigid-body modes 1 and 2 move it not at all), though it leads train 1, which "
      "has the brake command ";
  const std::string never =
      " in speed stage 1 of VehicleOrganization.dat: a train's speed follows the longitudinal acceleration of its "
      "lead vehicle's node position 1, and never changes here, though the brake force acts at the wheels and "
      "Res_BrakeForceDis_Vehicles.bin reports it: probably the type's longitudinal rigid-body mode left out (a "
      "translation along x at 0 Hz, of unit modal mass); the run goes on with it.\n";
  const auto lacking = [](Commands& m) { m.without_longitudinal_mode(); };
  const struct {
    const char* what;
    float command;
    Edit edit;
    std::function<void(Commands&)> model;
    std::string console;
  } cases[] = {
      {"a deceleration with the mode", -1.0f, {}, {}, ""},
      {"a deceleration without it", -1.0f, {}, lacking, missing + "-1" + never},
      {"no command", 0.0f, {}, lacking, ""},
      {"a shoe brake", 100.0f, {}, lacking, missing + "100" + never},
      {"traction from rest", 0.5f, [](RunContext& c) { c.trains.train_speed.fill(0.0); }, lacking,
       missing + "0.5" + never},
      {"a deceleration of a train at rest", -1.0f, [](RunContext& c) { c.trains.train_speed.fill(0.0); }, lacking,
       ""},
      {"moving constant loads, which keep the vehicles at rest", -1.0f,
       [](RunContext& c) { c.solution.contact_option = -1; }, lacking, ""},
      {"the mode moving node 1 along x at 1.5 Hz, an elastic mode", -1.0f,
       [](RunContext& c) { c.vehicles.vehicle_mode_frequency(1, 1) = 1.5f; }, {},
       " Warning: Modal_Substructure_Vehicletypes.dat (type 1, mode shapes): no mode among its 2 that moves node "
       "position 1 along x at 0 Hz (its rigid-body mode 2 moves it not at all), though it leads train 1, which has "
       "the brake command -1" +
           never},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Commands m;
    if (c.model) c.model(m);
    if (c.edit) c.edit(*m.t);
    EXPECT_EQ(m.check(c.command), c.console);
  }

  // The lead vehicle alone decides: one without the mode behind one with it
  // leaves the speed to the lead vehicle.
  Commands behind({1, 2}, 2);
  behind.without_longitudinal_mode(2);
  EXPECT_EQ(behind.check(-1.0f), "");
}

}  // namespace
}  // namespace tb
