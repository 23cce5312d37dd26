#include "integration/stage_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "../results/series_reader.h"
#include "integration/time_integration.h"
#include "integration_fixture.h"
#include "platform/format.h"
#include "platform/signals.h"
#include "platform/texts.h"
#include "results/result_series.h"

namespace tb {
namespace {

// A scheme that records what the loop hands it and when: what the console
// shows of the stage when the stage begins and at its first step, whether the
// train has been advanced then, and the state at the stage's end. Its step
// puts the step value into the first bridge modal displacement, which the
// output instants write to the modal-coordinate file, and into an element
// force, which the stage must start from as the run began.
struct RecordingScheme final : StageScheme {
  test::IntegrationModel& m;
  std::vector<std::string> calls;
  std::int32_t steps = 0;
  explicit RecordingScheme(test::IntegrationModel& model) : m(model) {}

  // The banners so far, and the progress lines after the last of them.
  std::string seen() {
    const std::string out = m.t.console();
    std::size_t banners = 0, lines = 0;
    for (std::size_t p = out.find(text::speed_stage); p != std::string::npos; p = out.find(text::speed_stage, p + 1))
      ++banners;
    for (std::size_t p = out.find("Speed Stage=", out.rfind(text::speed_stage)); p != std::string::npos;
         p = out.find("Speed Stage=", p + 1))
      ++lines;
    return std::to_string(banners) + " banners, " + std::to_string(lines) + " progress lines";
  }
  void begin_stage(std::int32_t stage) override {
    RunContext& c = *m.t;
    calls.push_back("begin " + std::to_string(stage) + " after " + seen() + ", element force " +
                    std::to_string(static_cast<int>(c.spring_state.bridge_spring_force(1, 1))));
    c.layout.wheelset_position(1, 1, 1) = -1.0;  // the first step places the train
  }
  void step(std::int32_t stage, float step) override {
    RunContext& c = *m.t;
    if (steps++ == 0)
      calls.push_back("step " + std::to_string(stage) + ":" + std::to_string(static_cast<int>(step)) + " after " +
                      seen() + (c.layout.wheelset_position(1, 1, 1) == -1.0 ? ", train not placed" : ""));
    c.solver.bridge_modal_state(1, 1) = step;
    c.spring_state.bridge_spring_force(1, 1) = step;
  }
  void end_stage() override {
    calls.push_back("end after " + std::to_string(steps) + " steps, state " +
                    std::to_string(static_cast<int>(m.t->solver.bridge_modal_state(1, 1))));
    steps = 0;
  }
};

TEST(StageLoop, RunsEachStageThroughItsSchemeAndWritesEveryNthStep) {
  // 160 steps a stage at 64 m/s with dt = 1/1024 s, the output every N
  // steps; a train that stands makes a stage without steps.
  const struct {
    const char* what;
    std::int32_t output_step_interval;
    float second_speed;
    std::vector<std::string> calls;
    std::vector<std::size_t> records;  // per stage block of the modal-coordinate file
  } cases[] = {
      {"every 10th step of 160, and a stage without steps",
       10,
       0.0f,
       {"begin 1 after 1 banners, 0 progress lines, element force 5", "step 1:1 after 1 banners, 1 progress lines",
        "end after 160 steps, state 160", "begin 2 after 2 banners, 0 progress lines, element force 5",
        "end after 0 steps, state 0"},
       {16, 0}},
      {"the step count cut to whole intervals of 7",
       7,
       64.0f,
       {"begin 1 after 1 banners, 0 progress lines, element force 5", "step 1:1 after 1 banners, 1 progress lines",
        "end after 154 steps, state 154", "begin 2 after 2 banners, 0 progress lines, element force 5",
        "step 2:1 after 2 banners, 1 progress lines", "end after 154 steps, state 154"},
       {22, 22}},
  };
  for (const auto& k : cases) {
    test::IntegrationModel m{0.0f, 1.0f};
    RunContext& c = *m.t;
    c.solution.time_step = 0.0009765625f;
    c.solution.output_step_interval = k.output_step_interval;
    c.trains.train_speed(1, 1) = 64.0f;
    m.two_stages();
    c.trains.train_speed(1, 2) = k.second_speed;
    allocate_solver_state(c, false);
    c.spring_state.bridge_spring_force.resize(1, 6);
    c.spring_state.bridge_spring_force(1, 1) = 5.0f;
    RecordingScheme scheme(m);
    run_stage_loop(c, scheme);
    EXPECT_EQ(scheme.calls, k.calls) << k.what;
    // The reset after each stage: at rest again.
    EXPECT_EQ(c.solver.bridge_modal_state(1, 1), 0.0) << k.what;
    c.units.close_all();
    const test::SeriesFile f = test::decode_series(m.t.dir / "Res_Modal_Coordinate_Results_Bridge.bin");
    ASSERT_EQ(f.blocks.size(), 2u) << k.what;
    for (std::size_t b = 0; b < 2; ++b) {
      ASSERT_EQ(f.blocks[b].records.size(), k.records[b]) << k.what;
      // Each output instant holds the state of its own step.
      for (std::size_t r = 0; r < k.records[b]; ++r)
        EXPECT_EQ(f.blocks[b].records[r][0], static_cast<float>((r + 1) * k.output_step_interval)) << k.what;
    }
  }
}

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// A scheme whose steps mark a wheel pair outside the contact geometry table
// as the wheel-rail interaction marks it, at the steps given per stage.
struct OffTableScheme final : StageScheme {
  RunContext& c;
  std::vector<std::vector<int>> marked;  // per stage
  std::int32_t stage_ = 0;
  explicit OffTableScheme(RunContext& ctx, std::vector<std::vector<int>> steps) : c(ctx), marked(std::move(steps)) {}
  void begin_stage(std::int32_t stage) override { stage_ = stage; }
  void step(std::int32_t, float step) override {
    const std::vector<int>& at = marked[static_cast<std::size_t>(stage_ - 1)];
    if (std::find(at.begin(), at.end(), static_cast<int>(step)) == at.end()) return;
    StepControl& sc = c.step;
    sc.pair_off_table_in_step = true;
    sc.off_table_train = 1;
    sc.off_table_vehicle = 2;
    sc.off_table_pair = 3;
    sc.off_table_offset = -0.0125f * step;
    sc.largest_off_table_offset = sc.off_table_offset;
  }
  void end_stage() override {}
};

TEST(StageLoop, AWheelPairOutsideTheContactTableWarnsAtTheStagesFirstSuchStepAndIsCountedAtItsEnd) {
  // Two stages of 160 steps; the scheme is one of any kind: the loop itself
  // warns and counts.
  test::IntegrationModel m{0.0f, 1.0f};
  RunContext& c = *m.t;
  c.solution.time_step = 0.0009765625f;
  c.trains.train_speed(1, 1) = 64.0f;
  m.two_stages();
  c.trains.train_speed(1, 2) = 64.0f;
  allocate_solver_state(c, false);
  c.contact_geometry.geometry_offsets.resize(241);
  c.contact_geometry.geometry_offsets(1) = -0.012f;
  OffTableScheme scheme(c, {{3, 4, 5}, {2}});
  run_stage_loop(c, scheme);
  const std::string out = m.t.console();
  const std::string table = " of the contact geometry table of \"Geometry.dat\"";
  const struct {
    int stage, first_step, steps;
    const char *time, *offset, *largest, *count;
  } stages[] = {{1, 3, 3, "0.002930", "-0.037500", "-0.062500", "3 time steps"},
                {2, 2, 1, "0.001953", "-0.025000", "-0.025000", "1 time step"}};
  const std::size_t second = out.find(std::string(text::speed_stage) + " 2");
  ASSERT_NE(second, std::string::npos);
  for (const auto& k : stages) {
    const std::string part = k.stage == 1 ? out.substr(0, second) : out.substr(second);
    const std::string warning = " Warning: speed stage " + std::to_string(k.stage) + ", time " + k.time +
                                " s: wheel pair 3 of vehicle 2 of train 1 stands at the lateral offset " + k.offset +
                                " m (rail minus wheel), outside the -0.012 to 0.012 m" + table +
                                ": the contact model no longer describes the wheels on the rails; the run goes on.\n";
    EXPECT_EQ(count(part, warning), 1u) << k.stage;
    EXPECT_EQ(count(part, "stands at the lateral offset"), 1u) << k.stage;
    // Right after the progress line of its step.
    const std::string progress = "Run Time=" + format_fixed(k.first_step * c.solution.time_step, 10, 6) + "/";
    const std::size_t line = part.find(progress);
    ASSERT_NE(line, std::string::npos) << k.stage;
    EXPECT_EQ(part.substr(part.find('\n', line) + 1, warning.size()), warning) << k.stage;
    const std::string tally = " Warning: speed stage " + std::to_string(k.stage) + " had " + k.count +
                              " with a wheel pair outside the -0.012 to 0.012 m" + table + " (largest offset " +
                              k.largest +
                              " m); only the creep forces of contact option 1 (contact codes 0 and 1) hold the "
                              "wheels laterally on the rails.\n";
    EXPECT_EQ(count(part, tally), 1u) << k.stage;
    EXPECT_GT(part.find(tally), part.rfind("Run Time=")) << k.stage;
  }
}

// A scheme whose step `step` of stage `stage` brings a stop: a stop signal,
// or a console that can no longer be written.
struct StoppingScheme final : StageScheme {
  RunContext& c;
  std::ostream& console_stream;
  std::int32_t stop_stage, stop_step;
  int signal;  // 0: the console fails
  StoppingScheme(RunContext& ctx, std::ostream& out, std::int32_t stage, std::int32_t step, int sig)
      : c(ctx), console_stream(out), stop_stage(stage), stop_step(step), signal(sig) {}
  void begin_stage(std::int32_t) override {}
  void step(std::int32_t stage, float step) override {
    c.solver.bridge_modal_state(1, 1) = step;
    if (stage != stop_stage || static_cast<std::int32_t>(step) != stop_step) return;
    if (signal != 0)
      std::raise(signal);
    else
      console_stream.setstate(std::ios::badbit);
  }
  void end_stage() override {}
};

// A stop ends the run at the end of the step it comes in: each file holds a
// block for every stage begun, the last with the records written up to
// there, and none when its stage stopped before its first output instant.
TEST(StageLoop, AStopEndsTheRunAtTheEndOfItsStepWithABlockForEveryStageBegun) {
  const struct {
    const char* what;
    std::int32_t stage, step;
    int signal;
    int status;
    std::vector<std::size_t> records;  // per block of the modal-coordinate file
  } cases[] = {
      {"SIGTERM after two output instants", 1, 25, SIGTERM, 143, {2}},
      {"a lost console before the first output instant", 1, 3, 0, 129, {0}},
      {"SIGHUP before the second stage's first output instant", 2, 5, SIGHUP, 129, {16, 0}},
  };
  for (const auto& k : cases) {
    test::IntegrationModel m{0.0f, 1.0f};
    RunContext& c = *m.t;
    c.solution.time_step = 0.0009765625f;
    c.trains.train_speed(1, 1) = 64.0f;
    m.two_stages();
    allocate_solver_state(c, false);
    StoppingScheme scheme(c, m.t.out, k.stage, k.step, k.signal);
    {
      StopSignalWatch watch;
      EXPECT_EQ(test::expect_stop([&] { run_stage_loop(c, scheme); }), k.status) << k.what;
    }
    settle_series_counts(c.units, c.result_files);
    c.units.close_all();
    const test::SeriesFile f = test::decode_series(m.t.dir / "Res_Modal_Coordinate_Results_Bridge.bin");
    EXPECT_FALSE(f.truncated) << k.what;
    EXPECT_EQ(f.stage_count, static_cast<float>(k.records.size())) << k.what;
    ASSERT_EQ(f.blocks.size(), k.records.size()) << k.what;
    for (std::size_t b = 0; b < k.records.size(); ++b) {
      EXPECT_EQ(f.blocks[b].record_count, static_cast<float>(k.records[b])) << k.what;
      EXPECT_EQ(f.blocks[b].records.size(), k.records[b]) << k.what;
    }
  }
}

}  // namespace
}  // namespace tb
