// Trains that a brake stops on their track during a speed stage: the stage's
// length follows from the stage speed, so a train that a brake command brings
// to rest, or all but to rest, does not cross its track in the stage: the
// stage ends with it standing (or crawling) where it stopped, on the track or
// on the bridge. One line at the stage's end says so; a train that a brake
// slowed by less may still end the stage on the bridge, and a line says that
// too, where at its stage speed it would have left the bridge (where it
// would not, its run-out keeps it there, not its brake).
#pragma once

#include <cstdint>
#include <vector>

#include "model/run_context.h"

namespace tb {

// Follows every train's speed through a stage's steps, and tells at the
// stage's end of each train that a brake stopped on its track where it
// stands and since when.
class TrainRestWatch {
 public:
  // Sizes its per-train tables for the trains of the run.
  explicit TrainRestWatch(const RunContext& ctx);

  // After the train advance of each step (`step` 1.0 at a stage's first,
  // when every train has its stage speed): notes since when a train stands
  // at rest, or runs below a tenth of its stage speed.
  void note_step(const RunContext& ctx, std::int32_t stage, float step);

  // At the stage's end: one warning line per train that set out in the stage
  // and, at rest or below a tenth of its stage speed, did not leave its track:
  // the time it came to rest (or fell below that speed), its speed, the
  // positions of its first and last wheels along its track, and its brake
  // command; or, slowed by less, whose last wheel has not left the bridge
  // where at its stage speed it would have: its speed against its stage
  // speed, the positions of its wheels and of the bridge along its track, and
  // its brake command. At its stage speed a train's last wheel ends the stage
  // at its run-out beyond its track's last control point, or farther where
  // another train's longer passage makes the stage last longer.
  void report_stage_end(RunContext& ctx, std::int32_t stage) const;

 private:
  std::vector<double> stage_speed_;    // per train: its speed at the stage's first step (m/s, magnitude)
  std::vector<double> slowed_since_;   // per train: time it fell below a tenth of it; below 0 while faster
  std::vector<double> at_rest_since_;  // per train: time it came to rest; below 0 while it moves
  double first_step_time_ = 0.0;       // the time of the stage's first step, where the trains stand at its start
};

}  // namespace tb
