#include "integration/stage_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "input/checks.h"
#include "input/read_errors.h"
#include "integration/time_integration.h"
#include "integration/train_advance.h"
#include "model/file_names.h"
#include "model/train_walk.h"
#include "wind/wind_field.h"

namespace tb {

namespace {

std::string count_text(double v) {
  return v < 1.0E15 ? std::to_string(static_cast<std::int64_t>(v)) : value_text(static_cast<float>(v));
}

// A distance along a track, to the centimetre.
std::string metres(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f m", d);
  return buf;
}

std::string stage_record(std::int32_t train, std::int32_t stage) {
  return "train " + std::to_string(train) + ", speed stage " + std::to_string(stage);
}

// A train's passage in a stage as the message names it: its length, with
// the lead-in and run-out distances of the file, and its speed as the file
// gives it.
std::string passage_text(const RunContext& ctx, std::int32_t train, std::int32_t stage, const TrainPassage& p) {
  return "a passage of " + value_text(p.length) + " m (lead-in " + value_text(ctx.trains.train_lead_in(train, stage)) +
         " m, run-out " + value_text(ctx.trains.train_run_out(train, stage)) + " m) at " + value_text(p.speed * 3.6f) +
         " km/h";
}

// A count of a passage's time steps or records is the time the passage
// takes times a rate of the solution parameters (steps or records per
// second). The file to mend is the one of the larger factor: the train
// organisation for a passage that takes longer in seconds than the rate
// counts per second, else the solution parameters.
bool passage_time_is_larger(const TrainPassage& p, double per_second) {
  return std::fabs(static_cast<double>(p.length) / p.speed) >= per_second;
}

// A passage that needs more steps than a stage can run.
[[noreturn]] void stop_with_passage_too_long(RunContext& ctx, std::int32_t train, std::int32_t stage,
                                             const TrainPassage& p) {
  const float dt = ctx.solution.time_step;
  const std::string steps =
      std::isfinite(p.steps) ? count_text(p.steps) + " time steps" : std::string("more time steps than a number holds");
  const std::string limit = ", more than the " + std::to_string(kMaxStageSteps) + " that a speed stage can run";
  const std::string passage = passage_text(ctx, train, stage, p);
  if (passage_time_is_larger(p, 1.0 / dt))
    stop_with_bad_value(
        ctx, vehicle_organization_file, ctx.control.unit_vehicle_organization, stage_record(train, stage),
        passage + " takes " + steps + " of " + value_text(dt) + " s (\"SolutionParameters.dat\")" + limit);
  stop_with_bad_value(ctx, solution_parameters_file, ctx.control.unit_solution_parameters, "record 2, time step",
                      value_text(dt) + " s: " + passage + " (" + stage_record(train, stage) +
                          " of \"VehicleOrganization.dat\") takes " + steps + limit);
}

struct StagePlan {
  std::vector<TrainPassage> passages;  // of trains 1, 2, ...
  std::int32_t steps = 0;              // the steps the stage runs
  std::int32_t longest = 0;            // the largest step count of its trains, before the cut to whole intervals
  std::int32_t train = 0;              // the train whose passage gives that count (0: none)
};

// The steps that a passage makes its stage run, at least: 0 for a passage
// that gives no count, beyond kMaxStageSteps for one that a stage cannot run.
std::int64_t steps_run(const TrainPassage& p, std::int32_t n) {
  if (p.speed == 0.0f || !(p.steps >= 1.0f)) return 0;
  if (!(p.steps < 9.0E18f)) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(p.steps) / n * n;
}

// One result file: its channels and the count of which input file makes them.
struct SeriesRequest {
  std::string_view file;
  double channels;
  std::string_view label;
  std::int32_t unit;
  std::string record;
  std::string count;  // the count that gives the channels, as the message names it
};

// The vehicle type that adds the most channels of per-vehicle count `counts`
// to the trains, as a channel request of the vehicle library.
SeriesRequest vehicle_request(const RunContext& ctx, std::string_view file, std::int32_t per_item,
                              const Array1<std::int32_t>& counts, std::string_view items) {
  const TrainOrganization& tr = ctx.trains;
  std::vector<double> vehicles(static_cast<std::size_t>(ctx.vehicles.vehicle_type_count) + 1, 0.0);
  for (const auto [t, j, k] : train_vehicles(tr)) vehicles[k] += 1.0;
  double channels = 0.0;
  std::int32_t most = 1;
  for (std::int32_t k = 1; k <= ctx.vehicles.vehicle_type_count; ++k) {
    const double c = vehicles[k] * std::max(counts(k), 0);
    channels += per_item * c;
    if (c > vehicles[most] * std::max(counts(most), 0)) most = k;
  }
  std::string count;
  if (ctx.vehicles.vehicle_type_count >= 1)
    count = std::to_string(std::max(counts(most), 0)) + " " + std::string(items) + " on each of its " +
            count_text(vehicles[most]) + " vehicles in the trains";
  return {file,
          channels,
          vehicle_types_file,
          ctx.control.unit_vehicle_types,
          "type " + std::to_string(most) + ", " + std::string(items),
          count + ", " + (per_item > 1 ? std::to_string(per_item) + " channels each, " : "") + count_text(channels) +
              " channels in all"};
}

std::vector<SeriesRequest> result_file_requests(const RunContext& ctx) {
  const RunControl& rc = ctx.control;
  const BridgeModalModel& b = ctx.bridge;
  const ResponseRecoveryTables& rt = ctx.recovery;
  const double p = std::max(b.output_point_count, 0);
  const double m = std::max(b.bridge_mode_count, 0);
  const double nodes = rt.post_node_count;
  const double components = rt.post_component_total;
  const std::string points = count_text(p) + " output points";
  const std::string modes = count_text(m) + " bridge modes, 3 channels each";
  const std::string node_requests = count_text(nodes) + " requested nodes, ";
  const std::string element_requests = count_text(components) + " internal-force components of the requested elements";
  const std::int32_t master = rc.unit_bridge_master;
  std::vector<SeriesRequest> files{
      {bare_file_name(res_dis_bridge_file), p, bridge_master_file, master, "output points", points},
      {bare_file_name(res_acc_bridge_file), p, bridge_master_file, master, "output points", points},
      {bare_file_name(res_modal_coordinates_file), 3 * m, bridge_master_file, master,
       "header: counts and excluded mode ranges", modes},
      {bare_file_name(res_bulk_disacc_file), 12 * nodes, bridge_master_file, master, "Post section, node ranges",
       node_requests + "12 channels each"},
      {bare_file_name(res_bulk_dis_static_file), 6 * nodes, bridge_master_file, master, "Post section, node ranges",
       node_requests + "6 channels each"},
      {bare_file_name(res_bulk_stress_file), components, bridge_master_file, master, "Post section, element ranges",
       element_requests},
      {bare_file_name(res_bulk_stress_static_file), components, bridge_master_file, master,
       "Post section, element ranges", element_requests},
  };
  // Vehicle type 1 with the moving-load code leaves the vehicle files with
  // their run header alone.
  if (vehicles_take_part(ctx)) {
    const VehicleTypeLibrary& lib = ctx.vehicles;
    for (std::string_view f : {bare_file_name(res_dis_vehicles_file), bare_file_name(res_acc_vehicles_file)})
      files.push_back(vehicle_request(ctx, f, 1, lib.vehicle_output_count, "output items"));
    for (std::string_view f : {bare_file_name(res_derailment_file), bare_file_name(res_reduction_file),
                               bare_file_name(res_brake_force_file)})
      files.push_back(vehicle_request(ctx, f, 1, lib.vehicle_wheelset_count, "wheel entries"));
    files.push_back(vehicle_request(ctx, bare_file_name(res_wheelset_irregularity_file), 3, lib.vehicle_wheelset_count,
                                    "wheel entries"));
  }
  return files;
}

// A result file of n channels holds its run header, then per stage its
// stage header and 2n labels, and n values per record: 1 + S (3 + 2n) + n R
// values. A file beyond kMaxResultFileValues is a data error of the input
// that gives its larger factor: the channels (the file's request), the
// records (the longest stage's passage, at the time step and output interval
// of the solution parameters) or the stage count.
void check_result_file_sizes(RunContext& ctx, const std::vector<StagePlan>& stages) {
  const double s = static_cast<double>(stages.size());
  double records = 0.0;
  std::size_t most = 0;  // the stage of the most records
  for (std::size_t k = 0; k < stages.size(); ++k) {
    records += stages[k].steps / ctx.solution.output_step_interval;
    if (stages[k].steps > stages[most].steps) most = k;
  }
  for (const SeriesRequest& f : result_file_requests(ctx)) {
    const double n = f.channels;
    const double values = 1.0 + s * (3.0 + 2.0 * n) + n * records;
    if (!(values > kMaxResultFileValues)) continue;
    std::string size(1, '"');  // appended, not a literal joined before a temporary (see read_errors.cpp)
    size += f.file;
    size += "\" would hold ";
    size += count_text(values) + " values (" + count_text(n) + " channels, " + count_text(records) +
            " records in " + count_text(s) + (s == 1.0 ? " speed stage" : " speed stages") +
            "), more than the 2147483648 (8 GB) that a result file can hold";
    const bool by_records = n * records >= s * (3.0 + 2.0 * n);
    if (by_records ? n >= records : 3.0 + 2.0 * n >= s)
      stop_with_bad_value(ctx, f.label, f.unit, f.record, f.count + ": " + size);
    const std::int32_t unit = ctx.control.unit_vehicle_organization;
    if (!by_records)
      stop_with_bad_value(ctx, vehicle_organization_file, unit, "train header",
                          count_text(s) + " speed stages: " + size);
    // The records: the stage of the most of them names its passage.
    const StagePlan& st = stages[most];
    const std::int32_t stage = static_cast<std::int32_t>(most) + 1;
    const TrainPassage& p = st.passages[st.train - 1];
    const std::int32_t every = ctx.solution.output_step_interval;
    const float interval = ctx.solution.time_step * static_cast<float>(every);
    const std::string passage = passage_text(ctx, st.train, stage, p);
    if (passage_time_is_larger(p, 1.0 / interval))
      stop_with_bad_value(ctx, vehicle_organization_file, unit, stage_record(st.train, stage),
                          passage + ": " + std::to_string(st.steps / every) + " records, one every " +
                              value_text(interval) + " s (\"SolutionParameters.dat\"); with those of every stage " +
                              size);
    stop_with_bad_value(
        ctx, solution_parameters_file, ctx.control.unit_solution_parameters, "record 3, output interval",
        std::to_string(every) + (every == 1 ? " step" : " steps") + ", a record every " + value_text(interval) +
            " s: " + passage + " (" + stage_record(st.train, stage) + " of \"VehicleOrganization.dat\") gives " +
            std::to_string(st.steps / every) + " records; with those of every stage " + size);
  }
}

}  // namespace

std::vector<BridgeSpan> bridge_spans(const RunContext& ctx) {
  const TrackModel& tm = ctx.track;
  const BridgeModalModel& b = ctx.bridge;
  std::vector<BridgeSpan> spans(static_cast<std::size_t>(std::max(tm.track_count, 0)) + 1);
  if (!tm.interface_node_track.allocated()) return spans;
  for (std::int32_t n = 1; n <= std::min(b.bridge_node_count, tm.interface_node_track.extent(1)); ++n) {
    const std::int32_t r = tm.interface_node_track(n);
    if (r < 1 || r > tm.track_count) continue;
    BridgeSpan& sp = spans[r];
    const float s = b.node_coordinates(n, 1);
    sp.first = sp.any ? std::min(sp.first, s) : s;
    sp.last = sp.any ? std::max(sp.last, s) : s;
    sp.any = true;
  }
  return spans;
}

namespace {

// A wheel that starts farther into its track than this share of the
// irregularity's end taper stands where the taper (1 - cos, from the track's
// end node) has brought in a fifth of the irregularity and more: the
// vehicles, at rest on smooth rails, meet it at once at the stage speed.
// Measured on the example at 160 km/h with its taper of 10 m: a front wheel
// 3.5 m into the taper leaves the peaks as they are; 5 m into it the largest
// wheel-pair load of the run, 167.5 kN, becomes 189.3 kN at the first
// record, and 7.5 m into it (lead-in -10 m) 247.6 kN. Without a taper every
// wheel past the track's start stands on irregularity.
constexpr double kTaperedInShare = 0.4;

bool track_is_irregular(const RunContext& ctx) {
  const TrackIrregularity& irr = ctx.irregularity;
  for (std::int32_t k = 1; k <= irr.irregularity_scale.extent(1); ++k)
    if (irr.irregularity_scale(k) != 0.0f) return true;
  return false;
}

// The warnings of a train that the stage does not take onto the bridge from
// rest: wheels on the bridge at the stage's start (a negative lead-in), or a
// stage that ends before its first wheel reaches the bridge (a negative
// run-out). The end is taken at the stage's speed; a brake or traction
// command changes the speed as the stage runs.
void warn_of_placement(RunContext& ctx, std::int32_t train, std::int32_t stage, const TrainPassage& p,
                       std::int32_t steps, const BridgeSpan& span) {
  const TrainOrganization& tr = ctx.trains;
  const VehicleTypeLibrary& lib = ctx.vehicles;
  const std::int32_t r = tr.train_track(train);
  // How far a wheel starts past its track's first control point, along the
  // run, and from how far on it stands on irregularity brought in.
  const double track_start = ctx.track.control_points(r, 1, 1);
  const double taper = ctx.irregularity.irregularity_ramp_length;
  const double brought_in = kTaperedInShare * taper;
  std::int32_t on_bridge = 0, on_irregularity = 0;
  double lead = 0.0;      // the distance of the first wheel behind the front
  double farthest = 0.0;  // the farthest a wheel starts into the track
  bool any = false;
  for (const auto [j, k] : vehicles_of_train(tr, train)) {
    for (std::int32_t w = 1; w <= lib.vehicle_wheelset_count(k); ++w) {
      const double d = ctx.layout.wheelset_start_position(train, j, w);
      const double x = start_coordinate(p, d);
      if (x > span.first && x < span.last) ++on_bridge;
      const double into = p.reversed ? track_start - x : x - track_start;
      if (into > brought_in) ++on_irregularity;
      farthest = any ? std::max(farthest, into) : into;
      lead = any ? std::min(lead, d) : d;
      any = true;
    }
  }
  if (!any) return;
  const std::string track = "track " + std::to_string(r);
  const std::string lead_in = " (lead-in " + value_text(tr.train_lead_in(train, stage)) + " m)";
  if (on_bridge > 0) {
    ctx.console.warn(" Warning: train " + std::to_string(train) + " stands with " + std::to_string(on_bridge) +
                     (on_bridge == 1 ? " wheel" : " wheels") + " on the bridge (" + track +
                     ") at the start of speed stage " + std::to_string(stage) + lead_in +
                     ": the bridge takes their load at once, from rest.");
    return;
  }
  // Vehicles that the wheels do not carry (moving loads) feel no
  // irregularity.
  if (on_irregularity > 0 && vehicles_move(ctx) && track_is_irregular(ctx)) {
    const std::string where =
        taper > 0.0 ? "more than " + metres(brought_in) + " into the " + value_text(static_cast<float>(taper)) +
                          " m taper of the irregularity (\"" +
                          std::string(bare_file_name(irregularity_file)) + "\")"
                    : "past its start, where the irregularity has no taper (\"" +
                          std::string(bare_file_name(irregularity_file)) + "\")";
    ctx.console.warn(" Warning: train " + std::to_string(train) + " starts speed stage " + std::to_string(stage) +
                     lead_in + " with " + std::to_string(on_irregularity) +
                     (on_irregularity == 1 ? " wheel " : " wheels ") + where + ", its first wheel " +
                     metres(farthest) + " past the start of " + track +
                     ": the vehicles, at rest on smooth rails, meet that irregularity at once at the stage speed.");
  }
  const double speed = p.reversed ? -p.speed : p.speed;
  const double end = start_coordinate(p, lead) + speed * ctx.solution.time_step * (steps - 1);
  const double short_of = p.reversed ? end - span.last : span.first - end;
  if (short_of > 0.0)
    ctx.console.warn(" Warning: speed stage " + std::to_string(stage) + " ends before train " + std::to_string(train) +
                     " reaches the bridge (run-out " + value_text(tr.train_run_out(train, stage)) +
                     " m): its first wheel stops " + metres(short_of) + " before the first interface node of " + track +
                     ".");
}

// Two trains on one track that overlap at a stage's start by more than this
// (m) stand where no two trains can: a train's lead-in written to the
// centimetre, or two trains coupled end to end, stay within it.
constexpr double kOverlapTolerance = 0.01;

// A train's length from its front to the rear of its last vehicle, as the
// layout sums it.
std::vector<float> train_lengths(const RunContext& ctx) {
  const TrainOrganization& tr = ctx.trains;
  std::vector<float> lengths(static_cast<std::size_t>(std::max(tr.train_count, 0)) + 1, 0.0f);
  for (const auto [t, j, k] : train_vehicles(tr)) lengths[t] = lengths[t] + ctx.layout.vehicle_type_length(k);
  return lengths;
}

// One warning for each pair of trains on one track whose stretches, from
// front to rear, overlap at the stage's start: the bridge would carry both
// where they overlap (a train record given twice doubles the deflection).
void warn_of_overlaps(RunContext& ctx, std::int32_t stage, const std::vector<TrainPassage>& passages,
                      const std::vector<float>& lengths) {
  const TrainOrganization& tr = ctx.trains;
  struct Stretch {
    std::int32_t track, train;
    double from, to;  // track coordinates, from < to
  };
  std::vector<Stretch> stretches;
  for (std::int32_t t = 1; t <= tr.train_count; ++t) {
    const TrainPassage& p = passages[static_cast<std::size_t>(t - 1)];
    const double front = start_coordinate(p, 0.0), rear = start_coordinate(p, lengths[t]);
    stretches.push_back({tr.train_track(t), t, std::min(front, rear), std::max(front, rear)});
  }
  std::sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) {
    return a.track != b.track ? a.track < b.track : a.from < b.from;
  });
  struct Overlap {
    std::int32_t first, second, track;
    double by;
  };
  std::vector<Overlap> overlaps;
  for (std::size_t i = 0; i < stretches.size(); ++i)
    for (std::size_t k = i + 1; k < stretches.size(); ++k) {
      const Stretch &a = stretches[i], &b = stretches[k];
      if (b.track != a.track || !(b.from < a.to - kOverlapTolerance)) break;
      const double by = std::min(a.to, b.to) - b.from;
      if (by > kOverlapTolerance)
        overlaps.push_back({std::min(a.train, b.train), std::max(a.train, b.train), a.track, by});
    }
  std::sort(overlaps.begin(), overlaps.end(), [](const Overlap& a, const Overlap& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  const std::string file = unit_file_name(ctx, ctx.control.unit_vehicle_organization, vehicle_organization_file);
  for (const Overlap& o : overlaps)
    ctx.console.warn(" Warning: " + file + ", trains " + std::to_string(o.first) + " and " +
                     std::to_string(o.second) + ": at the start of speed stage " + std::to_string(stage) +
                     " they overlap by " + metres(o.by) + " on track " + std::to_string(o.track) + " (lead-in " +
                     value_text(tr.train_lead_in(o.first, stage)) + " m and " +
                     value_text(tr.train_lead_in(o.second, stage)) +
                     " m), which no two trains can; probably one train record given twice, or a lead-in short of "
                     "the length of the train ahead. The bridge carries both where they overlap.");
}

// The stage's time runs from 0 at its start, and the wind forces take the
// turbulence of the field's samples at that time: from the field's last
// sample on, at (N - 1) time steps of the field, the turbulence is 0 (the
// lookup needs a sample after the time). A stage that runs that long loses
// it in one step, and runs on in the mean wind alone. One warning line names
// the longest such stage, and the duration in the file that gives a field
// long enough for it (the generation takes the power of two of field steps
// nearest the duration on a log scale).
void warn_of_stages_beyond_the_wind_field(RunContext& ctx, const std::vector<StagePlan>& stages) {
  const WindParameters& w = ctx.wind;
  const WindField& f = ctx.wind_field;
  if (w.wind_on != 1 || w.turbulence_option != 1 || !(f.wind_time_step > 0.0f)) return;
  const double field_step = f.wind_time_step;
  const double last_sample = std::max(f.wind_sample_count - 1, 0) * field_step;
  struct Stage {
    std::int32_t stage = 0;
    double duration = 0.0;
  };
  FirstFinding<Stage> beyond;  // keeps the longest
  for (std::size_t k = 0; k < stages.size(); ++k) {
    const double duration = static_cast<double>(stages[k].steps) * ctx.solution.time_step;
    if (stages[k].steps == 0 || duration < last_sample) continue;
    beyond.note({static_cast<std::int32_t>(k) + 1, duration}, duration > beyond.first().duration);
  }
  if (!beyond.any()) return;
  const auto [longest, longest_duration] = beyond.first();
  // The fewest field samples whose last one lies beyond the stage's end, and
  // a duration of whole tenths of a second that the generation makes into
  // at least that many (none is named for a field beyond 2^30 samples).
  std::int64_t needed = 2;
  while (needed < (std::int64_t{1} << 30) && (needed - 1) * field_step <= longest_duration) needed *= 2;
  WindParameters asked = w;
  asked.wind_duration = static_cast<float>(std::ceil(needed / std::sqrt(2.0) * field_step * 10.0) / 10.0);
  bool covered = false;
  for (int tries = 0; tries < 100 && !covered; ++tries) {
    const WindFieldGrid grid = plan_wind_field_grid(asked);
    covered = grid.fits_int32 && (grid.sample_count - 1) * field_step > longest_duration;
    if (!covered) asked.wind_duration = static_cast<float>(std::round(asked.wind_duration * 10.0 + 1.0) / 10.0);
  }
  char stage_time[32], field[96], ends[32], row4[96];
  std::snprintf(stage_time, sizeof stage_time, "%g s", longest_duration);
  std::snprintf(field, sizeof field, "%g s (%d steps of %g s)", f.wind_sample_count * field_step,
                f.wind_sample_count, field_step);
  std::snprintf(ends, sizeof ends, "%g s", last_sample);
  std::snprintf(row4, sizeof row4, "; a duration of %.1f s or more in row 4 gives a field that covers it",
                static_cast<double>(asked.wind_duration));
  warn_of_implausible_value(
      ctx, wind_coefficients_file, ctx.control.unit_wind_coefficients, "row 4, field parameters",
      std::string("duration of the turbulent wind field ") + field,
      "shorter than speed stage " + std::to_string(longest) + ", " + stage_time + " long" +
          beyond.more_alike("speed stage") + ": from the field's last sample, at " + ends +
          ", the turbulence stops in one step and stays off for the rest of the stage",
      std::string("probably a field too short for the stage") + (covered ? row4 : ""));
}

// A time of the input that runs far beyond the stage it acts in: more than
// this many times the stage's length. The stages of a run over a bridge last
// seconds to minutes, and a time meant for one lies within it; one typed in
// milliseconds is a thousand times too long.
constexpr double kFarBeyondTheStage = 10.0;
constexpr double kMillisecondsPerSecond = 1000.0;

// One warning line when a brake mode (a command of 10 or more) starts at or
// after the end of its stage: the stage's length follows from its speeds,
// and a brake time beyond it leaves the brake, and the running resistance
// that comes with it, out of the stage. Names the first such train and
// stage and counts the rest.
void warn_of_brake_times_beyond_their_stages(RunContext& ctx, const std::vector<StagePlan>& stages) {
  const TrainOrganization& tr = ctx.trains;
  struct Late {
    std::int32_t train = 0, stage = 0;
    double end = 0.0;
  };
  FirstFinding<Late> late;
  for (std::int32_t s = 1; s <= tr.speed_stage_count; ++s) {
    const double end = static_cast<double>(stages[s - 1].steps) * ctx.solution.time_step;
    if (stages[s - 1].steps == 0) continue;
    for (std::int32_t t = 1; t <= tr.train_count; ++t)
      // The brakes take the stage's time in single precision.
      if (tr.train_speed(t, s) != 0.0f && tr.brake_setting(t, s) >= kBrakeModeCommand &&
          tr.brake_time(t, s) >= static_cast<float>(end))
        late.note({t, s, end});
  }
  if (!late.any()) return;
  const auto [t, s, end] = late.first();
  const float time = tr.brake_time(t, s);
  char stage_end[32], in_ms[64];
  std::snprintf(stage_end, sizeof stage_end, "%.6g s", end);
  // A time typed in milliseconds reads 1000 times too long: a brake time of
  // more than ten times the stage that, read in milliseconds, lies within it.
  // Otherwise the numbers tell no slip.
  std::snprintf(in_ms, sizeof in_ms, "probably milliseconds, %g s", time / kMillisecondsPerSecond);
  const bool ms = time > kFarBeyondTheStage * end && time / kMillisecondsPerSecond < end;
  CheckedFile(ctx, vehicle_organization_file, ctx.control.unit_vehicle_organization)
      .warn(stage_record(t, s),
            {"brake time " + value_text(time) + " s of brake command " + value_text(tr.brake_setting(t, s)),
             std::string("at or beyond the end of the stage at ") + stage_end + ", from whose start it counts" +
                 late.more_alike("train and stage"),
             std::string("the brake never acts in the stage") + (ms ? std::string("; ") + in_ms : std::string())});
}

// A tabulated external force takes the time of its stage, which every
// stage counts from 0 at its start, and is 0 before its table's first time
// and from its last on. The stages thus take a table from its first time up
// to the end of the longest stage: a table that begins at or beyond that end
// never acts, and one that runs on beyond it for more than kFarBeyondTheStage
// times the part before it acts with a sliver of its course (its points at
// 0, 1000 and 2000 s under a stage of 4.15 s: its first 0.2 %). One warning
// line names the first such force, what it reaches by the end of the longest
// stage, and counts the rest; where the table reaches more than
// kFarBeyondTheStage times the longest stage and its times, read as
// milliseconds, cover a good part of it, it says so (the brake time's slip).
void warn_of_force_tables_beyond_the_stages(RunContext& ctx, const std::vector<StagePlan>& stages) {
  const ExternalForceTable& e = ctx.external_forces;
  double longest = 0.0;
  for (const StagePlan& st : stages) longest = std::max(longest, static_cast<double>(st.steps) * ctx.solution.time_step);
  if (!(longest > 0.0)) return;
  FirstFinding<std::int32_t> beyond;
  for (std::int32_t i = 1; i <= e.external_force_count; ++i) {
    const std::int32_t n = e.force_point_count(i);
    if (e.force_kind(i) == 0 || n < 2) continue;
    const double first = e.force_table_time(1, i), last = e.force_table_time(n, i);
    // A table whose times are all equal holds no interval: the force is 0.
    if (!(last > first)) continue;
    const double taken = longest - first;
    if (taken <= 0.0 || last - first > kFarBeyondTheStage * taken) beyond.note(i);
  }
  if (!beyond.any()) return;
  const std::int32_t i = beyond.first();
  const std::int32_t n = e.force_point_count(i);
  const float first = e.force_table_time(1, i), last = e.force_table_time(n, i);
  const char* unit = e.force_dof(i) <= 3 ? " N" : " N m";
  // What the force reaches by the end of the longest stage: the largest
  // value of its points before it and its value there, in the interval of
  // the table that holds it.
  double reached = 0.0, largest = 0.0;
  for (std::int32_t j = 1; j <= n; ++j) {
    const double t = e.force_table_time(j, i), v = e.force_table_value(j, i);
    largest = std::max(largest, std::fabs(v));
    if (t < longest) reached = std::max(reached, std::fabs(v));
    if (j < n && t < longest && longest < e.force_table_time(j + 1, i)) {
      const double t1 = e.force_table_time(j + 1, i), v1 = e.force_table_value(j + 1, i);
      reached = std::max(reached, std::fabs(v + (v1 - v) / (t1 - t) * (longest - t)));
    }
  }
  // A force for the message: whole newtons from 1000 N on, four
  // significant digits below.
  const auto force_text = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, std::fabs(v) >= 1000.0 ? "%.0f" : "%.4g", v);
    return std::string(buf);
  };
  char stage_end[32], in_ms[96];
  std::snprintf(stage_end, sizeof stage_end, "%.6g s", longest);
  std::snprintf(in_ms, sizeof in_ms, "; probably milliseconds, %g to %g s", first / kMillisecondsPerSecond,
                last / kMillisecondsPerSecond);
  // Read in milliseconds, the table covers a good part of the stage: from a
  // tenth of it up to all of it.
  const double last_in_s = last / kMillisecondsPerSecond;
  const bool ms = last > kFarBeyondTheStage * longest && last_in_s <= longest &&
                  last_in_s >= longest / kFarBeyondTheStage;
  const bool never = !(longest > first);
  const std::string end =
      std::string("the end of the longest speed stage at ") + stage_end + " (each stage counts from 0 at its start)";
  CheckedFile(ctx, bare_file_name(external_forces_file), ctx.control.unit_external_forces)
      .warn("force " + std::to_string(i) + ", table",
            {"points from " + value_text(first) + " to " + value_text(last) + " s",
             (never ? "beginning at or beyond " + end
                    : "more than " + rounded_text(kFarBeyondTheStage) +
                          " times as long as the part of it that the speed stages take, up to " + end) +
                 beyond.more_alike("force"),
             (never ? std::string("the force never acts")
                    : "the force reaches " + force_text(reached) + unit + " by then, of its largest " +
                          force_text(largest) + unit) +
                 (ms ? std::string(in_ms) : std::string())});
}

}  // namespace

