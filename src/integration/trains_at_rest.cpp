#include "integration/trains_at_rest.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "input/read_errors.h"
#include "integration/stage_plan.h"
#include "model/train_walk.h"
#include "platform/format.h"

namespace tb {

namespace {

// A train slowed below this share of its stage speed has all but stopped:
// it would take ten times the stage's time to cross its track, and the stage,
// planned for its stage speed, ends with it on the track.
constexpr double kAllButStoppedShare = 0.1;

std::size_t slot(std::int32_t train) { return static_cast<std::size_t>(train - 1); }

// Since when the condition holds: the time it began to hold, kept while it
// holds; -1 once it does not.
void note_since(double& since, bool holds, double time) {
  if (!holds)
    since = -1.0;
  else if (since < 0.0)
    since = time;
}

}  // namespace

TrainRestWatch::TrainRestWatch(const RunContext& ctx)
    : stage_speed_(static_cast<std::size_t>(std::max(ctx.trains.train_count, 0)), 0.0),
      slowed_since_(stage_speed_.size(), -1.0),
      at_rest_since_(stage_speed_.size(), -1.0) {}

void TrainRestWatch::note_step(const RunContext& ctx, std::int32_t stage, float step) {
  const TrainOrganization& tr = ctx.trains;
  const double time = ctx.step.current_time;
  if (step <= 1.0f) first_step_time_ = time;
  for (std::int32_t t = 1; t <= tr.train_count; ++t) {
    const double speed = std::fabs(tr.train_speed(t, stage));
    const std::size_t k = slot(t);
    if (step <= 1.0f) {
      stage_speed_[k] = speed;
      slowed_since_[k] = -1.0;
      at_rest_since_[k] = -1.0;
    }
    // A train that the stage sets at rest is no train that a brake stopped.
    if (!(stage_speed_[k] > rest_speed)) continue;
    note_since(slowed_since_[k], speed < kAllButStoppedShare * stage_speed_[k], time);
    note_since(at_rest_since_[k], speed <= rest_speed, time);
  }
}

void TrainRestWatch::report_stage_end(RunContext& ctx, std::int32_t stage) const {
  const TrainOrganization& tr = ctx.trains;
  const VehicleTypeLibrary& lib = ctx.vehicles;
  const TrackModel& track = ctx.track;
  const Array3<double>& pos = ctx.layout.wheelset_position;
  const std::vector<BridgeSpan> spans = bridge_spans(ctx);
  for (std::int32_t t = 1; t <= tr.train_count; ++t) {
    const std::size_t k = slot(t);
    // A train that the stage sets at rest, and one that runs at its stage
    // speed or faster, stands where the stage's plan puts it.
    const double speed = std::fabs(tr.train_speed(t, stage));
    if (!(stage_speed_[k] > rest_speed) || !(speed < stage_speed_[k])) continue;
    // The wheels' span along the track, now and at the stage's start; a
    // train without wheels stands on nothing.
    const Array3<double>& start = ctx.layout.wheelset_start_position;
    double lowest = 0.0, highest = 0.0, start_lowest = 0.0, start_highest = 0.0;
    bool any = false;
    for (const auto [j, type] : vehicles_of_train(tr, t))
      for (std::int32_t w = 1; w <= lib.vehicle_wheelset_count(type); ++w) {
        const double x = pos(t, j, w), x0 = start(t, j, w);
        lowest = any ? std::min(lowest, x) : x;
        highest = any ? std::max(highest, x) : x;
        start_lowest = any ? std::min(start_lowest, x0) : x0;
        start_highest = any ? std::max(start_highest, x0) : x0;
        any = true;
      }
    if (!any) continue;
    // A train runs from its track's first control point towards the last; it
    // has left the track once its last wheel is beyond the last point.
    const std::int32_t r = tr.train_track(t);
    const double first = track.control_points(r, 1, 1);
    const double last = track.control_points(r, track.control_point_count(r), 1);
    const bool forward = first < last;
    // Whether a coordinate lies beyond another along the run, or at or
    // beyond it.
    const auto beyond = [forward](double x, double mark) { return forward ? x > mark : x < mark; };
    const auto reaches = [forward](double x, double mark) { return forward ? x >= mark : x <= mark; };
    const double last_wheel = forward ? lowest : highest;
    const std::string wheels = " with its first wheel at " + format_fixed(forward ? highest : lowest, 0, 3) +
                               " m and its last at " + format_fixed(last_wheel, 0, 3) + " m along track " +
                               std::to_string(r);
    const std::string brake = " (brake command " + value_text(tr.brake_setting(t, stage)) + ").";
    if (slowed_since_[k] < 0.0) {
      // Slowed by less: the stage, planned for its stage speed, may end
      // before the train has crossed the bridge (it has once its last wheel
      // is beyond the bridge's last interface node).
      const BridgeSpan& span = spans[static_cast<std::size_t>(r)];
      if (!span.any) continue;
      const double bridge_end = forward ? span.last : span.first;
      if (beyond(last_wheel, bridge_end)) continue;
      // The brake is why only where the train at its stage speed would have
      // crossed. Its last wheel would then end the stage where the stage's
      // plan puts it, its run-out beyond the track's last control point, or
      // farther where another train's longer passage makes the stage last
      // longer.
      const double run = forward ? 1.0 : -1.0;
      const double planned = last + run * tr.train_run_out(t, stage);
      const double kept_speed = (forward ? start_lowest : start_highest) +
                                run * stage_speed_[k] * (ctx.step.current_time - first_step_time_);
      if (!reaches(planned, bridge_end) && !reaches(kept_speed, bridge_end)) continue;
      ctx.console.warn(" Warning: speed stage " + std::to_string(stage) + ": train " + std::to_string(t) +
                       " runs at " + format_fixed(speed, 0, 3) + " m/s, " +
                       std::to_string(std::lround(100.0 * speed / stage_speed_[k])) + " % of its stage speed of " +
                       format_fixed(stage_speed_[k], 0, 3) + " m/s," + wheels + " (whose bridge runs from " +
                       format_fixed(span.first, 0, 3) + " to " + format_fixed(span.last, 0, 3) +
                       " m): the stage ends at " + format_fixed(ctx.step.current_time, 0, 6) +
                       " s before the train's last wheel has left the bridge" + brake);
      continue;
    }
    // A train that a brake stopped, or all but stopped, stands where the
    // brake left it, whatever its run-out: named unless it has left its
    // track.
    if (beyond(last_wheel, last)) continue;
    const bool at_rest = at_rest_since_[k] >= 0.0;
    const std::string when =
        at_rest ? "came to rest at " + format_fixed(at_rest_since_[k], 0, 6) + " s"
                : "fell below a tenth of its stage speed of " + format_fixed(stage_speed_[k], 0, 3) + " m/s at " +
                      format_fixed(slowed_since_[k], 0, 6) + " s, and runs at " + format_fixed(speed, 0, 3) + " m/s";
    ctx.console.warn(" Warning: speed stage " + std::to_string(stage) + ": train " + std::to_string(t) + " " + when +
                     wheels + " (which runs from " + format_fixed(first, 0, 3) + " to " + format_fixed(last, 0, 3) +
                     " m): the stage ends at " + format_fixed(ctx.step.current_time, 0, 6) +
                     " s without the train leaving its track" + brake);
  }
}

}  // namespace tb
