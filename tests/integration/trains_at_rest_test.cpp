#include "integration/trains_at_rest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/stage_loop.h"
#include "integration/time_integration.h"
#include "integration_fixture.h"
#include "platform/texts.h"

namespace tb {
namespace {

// The watch over one stage of steps 0.1 s apart at the given speeds, with
// the two wheel entries of the fixture's train at the given track
// coordinates at its end: the console of its stage-end report.
std::string watched_stage_end(test::IntegrationModel& m, const std::vector<double>& speeds,
                              const std::vector<double>& wheels) {
  RunContext& x = *m.t;
  TrainRestWatch watch(x);
  for (std::size_t k = 0; k < speeds.size(); ++k) {
    x.step.current_time = 0.1 * static_cast<double>(k + 1);
    x.trains.train_speed(1, 1) = speeds[k];
    watch.note_step(x, 1, static_cast<float>(k + 1));
  }
  x.layout.wheelset_position(1, 1, 1) = wheels[0];
  x.layout.wheelset_position(1, 1, 2) = wheels[1];
  watch.report_stage_end(x, 1);
  return m.t.console();
}

// The watch follows the speeds of a stage's steps (0.1 s apart) and, at the
// stage's end, names a train that a brake stopped, or slowed below a tenth of
// its stage speed, before its last wheel left its track.
TEST(TrainRestWatch, NamesATrainThatABrakeStoppedOnItsTrackWithWhereAndWhen) {
  const std::string track = " along track 1 (which runs from 0.000 to 100.000 m): the stage ends at 0.400000 s "
                            "without the train leaving its track (brake command -10).\n";
  const struct {
    const char* what;
    bool reversed;                // a track laid from 100 down to 0
    std::vector<double> speeds;   // m/s, at steps 1 to 4
    std::vector<double> wheels;   // track coordinates of the two wheel entries at the end
    std::string console;
  } cases[] = {
      {"at rest on the bridge", false, {20, 10, 0.005, 0.0}, {40, 37},
       " Warning: speed stage 1: train 1 came to rest at 0.300000 s with its first wheel at 40.000 m and its last "
       "at 37.000 m" + track},
      {"below a tenth of its speed", false, {20, 10, 1.5, 1.9}, {40, 37},
       " Warning: speed stage 1: train 1 fell below a tenth of its stage speed of 20.000 m/s at 0.300000 s, and runs "
       "at 1.900 m/s with its first wheel at 40.000 m and its last at 37.000 m" + track},
      {"at rest before the track", false, {20, 0, 0, 0}, {-1, -4},
       " Warning: speed stage 1: train 1 came to rest at 0.200000 s with its first wheel at -1.000 m and its last "
       "at -4.000 m" + track},
      {"at rest on a reversed track", true, {-20, -10, 0, 0}, {60, 63},
       " Warning: speed stage 1: train 1 came to rest at 0.300000 s with its first wheel at 60.000 m and its last "
       "at 63.000 m along track 1 (which runs from 100.000 to 0.000 m): the stage ends at 0.400000 s without the "
       "train leaving its track (brake command -10).\n"},
      {"at rest after leaving the track", false, {20, 10, 0, 0}, {104, 100.5}, ""},
      {"slowed, not below a tenth", false, {20, 10, 2.1, 2.1}, {40, 37}, ""},
      {"set moving again", false, {20, 0, 0, 5}, {40, 37}, ""},
      {"a train the stage sets at rest", false, {0, 0, 0, 0}, {-1, -4}, ""},
  };
  for (const auto& c : cases) {
    test::IntegrationModel m(c.reversed ? 100.0f : 0.0f, c.reversed ? 0.0f : 100.0f);
    RunContext& x = *m.t;
    x.trains.brake_setting(1, 1) = -10.0f;
    EXPECT_EQ(watched_stage_end(m, c.speeds, c.wheels), c.console) << c.what;
  }
}

// The fixture's track with a bridge from 40 to 60 m, its train under the
// shoe brake.
void put_bridge_and_shoe_brake(RunContext& x) {
  x.track.interface_node_track.resize(2);
  x.track.interface_node_track.fill(1);
  x.bridge.node_coordinates(1, 1) = 40.0f;
  x.bridge.node_coordinates(2, 1) = 60.0f;
  x.trains.brake_setting(1, 1) = 100.0f;
}

// A train that a brake slowed by less than to a tenth of its stage speed is
// named when its last wheel has not left the bridge (interface nodes at 40
// and 60 m) at the stage's end; one line per train, and none for a train
// that runs at its stage speed, where the plan put it.
TEST(TrainRestWatch, NamesATrainThatABrakeSlowedBeforeItsLastWheelLeftTheBridge) {
  const std::string ends = ": the stage ends at 0.400000 s before the train's last wheel has left the bridge (brake "
                           "command 100).\n";
  const struct {
    const char* what;
    bool reversed;
    std::vector<double> speeds;
    std::vector<double> wheels;
    std::string console;
  } cases[] = {
      {"slowed to 55 %, its last wheel on the bridge", false, {20, 15, 12, 11}, {53, 50},
       " Warning: speed stage 1: train 1 runs at 11.000 m/s, 55 % of its stage speed of 20.000 m/s, with its first "
       "wheel at 53.000 m and its last at 50.000 m along track 1 (whose bridge runs from 40.000 to 60.000 m)" + ends},
      {"slowed, short of the bridge", false, {20, 15, 12, 11}, {30, 27},
       " Warning: speed stage 1: train 1 runs at 11.000 m/s, 55 % of its stage speed of 20.000 m/s, with its first "
       "wheel at 30.000 m and its last at 27.000 m along track 1 (whose bridge runs from 40.000 to 60.000 m)" + ends},
      {"slowed on a reversed track", true, {-20, -15, -12, -11}, {42, 45},
       " Warning: speed stage 1: train 1 runs at 11.000 m/s, 55 % of its stage speed of 20.000 m/s, with its first "
       "wheel at 42.000 m and its last at 45.000 m along track 1 (whose bridge runs from 40.000 to 60.000 m)" + ends},
      {"slowed, its last wheel past the bridge", false, {20, 15, 12, 11}, {64, 61}, ""},
      {"slowed, past the bridge on a reversed track", true, {-20, -15, -12, -11}, {36, 39}, ""},
      {"at its stage speed on the bridge", false, {20, 20, 20, 20}, {53, 50}, ""},
      {"below a tenth on the bridge: the line of a train all but stopped", false, {20, 10, 1.5, 1.9}, {53, 50},
       " Warning: speed stage 1: train 1 fell below a tenth of its stage speed of 20.000 m/s at 0.300000 s, and runs "
       "at 1.900 m/s with its first wheel at 53.000 m and its last at 50.000 m along track 1 (which runs from 0.000 "
       "to 100.000 m): the stage ends at 0.400000 s without the train leaving its track (brake command 100).\n"},
  };
  for (const auto& c : cases) {
    test::IntegrationModel m(c.reversed ? 100.0f : 0.0f, c.reversed ? 0.0f : 100.0f);
    RunContext& x = *m.t;
    put_bridge_and_shoe_brake(x);
    EXPECT_EQ(watched_stage_end(m, c.speeds, c.wheels), c.console) << c.what;
  }
}

// A train slowed by less than to a tenth of its stage speed that at its
// stage speed would not have left the bridge either stands where its run-out
// puts it: no line blames the brake. At its stage speed the last wheel ends
// the stage at the run-out beyond the track's end (100 m), or farther where
// the stage outlasts the train's passage (from its start, 20 m/s for the
// 0.3 s from the first step to the last). A train that a brake stopped is
// named whatever its run-out. Bridge from 40 to 60 m.
TEST(TrainRestWatch, ATrainThatItsRunOutKeepsOnTheBridgeIsNotNamed) {
  const std::vector<double> slowed{20, 15, 12, 11};
  const std::string ends = ": the stage ends at 0.400000 s before the train's last wheel has left the bridge (brake "
                           "command 100).\n";
  const struct {
    const char* what;
    bool reversed;
    float run_out;
    std::vector<double> start, speeds, wheels;  // the wheels' track coordinates at the stage's start and end
    std::string console;
  } cases[] = {
      {"slowed on the bridge, where a run-out of -50 m puts it", false, -50, {0, -3}, slowed, {53, 50}, ""},
      {"the same on a reversed track", true, -50, {100, 103}, slowed, {47, 50}, ""},
      {"slowed on the bridge, a run-out of -40 m that ends it at the bridge's end", false, -40, {0, -3}, slowed,
       {53, 50},
       " Warning: speed stage 1: train 1 runs at 11.000 m/s, 55 % of its stage speed of 20.000 m/s, with its first "
       "wheel at 53.000 m and its last at 50.000 m along track 1 (whose bridge runs from 40.000 to 60.000 m)" + ends},
      {"a run-out of -50 m in a stage that outlasts the passage", false, -50, {58, 55}, slowed, {61.8, 58.8},
       " Warning: speed stage 1: train 1 runs at 11.000 m/s, 55 % of its stage speed of 20.000 m/s, with its first "
       "wheel at 61.800 m and its last at 58.800 m along track 1 (whose bridge runs from 40.000 to 60.000 m)" + ends},
      {"stopped before the bridge with a run-out of -50 m", false, -50, {0, -3}, {20, 10, 0.005, 0}, {23, 20},
       " Warning: speed stage 1: train 1 came to rest at 0.300000 s with its first wheel at 23.000 m and its last at "
       "20.000 m along track 1 (which runs from 0.000 to 100.000 m): the stage ends at 0.400000 s without the train "
       "leaving its track (brake command 100).\n"},
  };
  for (const auto& c : cases) {
    test::IntegrationModel m(c.reversed ? 100.0f : 0.0f, c.reversed ? 0.0f : 100.0f);
    RunContext& x = *m.t;
    put_bridge_and_shoe_brake(x);
    x.trains.train_run_out(1, 1) = c.run_out;
    x.layout.wheelset_start_position(1, 1, 1) = c.start[0];
    x.layout.wheelset_start_position(1, 1, 2) = c.start[1];
    std::vector<double> speeds = c.speeds;
    if (c.reversed)
      for (double& v : speeds) v = -v;
    EXPECT_EQ(watched_stage_end(m, speeds, c.wheels), c.console) << c.what;
  }
}

// A scheme whose steps brake the train at 10 m/s^2 through its lead
// vehicle's longitudinal mode in stage 1, as a prescribed deceleration does,
// until it stands; stage 2 runs unbraked.
struct BrakingScheme final : StageScheme {
  RunContext& c;
  std::int32_t stage_ = 0;
  explicit BrakingScheme(RunContext& ctx) : c(ctx) {}
  void begin_stage(std::int32_t stage) override { stage_ = stage; }
  void step(std::int32_t stage, float) override {
    const bool braking = stage == 1 && c.trains.train_speed(1, stage) > 0.05;
    c.solver.vehicle_modal_state(1, 1, 1, 3) = braking ? -10.0 : 0.0;
  }
  void end_stage() override {}
};

// In the stage loop: one line at the end of the stage whose train a brake
// stopped on the track, after its last progress line; none for the stage
// that it crosses. From 20 m/s at 10 m/s^2 the speed reaches 0 at step 201,
// 19.9 m on: the wheels 6 and 9 m behind the front at 0 stand at 13.9 and
// 10.9 m.
TEST(TrainRestWatch, TheStageLoopNamesTheTrainOnceAtTheEndOfTheStageThatStoppedIt) {
  test::IntegrationModel m(0.0f, 100.0f);
  RunContext& c = *m.t;
  c.solution.time_step = 0.01f;
  c.trains.train_speed(1, 1) = 20.0;
  m.two_stages();
  c.vehicles.vehicle_mode_shapes(1, 1, 1, 1) = 1.0f;  // the mode moves the front coupling node along x
  c.trains.brake_setting(1, 1) = -10.0f;
  allocate_solver_state(c, false);
  BrakingScheme scheme(c);
  run_stage_loop(c, scheme);
  const std::string out = m.t.console();
  const std::string second = std::string(text::speed_stage) + " 2";
  const std::size_t warning = out.find(" Warning: speed stage 1: train 1 came to rest at ");
  ASSERT_NE(warning, std::string::npos) << out.substr(out.size() - 600);
  EXPECT_EQ(out.find(" Warning: speed stage", warning + 1), std::string::npos);
  EXPECT_GT(warning, out.rfind("Run Time=", out.find(second)));
  EXPECT_LT(warning, out.find(second));
  EXPECT_EQ(out.substr(warning, out.find('\n', warning) - warning),
            " Warning: speed stage 1: train 1 came to rest at 2.010000 s with its first wheel at 13.900 m and its "
            "last at 10.900 m along track 1 (which runs from 0.000 to 100.000 m): the stage ends at 5.400000 s "
            "without the train leaving its track (brake command -10).");
}

}  // namespace
}  // namespace tb