void plan_speed_stages(RunContext& ctx) {
  const TrainOrganization& tr = ctx.trains;
  const std::int32_t n = ctx.solution.output_step_interval;
  const float dt = ctx.solution.time_step;
  const std::int32_t trains = std::max(tr.train_count, 0);
  layout_train_wheelsets(ctx);

  std::vector<StagePlan> stages(static_cast<std::size_t>(std::max(tr.speed_stage_count, 0)));
  for (std::int32_t s = 1; s <= tr.speed_stage_count; ++s) {
    StagePlan& st = stages[s - 1];
    for (std::int32_t t = 1; t <= trains; ++t) {
      const TrainPassage& p = st.passages.emplace_back(train_passage(ctx, t, s));
      if (steps_run(p, n) > kMaxStageSteps) stop_with_passage_too_long(ctx, t, s, p);
      const std::int32_t count = passage_step_count(p.steps);
      if (count > st.longest) {
        st.longest = count;
        st.train = t;
      }
    }
    st.steps = whole_output_intervals(st.longest, n);
  }

  check_result_file_sizes(ctx, stages);
  warn_of_stages_beyond_the_wind_field(ctx, stages);
  warn_of_brake_times_beyond_their_stages(ctx, stages);
  warn_of_force_tables_beyond_the_stages(ctx, stages);

  const std::vector<BridgeSpan> spans = bridge_spans(ctx);
  const std::vector<float> lengths = train_lengths(ctx);
  for (std::int32_t s = 1; s <= tr.speed_stage_count; ++s) {
    const StagePlan& st = stages[s - 1];
    if (st.steps == 0) {
      const std::string why =
          st.longest == 0 ? std::string(trains == 0 ? "it has no train" : "no train of it moves along its track")
                          : "its longest passage takes " + std::to_string(st.longest) + " time steps of " +
                                value_text(dt) + " s, fewer than the output interval of " + std::to_string(n);
      ctx.console.line(" Speed stage " + std::to_string(s) + " runs no time step: " + why +
                       "; its block in every result file holds no record.");
      continue;
    }
    for (std::int32_t t = 1; t <= trains; ++t) {
      const BridgeSpan& span = spans[tr.train_track(t)];
      if (span.any) warn_of_placement(ctx, t, s, st.passages[t - 1], st.steps, span);
    }
    warn_of_overlaps(ctx, s, st.passages, lengths);
  }
}

}  // namespace tb
