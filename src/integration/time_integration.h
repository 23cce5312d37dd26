// The step-by-step time integration (Wilson-theta, Newmark, explicit
// two-step): the equilibrium-iteration passes of a time step and its commit,
// run in the stage loop (stage_loop.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "model/run_context.h"
#include "platform/stop.h"

namespace tb {

void run_time_integration(RunContext& ctx);

// The blow-up limit of the system response. A modal displacement, velocity
// or acceleration of a mass-normalised mode beyond 1E12 is no motion of a
// railway bridge or vehicle: at that modal displacement the example's car of
// 54 t, moving as a rigid body, stands 1E12 / sqrt(54 000) = 4E9 m away, and
// its girder of 640 t bends by 2E9 m at mid-span in its first mode. The
// integration has become unstable, or the model's units are wrong, and no
// later result of the run means anything.
inline constexpr double blow_up_limit = 1.0E12;

// The blow-up check of every scheme, on one value of a new modal state: a
// value beyond the limit, or one that is no longer a number, stops the run as
// a blow-up, its result files keeping the records written before.
inline void check_system_response(RunContext& ctx, double value) {
  if (!(std::fabs(value) <= blow_up_limit)) blow_up_stop(ctx.console);
}

// The relative change of a state table between two passes: the table's n
// values are three equal blocks in storage order (the displacements, the
// velocities and the accelerations of its modes); per block the largest
// change of a value over the largest old value, taken where that is above
// 0.001, and of these the largest (0 when none). The change of each mode thus
// counts against the size of the whole motion it is part of: a relative
// change per value would let the rounding of the single-precision force sums
// pose as a lack of convergence wherever a value is barely above 0.001. Each
// value of the new state passes the blow-up check. When
// `largest_acceleration_change` is given, it receives the largest change of a
// value of the acceleration block; when `motion_change` is given, the
// relative change of the displacement and velocity blocks alone (the larger).
float compute_max_relative_change(RunContext& ctx, const double* old_values, const double* new_values,
                                  std::int32_t n, double* largest_acceleration_change = nullptr,
                                  float* motion_change = nullptr);

// The changes of the vehicle and the bridge state in the pass just made and
// in the pass before it, the largest change of a modal acceleration of each
// side in the pass just made, the changes of their modal displacements and
// velocities alone in the pass just made, and the changes of the states in
// the pass two before it.
struct PassChanges {
  float vehicle = 0.0f;
  float bridge = 0.0f;
  float vehicle_before = 0.0f;
  float bridge_before = 0.0f;
  double vehicle_acceleration = 0.0;
  double bridge_acceleration = 0.0;
  float vehicle_motion = 0.0f;
  float bridge_motion = 0.0f;
  float vehicle_two_before = 0.0f;
  float bridge_two_before = 0.0f;
};

// How a step that reaches the pass limit ends, from the changes of its last
// passes: converged (its change within the tolerance); stalled, its modal
// displacements and velocities within the tolerance while its passes cycle
// (the change of the last pass repeats that of two passes before) in the
// modal accelerations alone; or unconverged, its motion still changing
// beyond the tolerance, or its change still growing or shrinking.
enum class LimitOutcome { converged, stalled, unconverged };
LimitOutcome outcome_at_pass_limit(const PassChanges& changes, float tolerance);

// What the single-precision terms of one kind that a modal force of each
// side sums add up to, as far as the model tells it before the run: for the
// vehicles, the largest over the vehicle types that the trains run of the
// static wheel loads (the weight that the contact forces carry) times the
// largest translation of the type's mode shapes; for the bridge, the static
// loads of every wheel of every train times the largest translation of a
// bridge mode shape. A modal force whose terms cancel (a vehicle at rest on
// its wheels) is far smaller than its terms, and so is the state it drives,
// but its rounding is that of the terms.
struct ForceTermSizes {
  double vehicle = 0.0;
  double bridge = 0.0;
};
ForceTermSizes force_term_sizes(const RunContext& ctx);

// Whether the equilibrium iteration of a step ends after the pass just made
// (`iteration_count` still counting the passes before it): a pass that left
// both states unchanged ends it; otherwise the first pass, whose forces belong
// to the previous step's state, never does, and a later pass ends it when each
// side has settled: its change is within the tolerance or, from the third pass
// on, no smaller than in the pass before while its accelerations move by no
// more than the rounding of its single-precision force sums (see
// `force_term_sizes`). The pass limit is the caller's.
enum class IterationEnd { go_on, accept };
IterationEnd pass_outcome(const RunContext& ctx, const PassChanges& changes, const ForceTermSizes& sizes,
                          bool vehicle_pass, bool bridge_pass);

// Pieces shared with the Runge-Kutta driver and the run's stop path.
// Allocates and zeroes the solver state; `step_by_step` adds the
// previous-iteration tables (and, for the explicit scheme, the two-back
// tables). The spare iterate tables are left to copy_spare_state.
void allocate_solver_state(RunContext& ctx, bool step_by_step);
// The lines at a stage's end (or where a stop ends it) that count its steps
// beyond a limit: those accepted at the pass limit with their motion
// unconverged, with what usually helps; those whose motion converged while
// their accelerations stalled, with the first one's time and what a shorter
// time step does not change; and those with a wheel pair outside the lateral
// offsets of the contact geometry table, with the largest offset; nothing for
// a count of 0.
void report_steps_beyond_limit(RunContext& ctx);
// After time step `step`: when a wheel pair of the step stood outside the
// lateral offsets of the contact geometry table (the wheel-rail
// interaction's note in StepControl), the step counts, and the stage's first
// such step prints a warning naming the pair, the time, its offset and the
// table's offsets.
void note_step_off_contact_table(RunContext& ctx, float step);
// Copies each side's trial spring-damper states onto the committed ones when
// that side takes the element path.
void commit_spring_states(RunContext& ctx);
// Whether the vehicles take part: they do not when vehicle type 1 has the
// moving-load contact code -1, and their result files then hold their run
// header alone.
bool vehicles_take_part(const RunContext& ctx);
// Whether the vehicles move: only where they take part and some vehicle of a
// train has a contact law that carries it (contact_law_carries_vehicle).
// Under the moving constant loads of option -1, and for the moving harmonic
// load of code -2, each wheel gives the rail its load and nothing carries
// the vehicle, so it stays at rest (its modal state zero) as under contact
// code -1, while its result files are written; where no vehicle moves the
// vehicle passes are left out.
bool vehicles_move(const RunContext& ctx);

}  // namespace tb
