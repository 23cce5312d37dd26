/*
 * Tests the speed-stage planner, plan_speed_stages, on the fixture's one-train model. It must
 * refuse a stage or result file beyond its limits: the run stops with status 1, and a data-error
 * line names the file that asked for it. It must also print start-up lines for stages without
 * steps and for trains, irregularity tapers, brakes, force tables and wind fields that will not
 * act as read. Each case builds a fresh IntegrationModel, changes its RunContext through an Edit,
 * runs the planner and compares the console it leaves. The bridge helper and the shared start-up
 * runner keep the cases to their data.
 */
#include "integration/stage_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "integration/train_advance.h"
#include "integration_fixture.h"

namespace tb {
namespace {

// The fixture's train: one vehicle of 12 m, its wheels 6 and 9 m behind the
// front, at 50 m/s over a track from 0 to 100 m, dt = 1E-3 s, N = 10: a
// passage of 109 m, 2180 steps.
using Edit = std::function<void(RunContext&)>;

// One refusal case: an edit that pushes one limit past what the planner accepts, and the text it
// must print.
struct Refusal {
  const char* what;
  Edit edit;
  const char* label;   // the file whose data-error line stops the run
  const char* detail;  // the start of the line that says what to fix
};

// The planner checks every stage and every result file before it prints anything, so each refusal
// must be the console's only content.
TEST(StagePlan, AStageOrAResultFileThatCannotBeHonouredIsADataErrorOfTheFileThatAsksForIt) {
  // The value counts the cases expect fit channels × (records + 2 per stage) + 3 per stage + 1.
  // For example, 536870912 × (2 + 2) + 3 + 1 = 2147483652, one value over 2^31.
  const Refusal cases[] = {
      {"run-out 1e9 m", [](RunContext& c) { c.trains.train_run_out(1, 1) = 1.0E9f; }, "\\VehicleOrganization.dat",
       "VehicleOrganization.dat (train 1, speed stage 1): bad value a passage of 1000000128 m (lead-in 0 m, "
       "run-out 1e+09 m) at 180 km/h takes 20000002048 time steps of 0.001 s (\"SolutionParameters.dat\"), more "
       "than the 16777216 that a speed stage can run"},
      {"speed 1e-6 km/h", [](RunContext& c) { c.trains.train_speed(1, 1) = 1.0E-6f / 3.6f; },
       "\\VehicleOrganization.dat",
       "VehicleOrganization.dat (train 1, speed stage 1): bad value a passage of 109 m (lead-in 0 m, run-out 0 m) "
       "at 1e-06 km/h takes "},
      {"time step 1e-30 s", [](RunContext& c) { c.solution.time_step = 1.0E-30f; }, "\\SolutionParameters.dat",
       "SolutionParameters.dat (record 2, time step): bad value 1e-30 s: a passage of 109 m (lead-in 0 m, run-out "
       "0 m) at 180 km/h (train 1, speed stage 1 of \"VehicleOrganization.dat\") takes 2.18e+30 time steps, more "
       "than the 16777216"},
      {"a passage of 2^24 + 2 steps",
       [](RunContext& c) {
         // Unit speed and a 1 s step make the passage in metres equal its step count.
         c.solution.time_step = 1.0f;
         c.solution.output_step_interval = 1;
         c.trains.train_speed(1, 1) = 1.0f;
         c.trains.train_run_out(1, 1) = 16777109.0f;  // 9 + (100 + 16777109) = 16777218
       },
       "\\VehicleOrganization.dat",
       "VehicleOrganization.dat (train 1, speed stage 1): bad value a passage of 16777218 m"},
      {"output points", [](RunContext& c) { c.bridge.output_point_count = 10000000; },
       "\\Modal_Substructure_Bridge.dat",
       "Modal_Substructure_Bridge.dat (output points): bad value 10000000 output points: \"Res_DisResults_Bridge.bin\" "
       "would hold 2200000004 values (10000000 channels, 218 records in 1 speed stage)"},
      {"one value beyond 2^31: 536870912 output points, 2 records",
       [](RunContext& c) {
         // 2180 steps cut to whole intervals of 1000 leaves 2000 steps, giving 2 records.
         c.solution.output_step_interval = 1000;  // 2180 steps: 2000 run, 2 records
         // 536870912 = 2^29 channels × (2 + 2) + 4 = 2^31 + 4, one past the limit; the start-up
         // test accepts 536870911.
         c.bridge.output_point_count = 536870912;
       },
       "\\Modal_Substructure_Bridge.dat",
       "Modal_Substructure_Bridge.dat (output points): bad value 536870912 output points: "
       "\"Res_DisResults_Bridge.bin\" would hold 2147483652 values (536870912 channels, 2 records in 1 speed stage), "
       "more than the 2147483648 (8 GB) that a result file can hold"},
      {"requested nodes", [](RunContext& c) { c.recovery.post_node_count = 1000000; },
       "\\Modal_Substructure_Bridge.dat",
       "Modal_Substructure_Bridge.dat (Post section, node ranges): bad value 1000000 requested nodes, 12 channels "
       "each: \"Res_BridgeResponseBulkDate_disacc.bin\" would hold 2640000004 values"},
      {"element components", [](RunContext& c) { c.recovery.post_component_total = 10000000; },
       "\\Modal_Substructure_Bridge.dat",
       "Modal_Substructure_Bridge.dat (Post section, element ranges): bad value 10000000 internal-force components of "
       "the requested elements: \"Res_BridgeResponseBulkDate_stress.bin\""},
      {"vehicle outputs",
       [](RunContext& c) {
         // The model is built with two vehicles for this case (see the constructor call below), so
         // the count of output items is doubled to 20000000 channels.
         c.vehicles.contact_type(1) = 0;
         c.vehicles.vehicle_output_count(1) = 10000000;
       },
       "\\Modal_Substructure_Vehicletypes.dat",
       "Modal_Substructure_Vehicletypes.dat (type 1, output items): bad value 10000000 output items on each of its 2 "
       "vehicles in the trains, 20000000 channels in all: \"Res_DisResults_Vehicles.bin\" would hold 4880000004 "
       "values"},
      {"records: a record every microsecond",
       [](RunContext& c) {
         // 2.18 s of passage at a record every 1e-6 s gives 2180000 records; 1000 output points ×
         // (2180000 + 2) + 4 = 2180002004.
         c.solution.time_step = 1.0E-6f;
         c.solution.output_step_interval = 1;
         c.bridge.output_point_count = 1000;
       },
       "\\SolutionParameters.dat",
       "SolutionParameters.dat (record 3, output interval): bad value 1 step, a record every 1e-06 s: a passage of "
       "109 m (lead-in 0 m, run-out 0 m) at 180 km/h (train 1, speed stage 1 of \"VehicleOrganization.dat\") gives "
       "2180000 records; with those of every stage \"Res_DisResults_Bridge.bin\" would hold 2180002004 values"},
      {"records: many long stages at N = 1",
       [](RunContext& c) {
         // 100 stages of 3000 s at 50 m/s and dt = 0.1 s, a record every
         // step: 30000 records a stage, 3000000 in all, of 1000 channels.
         c.solution.time_step = 0.1f;
         // Records every step, so each stage gives 30000 records.
         c.solution.output_step_interval = 1;
         c.bridge.output_point_count = 1000;
         TrainOrganization& o = c.trains;
         // The per-stage arrays are resized to match the new stage count, so that stages 2 to 100
         // can be set.
         o.speed_stage_count = 100;
         o.train_speed.resize(1, 100);
         o.train_lead_in.resize(1, 100);
         o.train_run_out.resize(1, 100);
         for (std::int32_t s = 1; s <= 100; ++s) {
           o.train_speed(1, s) = 50.0f;
           // 149891 + 109 m = 150000 m, which at 50 m/s is 3000 s, or 30000 steps of 0.1 s.
           o.train_run_out(1, s) = 149891.0f;  // 150000 m
         }
       },
       "\\VehicleOrganization.dat",
       "VehicleOrganization.dat (train 1, speed stage 1): bad value a passage of 150000 m (lead-in 0 m, run-out "
       "149891 m) at 180 km/h: 30000 records, one every 0.1 s (\"SolutionParameters.dat\"); with those of every stage "
       "\"Res_DisResults_Bridge.bin\" would hold 3000200301 values (1000 channels, 3000000 records in 100 speed "
       "stages)"},
  };
  // Each case gets its own model, so no edit leaks into the next case.
  for (const Refusal& k : cases) {
    // Only the vehicle-outputs case needs two vehicles of type 1, the count its expected line
    // names.
    test::IntegrationModel m(0.0f, 100.0f, k.what == std::string("vehicle outputs") ? 2 : 1);
    RunContext& c = *m.t;
    k.edit(c);
    // A refusal ends the run through the stop path with status 1, which expect_stop catches and
    // returns.
    EXPECT_EQ(test::expect_stop([&] { plan_speed_stages(c); }), 1) << k.what;
    const std::string out = m.t.console();
    // Compared as raw bytes: the file label, then the fixed marker bytes of a data-error line.
    EXPECT_NE(out.find(std::string(k.label) + " \xCA\xFD\xBE\xDD\xD3\xD0\xCE\xF3\xA3\xA1 \n"), std::string::npos)
        << k.what << "\n"
        << out;
    EXPECT_NE(out.find(k.detail), std::string::npos) << k.what << "\n" << out;
    // Nothing but the refusal: no stage or placement line before it.
    EXPECT_EQ(out.find("Speed stage"), std::string::npos) << k.what;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << k.what;
  }
}

// The bridge of the fixture's track: interface nodes at 40 and 60 m.
void put_bridge_on_track(RunContext& c) {
  // Both interface nodes are put on track 1 so that the bridge spans 40 to 60 m along it.
  c.track.interface_node_track.resize(2);
  c.track.interface_node_track.fill(1);
  c.bridge.node_coordinates(1, 1) = 40.0f;
  c.bridge.node_coordinates(2, 1) = 60.0f;
}

// A case of the plan's start-up lines, its console built of parts.
struct StartUpCase {
  // Console is a std::string, not a pointer, because the cases build it by concatenation.
  const char* what;
  bool reversed;
  Edit edit;
  std::string console;
};

// The plan's start-up lines of each case, on the fixture's track (reversed
// where the case says so) with its bridge.
void expect_start_up_lines(std::span<const StartUpCase> cases) {
  // Runs the same steps as the StartUpLines loop below, but with no check that the speed is
  // unchanged.
  for (const StartUpCase& k : cases) {
    // A reversed case runs the same track from 100 down to 0 m, so its distances are measured from
    // the far end.
    test::IntegrationModel m(k.reversed ? 100.0f : 0.0f, k.reversed ? 0.0f : 100.0f);
    RunContext& c = *m.t;
    put_bridge_on_track(c);
    k.edit(c);
    plan_speed_stages(c);
    EXPECT_EQ(m.t.console(), k.console) << k.what;
  }
}

// Same as StartUpCase, with a literal console for cases that need no built text.
struct StartUpLines {
  const char* what;
  bool reversed;
  Edit edit;
  const char* console;
};

// An empty console means the planner accepted the stage silently.
TEST(StagePlan, StagesWithoutStepsAndTrainsPlacedWhereTheyCannotStartFromRestAreNamedAtStartUp) {
  const StartUpLines cases[] = {
      {"lead-in 0, run-out 0", false, [](RunContext&) {}, ""},
      {"a passage of 2^24 steps", false,
       [](RunContext& c) {
         // 1 s steps at 1 m/s: the step count equals the passage length in metres.
         c.solution.time_step = 1.0f;
         c.solution.output_step_interval = 1;
         c.trains.train_speed(1, 1) = 1.0f;
         // Exactly 2^24 steps is still accepted: the limit is inclusive, and one more metre is
         // refused.
         c.trains.train_run_out(1, 1) = 16777107.0f;  // 9 + (100 + 16777107) = 16777216
       },
       ""},
      {"a result file of 2^31 values: 536870911 output points, 2 records", false,
       [](RunContext& c) {
         // 536870911 × (2 + 2) + 4 = 2147483648, exactly the file limit, so it is accepted without
         // a line.
         c.solution.output_step_interval = 1000;
         c.bridge.output_point_count = 536870911;
       },
       ""},
      {"negative lead-in", false, [](RunContext& c) { c.trains.train_lead_in(1, 1) = -50.0f; },
       " Warning: train 1 stands with 2 wheels on the bridge (track 1) at the start of speed stage 1 (lead-in -50 m): "
       "the bridge takes their load at once, from rest.\n"},
      {"negative lead-in, reversed track", true, [](RunContext& c) { c.trains.train_lead_in(1, 1) = -48.0f; },
       " Warning: train 1 stands with 1 wheel on the bridge (track 1) at the start of speed stage 1 (lead-in -48 m): "
       "the bridge takes their load at once, from rest.\n"},
      {"negative run-out", false, [](RunContext& c) { c.trains.train_run_out(1, 1) = -80.0f; },
       " Warning: speed stage 1 ends before train 1 reaches the bridge (run-out -80 m): its first wheel stops 17.55 m "
       "before the first interface node of track 1.\n"},
      {"negative run-out, reversed track", true, [](RunContext& c) { c.trains.train_run_out(1, 1) = -80.0f; },
       " Warning: speed stage 1 ends before train 1 reaches the bridge (run-out -80 m): its first wheel stops 17.55 m "
       "before the first interface node of track 1.\n"},
      {"speed 0", false, [](RunContext& c) { c.trains.train_speed(1, 1) = 0.0f; },
       " Speed stage 1 runs no time step: no train of it moves along its track; its block in every result file holds "
       "no record.\n"},
      {"time step 1 s", false, [](RunContext& c) { c.solution.time_step = 1.0f; },
       " Speed stage 1 runs no time step: its longest passage takes 2 time steps of 1 s, fewer than the output "
       "interval of 10; its block in every result file holds no record.\n"},
      {"no train", false, [](RunContext& c) { c.trains.train_count = 0; },
       " Speed stage 1 runs no time step: it has no train; its block in every result file holds no record.\n"},
  };
  // Unlike expect_start_up_lines, this loop also checks that the planner leaves the speeds as
  // read.
  for (const StartUpLines& k : cases) {
    test::IntegrationModel m(k.reversed ? 100.0f : 0.0f, k.reversed ? 0.0f : 100.0f);
    RunContext& c = *m.t;
    put_bridge_on_track(c);
    k.edit(c);
    // The speed is read before planning; the reversed cases rely on it being unsigned as read.
    const double speed = c.trains.train_speed(1, 1);
    plan_speed_stages(c);
    EXPECT_EQ(m.t.console(), k.console) << k.what;
    // The stage loop finds the speeds as read: a reversed track's speed is
    // negated by the stage's start, not by the plan.
    EXPECT_EQ(c.trains.train_speed(1, 1), speed) << k.what;
  }
}

// Wheels that start on the irregularity of their track past the part that
// the end taper keeps small (two fifths of it), and brake modes that a brake
// time beyond the stage's end (2.18 s) leaves out of it. The fixture's wheels
// stand 6 and 9 m behind the front: at lead-in -10 m 4 and 1 m past the
// track's start.
TEST(StagePlan, WheelsStartingOnIrregularityAndBrakesThatNeverActAreNamedAtStartUp) {
  // Builds an edit that places the train by lead-in on a track whose only scaled irregularity is
  // entry 2, with wheel contact on.
  const auto irregular = [](float lead_in, float taper, float scale = 1.0f) {
    return [=](RunContext& c) {
      c.trains.train_lead_in(1, 1) = lead_in;
      c.irregularity.irregularity_ramp_length = taper;
      c.irregularity.irregularity_scale.fill(0.0f);
      c.irregularity.irregularity_scale(2) = scale;
      c.solution.contact_option = 0;  // the wheels carry the vehicles
      // Contact type 2 on vehicle type 1 goes with contact option 0, the case where wheels ride
      // the irregularity.
      c.vehicles.contact_type(1) = 2;
    };
  };
  // Builds an edit that sets train 1's brake command and brake time for stage 1.
  const auto brake = [](float command, float time) {
    return [=](RunContext& c) {
      c.trains.brake_setting(1, 1) = command;
      c.trains.brake_time(1, 1) = time;
    };
  };
  const std::string meets = ": the vehicles, at rest on smooth rails, meet that irregularity at once at the stage speed.\n";
  // Two fifths of a 5 m taper is 2 m. At lead-in -10 m the wheels stand 4 and 1 m past the start,
  // so only the 4 m wheel is beyond it.
  const std::string taper5 = " Warning: train 1 starts speed stage 1 (lead-in -10 m) with 1 wheel more than 2.00 m into "
                             "the 5 m taper of the irregularity (\"Irregularity.dat\"), its first wheel 4.00 m past "
                             "the start of track 1" + meets;
  // The shared start of every late-brake line, naming the file and the train and stage whose brake
  // it reads.
  const std::string late = " Warning: VehicleOrganization.dat (train 1, speed stage 1): brake time ";
  // Brake times are compared with the stage's 2.18 s end: 3 s and 2.18 s warn, and 2 s does not.
  // The millisecond hint appears only when the value read as ms falls within the stage (1500 ms
  // gives 1.5 s; 3000 ms would give 3 s).
  const StartUpCase cases[] = {
      {"a wheel 4 m into a taper of 5 m", false, irregular(-10.0f, 5.0f), taper5},
      {"the same on a reversed track", true, irregular(-10.0f, 5.0f), taper5},
      {"4 m into a taper of 20 m: a fifth of it", false, irregular(-10.0f, 20.0f), ""},
      {"lead-in 0: the wheels before the track", false, irregular(0.0f, 0.0f), ""},
      {"no taper: a wheel 1 m past the start", false, irregular(-7.0f, 0.0f),
       " Warning: train 1 starts speed stage 1 (lead-in -7 m) with 1 wheel past its start, where the irregularity "
       "has no taper (\"Irregularity.dat\"), its first wheel 1.00 m past the start of track 1" + meets},
      {"a track without irregularity", false, irregular(-10.0f, 5.0f, 0.0f), ""},
      {"moving loads, which feel no irregularity", false,
       [&](RunContext& c) {
         // Applies the full irregular setup first, then overrides the contact option so only that
         // differs.
         irregular(-10.0f, 5.0f)(c);
         // Contact option -1 is the moving-load case; the expected empty line shows no
         // irregularity warning for it.
         c.solution.contact_option = -1;
       },
       ""},
      {"a shoe brake from 3 s in a stage of 2.18 s: no slip that the numbers tell", false, brake(100.0f, 3.0f),
       late + "3 s of brake command 100, at or beyond the end of the stage at 2.18 s, from whose start it counts: the "
              "brake never acts in the stage; the run goes on with it.\n"},
      {"a notch brake from 1500 s: milliseconds, within the stage", false, brake(200.0f, 1500.0f),
       late + "1500 s of brake command 200, at or beyond the end of the stage at 2.18 s, from whose start it counts: "
              "the brake never acts in the stage; probably milliseconds, 1.5 s; the run goes on with it.\n"},
      {"a shoe brake from 2 s", false, brake(100.0f, 2.0f), ""},
      {"a shoe brake from 2.18 s, the stage's last step", false, brake(100.0f, 2.18f),
       late + "2.18 s of brake command 100, at or beyond the end of the stage at 2.18 s, from whose start it counts: "
              "the brake never acts in the stage; the run goes on with it.\n"},
      {"a deceleration, which acts from the stage's start", false, brake(-1.0f, 3.0f), ""},
  };
  // Two fifths of a 20 m taper is 8 m, so the wheel at 4 m is within it; a scale of 0 or lead-in 0
  // gives no line at all.
  expect_start_up_lines(cases);
}

// Tabulated external forces against the fixture's stage of 2.18 s: a table
// that begins at or after its end never acts, one that runs on for more than
// ten times the part of it that the stage takes acts with a sliver of its
// course. The line names the first such force and counts the rest.
TEST(StagePlan, AForceTableThatTheStagesTakeLittleOrNothingOfIsNamedAtStartUp) {
  using Points = std::vector<std::pair<float, float>>;
  // Builds an edit that installs one tabulated force per point list, each on dof 2 of kind 1, with
  // room for up to 3 points.
  const auto tables = [](std::vector<Points> forces) {
    return [=](RunContext& c) {
      ExternalForceTable& e = c.external_forces;
      const auto n = static_cast<std::int32_t>(forces.size());
      e.external_force_count = n;
      e.force_dof.resize(n);
      e.force_kind.resize(n);
      e.force_point_count.resize(n);
      // The tables are indexed (point, force), so 3 rows are enough for the 3-point lists used
      // here.
      e.force_table_time.resize(3, n);
      e.force_table_value.resize(3, n);
      for (std::int32_t i = 1; i <= n; ++i) {
        const Points& p = forces[static_cast<std::size_t>(i - 1)];
        e.force_dof(i) = 2;
        e.force_kind(i) = 1;
        e.force_point_count(i) = static_cast<std::int32_t>(p.size());
        for (std::size_t j = 0; j < p.size(); ++j) {
          e.force_table_time(static_cast<std::int32_t>(j + 1), i) = p[j].first;
          e.force_table_value(static_cast<std::int32_t>(j + 1), i) = p[j].second;
        }
      }
    };
  };
  // At 2.18 s this ramp has reached 2.18 / 1000 × 1e5 = 218 N, the value the line reports.
  const Points in_ms{{0.0f, 0.0f}, {1000.0f, 1.0e5f}, {2000.0f, 0.0f}};
  const Points in_s{{0.0f, 0.0f}, {1.0f, 1.0e5f}, {2.0f, 0.0f}};
  const std::string warning = " Warning: ExternalForces.dat (force ";
  // One fixed clause shared by the sliver and never-acts lines, which both compare against the
  // longest stage.
  const std::string end = "the end of the longest speed stage at 2.18 s (each stage counts from 0 at its start)";
  const std::string sliver = " times as long as the part of it that the speed stages take, up to " + end;
  const std::string goes_on = "; the run goes on with it.\n";
  // A ramp over 20 s is about 9.2 times the stage's 2.18 s, under the factor of 10, so it stays
  // silent. Over 60 s with a peak at 30 s, the force at 2.18 s is 2.18 / 30 × 1e5 ≈ 7267 N. The
  // first in_s table is fine, so the line names force 2 and counts force 3 as one more alike.
  const StartUpCase cases[] = {
      {"points at 0, 1 and 2 s", false, tables({in_s}), ""},
      {"a ramp over 20 s, of which the stage takes more than a tenth", false, tables({{{0.0f, 0.0f}, {20.0f, 1.0e5f}}}),
       ""},
      {"points at 0, 1000 and 2000 s: milliseconds", false, tables({in_s, in_ms, in_ms}),
       warning + "2, table): points from 0 to 2000 s, more than 10" + sliver +
           " (and 1 more force alike): the force reaches 218 N by then, of its largest 100000 N; probably "
           "milliseconds, 0 to 2 s" +
           goes_on},
      {"a slow ramp over 60 s", false, tables({{{0.0f, 0.0f}, {30.0f, 1.0e5f}, {60.0f, 0.0f}}}),
       warning + "1, table): points from 0 to 60 s, more than 10" + sliver +
           ": the force reaches 7267 N by then, of its largest 100000 N" + goes_on},
      {"a table from 5 to 7 s", false, tables({{{5.0f, 0.0f}, {6.0f, 1.0e5f}, {7.0f, 0.0f}}}),
       warning + "1, table): points from 5 to 7 s, beginning at or beyond " + end + ": the force never acts" +
           goes_on},
      {"a pulse from 1000 to 2000 ms", false, tables({{{1000.0f, 0.0f}, {1500.0f, 1.0e5f}, {2000.0f, 0.0f}}}),
       warning + "1, table): points from 1000 to 2000 s, beginning at or beyond " + end +
           ": the force never acts; probably milliseconds, 1 to 2 s" + goes_on},
  };
  // A table starting at 5 s, or at 1000 s, begins after 2.18 s and so never acts; the 1000 to 2000
  // case also gets the millisecond hint of 1 to 2 s.
  expect_start_up_lines(cases);
}

// The fixture's stage of 2.18 s with turbulence of a field whose samples lie
// 0.05 s apart (a cut-off of 10 Hz): a field of 32 samples ends its
// turbulence at 1.55 s, one of 64 at 3.15 s.
TEST(StagePlan, AStageThatRunsPastTheTurbulentWindFieldIsNamedAtStartUp) {
  // Builds an edit that switches the wind on with the given sample count and turbulence option,
  // its samples 0.05 s apart.
  const auto field = [](std::int32_t samples, std::int32_t turbulence) {
    return [=](RunContext& c) {
      c.wind.wind_on = 1;
      c.wind.turbulence_option = turbulence;
      c.wind.cutoff_frequency = 10.0f;
      c.wind.wind_point_count = 4;
      c.wind.wind_field_length = 100.0f;
      c.wind_field.wind_time_step = 0.05f;
      c.wind_field.wind_sample_count = samples;
    };
  };
  // 32 samples × 0.05 s = 1.6 s, with the last sample at 1.55 s, before the stage's 2.18 s end.
  // With 64 samples the last is at 3.15 s, past it, and with turbulence off there is no field to
  // run out.
  const StartUpLines cases[] = {
      {"a field of 32 samples", false, field(32, 1),
       " Warning: Wind_Coefficients.dat (row 4, field parameters): duration of the turbulent wind field 1.6 s (32 "
       "steps of 0.05 s), shorter than speed stage 1, 2.18 s long: from the field's last sample, at 1.55 s, the "
       "turbulence stops in one step and stays off for the rest of the stage: probably a field too short for the "
       "stage; a duration of 2.3 s or more in row 4 gives a field that covers it; the run goes on with it.\n"},
      {"a field of 64 samples", false, field(64, 1), ""},
      {"a field of 32 samples without turbulence", false, field(32, 0), ""},
  };
  for (const StartUpLines& k : cases) {
    // The default model is the forward 0 to 100 m track; none of these cases reverses it.
    test::IntegrationModel m;
    RunContext& c = *m.t;
    put_bridge_on_track(c);
    k.edit(c);
    plan_speed_stages(c);
    EXPECT_EQ(m.t.console(), k.console) << k.what;
  }
}

// Two trains of the fixture's vehicle (12 m) on its track; the edit sets
// their lead-ins and tracks.
TEST(StagePlan, TrainsThatOverlapOnATrackAtAStageStartAreNamedPairByPair) {
  // Shared end of every overlap line; the planner warns but still plans the stage.
  const std::string tail = " m), which no two trains can; probably one train record given twice, or a lead-in short "
                           "of the length of the train ahead. The bridge carries both where they overlap.\n";
  const std::string warning = " Warning: VehicleOrganization.dat, trains ";
  // Both trains are made with lead-in 0, so they overlap by the full 12 m vehicle length.
  const std::string twelve = warning + "1 and 2: at the start of speed stage 1 they overlap by 12.00 m on track 1 " +
                             "(lead-in 0 m and 0" + tail;
  // Lead-in 12 m makes the trains touch with no overlap, and 5 mm passes as within the tolerance.
  // 5 cm is reported, so the tolerance lies between them.
  const StartUpCase cases[] = {
      {"one train record given twice", false, [](RunContext&) {}, twelve},
      {"given twice, reversed track", true, [](RunContext&) {}, twelve},
      {"coupled end to end", false, [](RunContext& c) { c.trains.train_lead_in(2, 1) = 12.0f; }, ""},
      {"5 mm overlap, within the tolerance", false, [](RunContext& c) { c.trains.train_lead_in(2, 1) = 11.995f; },
       ""},
      {"5 cm overlap", false, [](RunContext& c) { c.trains.train_lead_in(2, 1) = 11.95f; },
       warning + "1 and 2: at the start of speed stage 1 they overlap by 0.05 m on track 1 (lead-in 0 m and 11.95" +
           tail},
      {"side by side on two tracks", false,
       [](RunContext& c) {
         // Track 2 gets a copy of track 1's control points, so train 2 runs the same geometry on
         // another track and shares no track with train 1.
         TrackModel& tm = c.track;
         tm.track_count = 2;
         tm.control_point_count.resize(2);
         tm.control_point_count.fill(2);
         Array3<float> points;
         points.resize(2, 2, 7);
         for (std::int32_t r = 1; r <= 2; ++r)
           for (std::int32_t k = 1; k <= 2; ++k)
             for (std::int32_t v = 1; v <= 7; ++v) points(r, k, v) = tm.control_points(1, k, v);
         // The copied array replaces the track's points in one step, after the count is set to two
         // tracks.
         tm.control_points.assign_from(points);
         c.trains.train_track(2) = 2;
       },
       ""},
  };
  // Each case starts from two trains of vehicle type 1 at 50 m/s, made before the edit runs.
  for (const auto& k : cases) {
    test::IntegrationModel m(k.reversed ? 100.0f : 0.0f, k.reversed ? 0.0f : 100.0f);
    RunContext& c = *m.t;
    test::make_fleet_trains(c, {1}, 50.0, 2);
    // The start-position table is resized to fit the trains the fleet helper made, before
    // planning.
    c.layout.wheelset_start_position.resize(2, 1, 2);
    k.edit(c);
    plan_speed_stages(c);
    EXPECT_EQ(m.t.console(), k.console) << k.what;
  }
  // Three trains in two stages, end to end in stage 1 and all at one place
  // in stage 2: one line per pair of stage 2.
  test::IntegrationModel m;
  RunContext& c = *m.t;
  // Three trains over two stages; only stage 1's lead-ins are set below, so in stage 2 all three
  // stay at lead-in 0.
  test::make_fleet_trains(c, {1}, 50.0, 3, 2);
  c.layout.wheelset_start_position.resize(3, 1, 2);
  c.trains.train_lead_in(2, 1) = 12.0f;
  c.trains.train_lead_in(3, 1) = 24.0f;
  // Stage 1 is end to end and gives no line. Stage 2 stacks all three, giving one line for each of
  // the three pairs, in the order 1-2, 1-3, 2-3.
  plan_speed_stages(c);
  std::string pairs;
  for (const char* pair : {"1 and 2", "1 and 3", "2 and 3"})
    pairs += warning + pair + ": at the start of speed stage 2 they overlap by 12.00 m on track 1 (lead-in 0 m and 0" +
             tail;
  EXPECT_EQ(m.t.console(), pairs);
}

}  // namespace
}  // namespace tb
