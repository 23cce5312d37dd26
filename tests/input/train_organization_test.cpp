/*
 * Tests the reader of VehicleOrganization.dat. It fills fleets of vehicle types and trains that
 * have per-stage speeds, lead-ins, run-outs and brake commands, and it sizes the result and layout
 * arrays from them. Each test builds a TrainInput context and runs the readers in start-up order:
 * the library, then the organization, then the external forces. That order matters because the
 * vehicle types of a fleet are checked against the library read before them. Accepted files leave
 * the console empty or carry one warning per kind. Rejected files stop with code 1, and their
 * console is an optional reader line followed by the data-error line.
 */
#include "input/train_organization.h"

#include <gtest/gtest.h>

#include "train_input_fixture.h"

namespace tb {
namespace {

using test::TrainInput;

// Reads the fixture as given. Fleet 1 holds types 2, 1, 2 and fleet 2 holds type 1. Train 1 has
// its whole record on one line; train 2 spreads its speeds, lead-ins, run-outs, settings and times
// over four lines.
TEST(TrainOrganization, FixtureReadsFleetsAndTrainsWithSpeedsInMetresPerSecond) {
  TrainInput in;
  in.read_all();
  EXPECT_EQ(in.t.console(), "");
  // The reader closes its unit after a successful read.
  EXPECT_FALSE(in.t->units.is_open(in.t->control.unit_vehicle_organization));
  const TrainOrganization& o = in.t->trains;

  EXPECT_EQ(o.fleet_count, 2);
  EXPECT_EQ(o.max_vehicles_per_fleet, 3);
  EXPECT_EQ(o.fleet_vehicle_count(1), 3);
  EXPECT_EQ(o.fleet_vehicle_count(2), 1);
  // Slots beyond a fleet's own vehicle count hold 0, as fleet 2's slots 2 and 3 do.
  const int types[2][3] = {{2, 1, 2}, {1, 0, 0}};
  for (int f = 1; f <= 2; ++f)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(o.fleet_vehicle_types(f, j), types[f - 1][j - 1]);

  EXPECT_EQ(o.train_count, 2);
  EXPECT_EQ(o.speed_stage_count, 2);
  EXPECT_EQ(o.train_fleet(1), 1);
  EXPECT_EQ(o.train_track(1), 2);
  EXPECT_EQ(o.train_fleet(2), 2);
  EXPECT_EQ(o.train_track(2), 1);
  // Each quantity for stage 1, then stage 2; km/h divided by 3.6; a speed
  // of 0 is a train at rest.
  const float speed[2][2] = {{20.0f, 0.0f}, {30.0f, 15.0f}}, lead_in[2][2] = {{10, 20}, {30, 40}},
              run_out[2][2] = {{5, 6}, {15, 16}}, setting[2][2] = {{0, 200.5f}, {0, 0}},
              time[2][2] = {{1.5f, 2.5f}, {0, 0}};
  // Speeds are converted from km/h: 72 / 3.6 = 20, 108 / 3.6 = 30 and 54 / 3.6 = 15. The other
  // quantities are kept as read, and every brake state starts at 0.
  for (int t = 1; t <= 2; ++t)
    for (int s = 1; s <= 2; ++s) {
      EXPECT_EQ(o.train_speed(t, s), speed[t - 1][s - 1]) << t << s;
      EXPECT_EQ(o.train_lead_in(t, s), lead_in[t - 1][s - 1]);
      EXPECT_EQ(o.train_run_out(t, s), run_out[t - 1][s - 1]);
      EXPECT_EQ(o.brake_setting(t, s), setting[t - 1][s - 1]);
      EXPECT_EQ(o.brake_time(t, s), time[t - 1][s - 1]);
      EXPECT_EQ(o.brake_state(t, s), 0);
    }

  // The arrays of the stages, the contact and the results: trains 2, vehicle
  // slots 3, wheel entries 4, output items 3, vehicle types 2; all zero.
  const ResultBuffers& r = in.t->results;
  // The leading extents are the trains (2) and the vehicle slots (3, the largest fleet). The
  // per-vehicle items come from the library's largest type: type 2 has 4 wheel entries and 3
  // output items.
  const TrainLayout& l = in.t->layout;
  // Checks each extent in order, then checks that every element is zero.
  auto extents = [](const auto& a, std::vector<int> e) {
    for (std::size_t d = 0; d < e.size(); ++d) EXPECT_EQ(a.extent(static_cast<int>(d + 1)), e[d]);
    for (float x : a.span()) EXPECT_EQ(x, 0.0f);
  };
  extents(o.vehicle_brake_state, {2, 3});
  extents(r.vehicle_output_response, {2, 3, 3, 3});
  extents(r.wheelset_result, {2, 3, 4, 5});
  extents(r.wheelset_irregularity_displacement, {2, 3, 4, 3});
  extents(r.wheelset_track_cant, {2, 3, 4});
  extents(r.wheelset_track_curvature, {2, 3, 4});
  extents(r.vehicle_track_acceleration, {2, 3, 2});
  // The layout arrays are per vehicle type (2 types). wheelset_front_offset adds the 4 wheel
  // entries, and the start and current positions add the trains and vehicle slots in front.
  extents(l.vehicle_type_length, {2});
  extents(l.wheelset_front_offset, {2, 4});
  extents(l.wheelset_start_position, {2, 3, 4});
  extents(l.wheelset_position, {2, 3, 4});
  // The end-node table is checked for its extents only, not for its contents.
  EXPECT_EQ(l.vehicle_type_end_nodes.extent(1), 2);
  EXPECT_EQ(l.vehicle_type_end_nodes.extent(2), 2);
}

// Fleet 1 holds 2 vehicles, equal to the header's largest of 2, which is allowed. Train 2 runs at
// 36 km/h, and 36 / 3.6 = 10 m/s.
TEST(TrainOrganization, AFleetAsLongAsTheLargestPasses) {
  // Fleet 1 is as long as the maximum; a text after a record's values is a
  // comment.
  TrainInput in(test::kVehicleLibrary,
                "2 2\n"
                "2\n"
                "1 2\n"
                "1\n"
                "2   one vehicle\n"
                "2 1\n"
                "1 1 72 0 0 0 0 rest of the line\n"
                "2 2 36 0 0 0 0\n");
  in.read_all();
  EXPECT_EQ(in.t.console(), "");
  const TrainOrganization& o = in.t->trains;
  // Fleet 2 names one vehicle, of type 2, so its second slot stays 0.
  EXPECT_EQ(o.fleet_vehicle_types(1, 2), 2);
  EXPECT_EQ(o.fleet_vehicle_types(2, 1), 2);
  EXPECT_EQ(o.fleet_vehicle_types(2, 2), 0);
  EXPECT_EQ(o.train_fleet(2), 2);
  EXPECT_EQ(o.train_track(2), 2);
  EXPECT_EQ(o.train_speed(2, 1), 10.0f);
}

// The fleet header's largest vehicle count only bounds the fleets: a million
// declared for fleets of three and one vehicle sizes the per-vehicle tables
// with three slots, and the fleets read as with the exact count.
TEST(TrainOrganization, TheTablesTakeTheLargestFleetNotTheDeclaredLargest) {
  // Replaces the first line up to its newline and keeps the rest of the fixture. The stored
  // largest becomes 3, the longest fleet, and the declared million is not used for sizing.
  std::string organization = test::kTrainOrganization;
  organization.replace(0, organization.find('\n'), "2 1000000");
  TrainInput in(test::kVehicleLibrary, organization);
  in.read_all();
  EXPECT_EQ(in.t.console(), "");
  const TrainOrganization& o = in.t->trains;
  EXPECT_EQ(o.max_vehicles_per_fleet, 3);
  ASSERT_EQ(o.fleet_vehicle_types.extent(2), 3);
  const int types[2][3] = {{2, 1, 2}, {1, 0, 0}};
  for (int f = 1; f <= 2; ++f)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(o.fleet_vehicle_types(f, j), types[f - 1][j - 1]);
  EXPECT_EQ(o.vehicle_brake_state.extent(2), 3);
  EXPECT_EQ(in.t->results.wheelset_result.extent(2), 3);
  EXPECT_EQ(in.t->layout.wheelset_position.extent(2), 3);
}

// Both libraries have two types but no record for one of them. The first declares 0 type records,
// so type 2 of vehicle 1 fails first. The second describes only type 2, so vehicle 1 passes and
// type 1 of vehicle 2 fails.
TEST(TrainOrganization, AFleetNamesOnlyTypesThatARecordOfTheLibraryDescribes) {
  // A library of one type that no record describes (type record count 0 or
  // a record of type 2 only) would put a train of nothing on the bridge.
  const std::string type_line =
      "  \xB4\xED\xCE\xF3\xA3\xBA\xB3\xB5\xB6\xD3\xD6\xD0\xB3\xB5\xC1\xBE\xD0\xCD\xBA\xC5\xCE\xB4\xD4\xDA\xB3\xB5"
      "\xC1\xBE\xBF\xE2\xD6\xD0\xB6\xA8\xD2\xE5\xA3\xA1\n";
  // One fleet with a largest of 2, holding two vehicles of types 2 and 1, then a train header of 0
  // trains and 1 speed stage.
  const std::string fleet = "1 2\n2\n2 1\n0 1\n";
  // The loop variable is a std::string copy, so library[0] can choose the expected vehicle.
  for (const std::string library : {"0 2 3 0 0 0 0\n", "1 2 3 0 0 0 0\n2 3 0 0 0 0\n1 0 0 0 2 0 0 0 3 0 0 0\n\n\n\n"}) {
    SCOPED_TRACE(library);
    TrainInput in(library, fleet);
    // A fleet naming a type that no record describes must stop the run with code 1, even though
    // that type number is within the library's type count.
    EXPECT_EQ(test::expect_stop([&] { in.read_all(); }), 1);
    const std::string vehicle = library[0] == '0' ? "type 2 of vehicle 1" : "type 1 of vehicle 2";
    EXPECT_EQ(in.t.console(),
              type_line + test::data_error_line("\\VehicleOrganization.dat",
                                                "VehicleOrganization.dat (fleet 1, vehicle types): bad value " + vehicle +
                                                    ", which no type record of Modal_Substructure_Vehicletypes.dat "
                                                    "describes"));
  }
}

// Holds one fleet of one vehicle of type 1 and one train of two stages, but the record ends after
// its two speeds.
TEST(TrainOrganization, AFileEndingAfterTheSpeedsConvertsThemAndStops) {
  TrainInput in(test::kVehicleLibrary, "1 1\n1\n1\n1 2\n1 2 72 36\n");
  EXPECT_EQ(test::expect_stop([&] { in.read_all(); }), 1);
  EXPECT_EQ(in.t.console(),
            test::data_error_line("\\VehicleOrganization.dat",
                                  "VehicleOrganization.dat (train 1 of 1; count on line 4): the file ends after line "
                                  "5 before this record is complete"));
  const TrainOrganization& o = in.t->trains;
  // The speeds read before the stop are already converted (72 → 20, 36 → 10). Fields the file
  // never reached keep 0.
  EXPECT_EQ(o.train_speed(1, 1), 20.0f);
  EXPECT_EQ(o.train_speed(1, 2), 10.0f);
  EXPECT_EQ(o.train_lead_in(1, 1), 0.0f);
  EXPECT_EQ(o.brake_setting(1, 2), 0.0f);
}

// Each file is a one-stage train: speed 72, lead-in 0, run-out 0, the command, and time 2.0.
// Negative commands and commands below 10 pass, and so do 100.7 and 300.9, whose integer parts
// select the modes 100 and 300. The setting is stored as read, without rounding.
TEST(TrainOrganization, BrakeCommandsBelow10OrOfTheThreeBrakeModesPass) {
  for (const char* command : {"-0.5", "-3", "2.99", "100", "100.7", "200", "300.9"}) {
    TrainInput in(test::kVehicleLibrary, std::string("1 2\n2\n1 2\n1 1\n1 1 72 0 0 ") + command + " 2.0\n");
    in.read_all();
    EXPECT_EQ(in.t.console(), "") << command;
    EXPECT_EQ(in.t->trains.brake_setting(1, 1), std::stof(command));
  }
}

// Values that no train has warn in one line per kind, and the run goes on:
// a speed above 600 km/h, and a prescribed acceleration (a command below 10)
// beyond the 3 m/s^2 of wheel-rail adhesion, either way.
TEST(TrainOrganization, SpeedsAndAccelerationsNoTrainHasWarnOnce) {
  // One fleet with a largest of 2, holding two vehicles of types 1 and 2. Each case adds its own
  // train header and record.
  const std::string one_fleet = "1 2\n2\n1 2\n";
  const std::string warning = " Warning: VehicleOrganization.dat (train 1): ";
  const std::string goes_on = "; the run goes on with it.\n";
  const std::string adhesion = ", beyond the 3 m/s^2 that wheel-rail adhesion gives a train";
  const std::string decimal_point =
      " m/s^2); a command below 10 is the train's acceleration along its direction of travel in m/s^2, negative to "
      "brake";
  // Only warnings are expected here, so read_all returns normally and console holds the whole
  // expected output.
  const struct {
    const char* what;
    std::string trains;  // the train header and record
    std::string console;
  } cases[] = {
      {"601 km/h", "1 1\n1 1 601 0 0 0 0\n",
       warning + "speed 601 km/h in speed stage 1, beyond the 600 km/h of any train on rails: probably a digit too "
                 "many; the speeds are in km/h" + goes_on},
      {"-10 m/s^2 meant as -1.0", "1 1\n1 1 160 0 0 -10 0\n",
       warning + "brake command -10 in speed stage 1, a deceleration of 10 m/s^2" + adhesion +
           ": probably a misplaced decimal point (-1" + decimal_point + goes_on},
      {"a traction of 9.99 m/s^2", "1 1\n1 1 160 0 0 9.99 0\n",
       warning + "brake command 9.99 in speed stage 1, an acceleration of 9.99 m/s^2" + adhesion +
           ": probably a misplaced decimal point (0.999" + decimal_point + goes_on},
      {"two stages alike", "1 2\n1 1 1600 1600  0 0  0 0  -5 -5  0 0\n",
       warning + "speed 1600 km/h in speed stage 1, beyond the 600 km/h of any train on rails (and 1 more speed "
                 "alike): probably a digit too many; the speeds are in km/h" + goes_on +
           warning + "brake command -5 in speed stage 1, a deceleration of 5 m/s^2" + adhesion +
           " (and 1 more command alike): probably a misplaced decimal point (-0.5" + decimal_point + goes_on},
  };
  // One warning is printed per kind, with a count of the further values alike. The suggested value
  // is the command divided by 10: -10 → -1, 9.99 → 0.999, -5 → -0.5.
  for (const auto& c : cases) {
    TrainInput in(test::kVehicleLibrary, one_fleet + c.trains);
    in.read_all();
    EXPECT_EQ(in.t.console(), c.console) << c.what;
  }
}

// Each case feeds one bad organization file and expects a stop. A negative speed is refused
// because direction comes from the track, not the file. A command of 10 or more is refused unless
// its integer part is 100, 200 or 300.
TEST(TrainOrganization, NumbersOutsideWhatIsDefinedStopWithTheirMessage) {
  // The reader's own line (when it has one), the data-error line, and the
  // line that names the file, the record and the value.
  const std::string too_many =
      "  \xB4\xED\xCE\xF3\xA3\xBA\xB3\xB5\xB6\xD3\xD6\xD0\xB3\xB5\xC1\xBE\xCA\xFD\xC1\xBF\xB4\xF3\xD3\xDA\xB6\xA8"
      "\xD2\xE5\xB5\xC4\xD7\xEE\xB4\xF3\xD6\xB5\xA3\xA1\n";
  // These byte strings are reader lines that the console must show verbatim ahead of the
  // data-error line, and they are compared byte for byte.
  const std::string type =
      "  \xB4\xED\xCE\xF3\xA3\xBA\xB3\xB5\xB6\xD3\xD6\xD0\xB3\xB5\xC1\xBE\xD0\xCD\xBA\xC5\xCE\xB4\xD4\xDA\xB3\xB5"
      "\xC1\xBE\xBF\xE2\xD6\xD0\xB6\xA8\xD2\xE5\xA3\xA1\n";
  const std::string fleet =
      "  \xB4\xED\xCE\xF3\xA3\xBA\xB3\xB5\xB6\xD3\xB1\xE0\xBA\xC5\xCE\xB4\xD4\xDA\xB3\xB5\xC1\xBE\xBF\xE2\xD6\xD0"
      "\xB6\xA8\xD2\xE5\xA3\xA1\n";
  const std::string track =
      "  \xB4\xED\xCE\xF3\xA3\xBA\xB9\xEC\xB5\xC0\xB1\xE0\xBA\xC5\xCE\xB4\xD4\xDARails_Location.dat\xD6\xD0\xB6\xA8"
      "\xD2\xE5\xA3\xA1\n";
  // The empty message is for the cases where the reader prints only the data-error line.
  const std::string none;
  const std::string file = "VehicleOrganization.dat";
  const std::string one_fleet = "1 2\n2\n1 2\n";
  // This is the shared tail of the details for values left after a lowered count.
  const std::string left_in_place =
      ": a count lower than the values given, or values left in place when the count was changed; a text after the "
      "values must begin with a letter or \"!\"";
  // message is a reference to one of the strings above, which live in the same scope as the array.
  const struct {
    const char* what;
    std::string organization;
    const std::string& message;
    std::string detail;
  } cases[] = {
      {"empty file", "", none, file + ": the file is empty"},
      {"more vehicles than the maximum", "1 2\n3\n1 1 1\n0 0\n", too_many,
       file + " (fleet 1, vehicle count): bad value 3, must be 1 to 2 (the fleet header's largest)"},
      {"negative vehicle count", "1 2\n-1\n\n0 0\n", none,
       file + " (fleet 1, vehicle count): bad value -1, must be 1 to 2 (the fleet header's largest)"},
      // A fleet of no vehicles would put a train of nothing on its track.
      {"a fleet of no vehicles", "1 2\n0\n\n1 1\n1 1 72 0 0 0 0\n", none,
       file + " (fleet 1, vehicle count): bad value 0, must be 1 to 2 (the fleet header's largest)"},
      {"the types on the vehicle count's line", "1 2\n2 1 2\n1 1\n1 1 72 0 0 0 0\n", none,
       file + " (fleet 1 of 1, vehicle count; count on line 1): line 2 holds 2 more numbers after the record's "
              "values: the vehicle count stands alone on its line; the fleet's vehicle types go on the next line, "
              "front to rear; a text after the values must begin with a letter or \"!\""},
      {"a vehicle count lowered with its types left", "1 2\n1\n1 2\n1 1\n1 1 72 0 0 0 0\n", none,
       file + " (vehicle type 1 to 1, fleet 1; count on line 2): line 3 holds 1 more number after the last value "
              "that the count 1 asks for" + left_in_place},
      // The example's train line of two stages under a header cut to one:
      // its lead-in would be the second stage's speed.
      {"a speed stage count lowered with its values left", one_fleet + "1 1\n1 1  160 250  0 0  0 0  0 0  0 0\n",
       none,
       file + " (speed stage 1 to 1, train 1; count on line 4): line 5 holds 5 more numbers after the last value "
              "that the count 1 asks for" + left_in_place},
      {"a train beyond the train count", one_fleet + "1 1\n1 1 72 0 0 0 0\n2 1 72 0 0 0 0\n", none,
       file + " (train 1 of 1; count on line 4): line 6 begins with a number after the file's last record, which "
              "ends on line 5: values that no count asks for (a count lower than the records given, or records "
              "left in place when a count was changed); lines after the last record must be text"},
      {"a negative brake time", one_fleet + "1 2\n1 1 72 72  0 0  0 0  100 100  2.0 -0.5\n", none,
       file + " (train 1): bad value brake time -0.5 s in speed stage 2, must be 0 or more (seconds from the "
              "stage's start)"},
      {"type above the library", "1 2\n2\n1 3\n0 0\n", type,
       file + " (fleet 1, vehicle types): bad value type 3 of vehicle 2, must be 1 to 2 (the vehicle library's types)"},
      {"type 0", "1 2\n2\n0 1\n0 0\n", type,
       file + " (fleet 1, vehicle types): bad value type 0 of vehicle 1, must be 1 to 2 (the vehicle library's types)"},
      {"type list cut short", "1 2\n2\n1\n", none,
       file + " (vehicle type 2 of 2, fleet 1; count on line 2): the file ends after line 3 before this record is "
              "complete"},
      {"a letter in a type list", "1 2\n2\nl 1\n0 0\n", none,
       file + " line 3 (vehicle type 1 of 2, fleet 1; count on line 2): bad value \"l\", not a number"},
      {"a speed of two decimal points", one_fleet + "1 1\n1 1 72.5. 0 0 0 0\n", none,
       file + " line 5 (train 1 of 1; count on line 4): bad value \"72.5.\", not a number"},
      {"fleet above the fleet count", one_fleet + "1 1\n2 1 72 0 0 0 0\n", fleet,
       file + " (train 1): bad value fleet 2, must be 1 to 1"},
      {"fleet 0", one_fleet + "1 1\n0 1 72 0 0 0 0\n", fleet, file + " (train 1): bad value fleet 0, must be 1 to 1"},
      {"track above the track count", one_fleet + "1 1\n1 3 72 0 0 0 0\n", track,
       file + " (train 1): bad value track 3, must be 1 to 2 (the tracks of Rails_Location.dat)"},
      // A train runs towards its track's last control point; a reversed
      // track turns the direction, not the file.
      {"a negative speed in stage 2", one_fleet + "1 2\n1 1 72 -72  0 0  0 0  0 0  0 0\n", none,
       file + " (train 1): bad value speed -72 km/h in speed stage 2, must be 0 or more (a train runs from its "
              "track's first control point towards the last)"},
      // A command of 10 or more selects the mode of its integer part: only
      // 100, 200 and 300 exist.
      {"brake command 10", one_fleet + "1 2\n1 1 72 72  0 0  0 0  10 10  2.0 2.0\n", none,
       file + " (train 1): bad value brake command 10 in speed stage 1, must be below 10 (an acceleration in m/s^2) "
              "or select one of the brake modes 100, 200 and 300 (its integer part)"},
      {"brake command 301 in stage 2", one_fleet + "1 2\n1 1 72 72  0 0  0 0  300 301  2.0 2.0\n", none,
       file + " (train 1): bad value brake command 301 in speed stage 2, must be below 10 (an acceleration in "
              "m/s^2) or select one of the brake modes 100, 200 and 300 (its integer part)"},
      {"no speed stage", one_fleet + "1 0\n1 1\n", none,
       file + " (train header): bad value 0 speed stages, must be 1 or more"},
      {"a negative train count", one_fleet + "-1 1\n", none,
       file + " (train header): bad value -1 trains, must be 0 or more"},
      {"track 0", one_fleet + "1 1\n1 0 72 0 0 0 0\n", track,
       file + " (train 1): bad value track 0, must be 1 to 2 (the tracks of Rails_Location.dat)"},
      {"a negative fleet count", "-1 2\n0 1\n", none, file + " (fleet header): bad value -1 fleets, must be 0 or more"},
      {"a negative largest vehicle count", "1 -2\n0\n\n0 1\n", none,
       file + " (fleet header): bad value largest vehicle count -2, must be 1 or more"},
      {"a largest vehicle count of 0 with fleets", "1 0\n0\n\n0 1\n", none,
       file + " (fleet header): bad value largest vehicle count 0, must be 1 or more"},
      {"a train count that the file cannot hold", one_fleet + "100000000 1\n1 1 72 0 0 0 0\n", none,
       file + " (train header): bad value train count 100000000, more records than the 7 values that the rest of "
              "the file holds"},
      {"a real for a vehicle count", "1 2\n2.0\n1 2\n0 1\n", none,
       file + " line 2 (fleet 1 of 1, vehicle count; count on line 1): bad value \"2.0\", must be a whole number"},
  };
  // Worked case "a train count that the file cannot hold": the header asks for 100000000 trains
  // while only 7 values remain in the file. The read must stop at the header and must not try to
  // size tables for that count.
  for (const auto& c : cases) {
    TrainInput in(test::kVehicleLibrary, c.organization);
    EXPECT_EQ(test::expect_stop([&] { in.read_all(); }), 1) << c.what;
    EXPECT_EQ(in.t.console(), c.message + test::data_error_line("\\VehicleOrganization.dat", c.detail)) << c.what;
  }
}

}  // namespace
}  // namespace tb
