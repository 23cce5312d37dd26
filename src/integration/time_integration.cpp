#include "integration/time_integration.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "input/read_errors.h"
#include "integration/loads.h"
#include "integration/modal_steps.h"
#include "integration/stage_loop.h"
#include "interaction/spring_elements.h"
#include "interaction/vehicle_forces.h"
#include "interaction/wheel_rail_interaction.h"
#include "model/contact_laws.h"
#include "model/file_names.h"
#include "model/train_walk.h"
#include "platform/format.h"
#include "platform/stop.h"

namespace tb {

namespace {

void copy_table(Array2<double>& to, const Array2<double>& from) { std::copy(from.data(), from.data() + from.size(), to.data()); }
void copy_table(Array4<double>& to, const Array4<double>& from) { std::copy(from.data(), from.data() + from.size(), to.data()); }
void copy_table(Array1<double>& to, const Array1<double>& from) { std::copy(from.data(), from.data() + from.size(), to.data()); }
void copy_table(Array3<double>& to, const Array3<double>& from) { std::copy(from.data(), from.data() + from.size(), to.data()); }

// Whether two state tables hold the same values, bit for bit.
bool same_values(const double* a, const double* b, std::size_t n) { return std::equal(a, a + n, b); }

// The change that the rounding of the single-precision force sums can make
// in a modal acceleration from one pass to the next. In the mass-normalised
// modal equations a change dF of a modal force moves the mode's acceleration
// by at most dF in every scheme (Newmark by dF a0 / (w^2 + a0 + a1 c),
// Wilson-theta likewise through its step at theta dt, the explicit scheme by
// dF), and its velocity and displacement by fixed multiples of that. The
// single-precision terms of a modal force (a vehicle's weight on its wheels
// and the contact forces that carry it; the wheel forces on a bridge mode)
// have sizes that add up to about S per kind of term, S being the side's
// force term size or its largest modal force where that is larger; each
// term is rounded to within FLT_EPSILON / 2 of its size. Two kinds of terms
// in each of two passes make forces whose rounding differs by up to
// 2 FLT_EPSILON S; the level takes twice that, for the products and sums
// that make each term, 4 FLT_EPSILON S. A pass whose accelerations move by
// no more than that cycles through states that only the rounding tells
// apart, and further passes cannot bring them closer. (Measured: the
// rounding cycles of correct runs move by up to 0.7 FLT_EPSILON S, one unit
// in the last place of a vehicle's modal weight; the example with a time
// step fifty times its own, whose iteration diverges, by 4E4 FLT_EPSILON S
// and more.)
constexpr double kRoundingLevel = 4.0 * FLT_EPSILON;

double rounding_level(double term_size, const double* forces, std::size_t n) {
  double size = term_size;
  for (std::size_t i = 0; i < n; ++i) size = std::max(size, std::fabs(forces[i]));
  return kRoundingLevel * size;
}

// A step that reached the pass limit with its motion unconverged: the
// stage's first such step prints a warning; all are counted, with the
// largest change, for the line at the stage's end.
void note_unconverged_step(RunContext& ctx, float step, float change) {
  StepControl& sc = ctx.step;
  sc.largest_unconverged_change = std::max(sc.largest_unconverged_change, change);
  if (sc.steps_unconverged++ > 0) return;
  ctx.console.warn(" Warning: speed stage " + std::to_string(sc.current_stage) + ", time " +
                   format_fixed(step * ctx.solution.time_step, 0, 6) +
                   " s: the equilibrium iteration did not converge in " +
                   std::to_string(ctx.solution.max_iterations + 1) + " passes (change " +
                   format_fixed(100.0f * change, 0, 2) + " %); the run goes on with the step as it stands.");
}

// A step that reached the pass limit with its motion converged and only its
// accelerations beyond the tolerance: counted, with the largest change and
// the time of the first, for the line at the stage's end. Its motion holds,
// so no line comes at the step itself.
void note_stalled_step(RunContext& ctx, float step, float change) {
  StepControl& sc = ctx.step;
  sc.largest_stalled_change = std::max(sc.largest_stalled_change, change);
  if (sc.steps_stalled++ == 0) sc.first_stalled_time = step * ctx.solution.time_step;
}

// The lateral offsets of the contact geometry table's rows, "-0.012 to
// 0.012 m", and the file.
std::string contact_table_offsets(const RunContext& ctx) {
  const float first = ctx.contact_geometry.geometry_offsets(1);
  const float last = first + static_cast<float>(ContactGeometryTable::geometry_offset_count - 1) *
                                 ContactGeometryTable::geometry_offset_step;
  return value_text(first) + " to " + value_text(last) + " m of the contact geometry table of \"" +
         std::string(contact_geometry_file) + "\"";
}

// A lateral offset for a warning: to the micrometre, or as the value reads
// back where it is far beyond any track.
std::string offset_text(float offset) {
  return std::fabs(offset) < 1.0E4f ? format_fixed(offset, 0, 6) : value_text(offset);
}

// The largest translation (components x, y, z) of the shapes of modes
// 1..modes at nodes 1..nodes, read through shape(mode, node, component).
template <class Shape>
double largest_translation(std::int32_t modes, std::int32_t nodes, Shape&& shape) {
  double largest = 0.0;
  for (std::int32_t n = 1; n <= nodes; ++n)
    for (std::int32_t c = 1; c <= 3; ++c)
      for (std::int32_t m = 1; m <= modes; ++m)
        largest = std::max(largest, std::fabs(static_cast<double>(shape(m, n, c))));
  return largest;
}

}  // namespace

ForceTermSizes force_term_sizes(const RunContext& ctx) {
  const VehicleTypeLibrary& lib = ctx.vehicles;
  const TrainOrganization& tr = ctx.trains;
  ForceTermSizes sizes;
  // Per vehicle type that some train runs: its static wheel loads, and those
  // times the largest translation of its mode shapes.
  const std::int32_t types = lib.vehicle_type_count;
  std::vector<double> type_load(static_cast<std::size_t>(std::max(types, 0)) + 1, -1.0);
  double train_loads = 0.0;
  for (const auto [t, j, k] : train_vehicles(tr)) {
    if (k < 1 || k > types) continue;
    double& load = type_load[static_cast<std::size_t>(k)];
    if (load < 0.0) {
      load = 0.0;
      const std::int32_t wheels = std::min(lib.vehicle_wheelset_count(k), lib.wheelset_static_load.extent(2));
      for (std::int32_t w = 1; w <= wheels; ++w)
        load += std::fabs(static_cast<double>(lib.wheelset_static_load(k, w)));
      const Array4<float>& shapes = lib.vehicle_mode_shapes;
      const std::int32_t modes = shapes.allocated() ? std::min(lib.vehicle_mode_count(k), shapes.extent(2)) : 0;
      const std::int32_t nodes = shapes.allocated() ? std::min(lib.vehicle_node_count(k), shapes.extent(3)) : 0;
      const double shape = largest_translation(
          modes, nodes, [&](std::int32_t m, std::int32_t n, std::int32_t c) { return shapes(k, m, n, c); });
      sizes.vehicle = std::max(sizes.vehicle, load * shape);
    }
    train_loads += load;
  }
  const Array3<float>& shapes = ctx.bridge.mode_shapes;
  if (shapes.allocated()) {
    const std::int32_t modes = std::min(ctx.bridge.bridge_mode_count, shapes.extent(1));
    sizes.bridge = train_loads * largest_translation(modes, shapes.extent(2), [&](std::int32_t m, std::int32_t n,
                                                                                   std::int32_t c) {
                     return shapes(m, n, c);
                   });
  }
  return sizes;
}

IterationEnd pass_outcome(const RunContext& ctx, const PassChanges& changes, const ForceTermSizes& sizes,
                          bool vehicle_pass, bool bridge_pass) {
  const SolverState& s = ctx.solver;
  const std::int32_t pass = ctx.step.iteration_count;  // 0 for the first pass of the step
  auto unchanged = [&](const auto& now, const auto& before, bool ran) {
    return !ran || same_values(now.data(), before.data(), now.size());
  };
  // The pass left both states as they were: its forces were those of the
  // step's own new state.
  if (unchanged(s.vehicle_modal_state, s.vehicle_modal_state_prev_iter, vehicle_pass) &&
      unchanged(s.bridge_modal_state, s.bridge_modal_state_prev_iter, bridge_pass))
    return IterationEnd::accept;
  // The first pass took its forces at the previous step's state: a step ends
  // only after a pass whose forces belong to its own new state.
  if (pass < 1) return IterationEnd::go_on;
  // Each side has settled: its change is within the tolerance or, from the
  // third pass on, no smaller than in the pass before while its modal
  // accelerations moved by no more than the rounding of its force sums. The
  // measure relates a change to the size of the motion, and a vehicle at rest
  // on its wheels moves little under forces that are large but cancel: there
  // the rounding alone can measure above the tolerance. A change above the
  // rounding that stops shrinking is an iteration that does not converge;
  // the passes go on to the limit.
  const float tolerance = ctx.solution.iteration_tolerance;
  auto settled = [&](float now, float before, double acceleration_change, double term_size, const auto& forces) {
    if (!(std::fabs(now) > tolerance)) return true;
    if (pass < 2 || std::fabs(now) < std::fabs(before)) return false;
    return acceleration_change <= rounding_level(term_size, forces.data(), forces.size());
  };
  return settled(changes.vehicle, changes.vehicle_before, changes.vehicle_acceleration, sizes.vehicle,
                 s.vehicle_modal_force) &&
                 settled(changes.bridge, changes.bridge_before, changes.bridge_acceleration, sizes.bridge,
                         s.bridge_modal_force)
             ? IterationEnd::accept
             : IterationEnd::go_on;
}

float compute_max_relative_change(RunContext& ctx, const double* old_values, const double* new_values,
                                  std::int32_t n, double* largest_acceleration_change, float* motion_change) {
  // Three equal blocks, displacements, velocities and accelerations of the
  // table's modes in storage order.
  const std::int32_t per_order = std::max(n, 0) / 3;
  double result = 0.0;
  for (std::int32_t d = 0; d < 3; ++d) {
    double scale = 0.0, change = 0.0;
    for (std::int32_t k = 0; k < per_order; ++k) {
      const std::int32_t i = k + per_order * d;
      const double o = old_values[i];
      const double v = new_values[i];
      check_system_response(ctx, v);
      scale = std::max(scale, std::fabs(o));
      change = std::max(change, std::fabs(v - o));
    }
    if (scale > 0.001) result = std::max(result, change / scale);
    if (d == 1 && motion_change != nullptr) *motion_change = static_cast<float>(result);
    if (d == 2 && largest_acceleration_change != nullptr) *largest_acceleration_change = change;
  }
  if (per_order == 0 && motion_change != nullptr) *motion_change = 0.0f;
  return static_cast<float>(result);
}

namespace {

// The passes of a step cycle when the change of the last pass repeats that
// of two passes before to within this share of it: passes that go back and
// forth between two states repeat their changes to the rounding (measured:
// within 1E-5 of them), while an iteration that still converges or diverges
// slowly changes them by 5E-3 and more over two passes (the creep forces of a
// train all but at rest: 119.5 % growing to 122.5 % over eleven passes).
constexpr float kCycleRepeat = 1.0E-4f;

}  // namespace

// A jump dF of the modal forces moves a step's modal accelerations by about
// dF at any time step, but its displacements and velocities only by dF times
// multiples of dt^2 and dt: forces that take one of two values at the step's
// motion (a wheel pair whose lateral offset lies on the border of two rows of
// the contact geometry table, which the creep forces take row by row) make
// the passes cycle in the accelerations while the motion has converged, and
// a shorter time step does not remove it. Passes that cycle in the motion
// too, or whose change still grows or shrinks, have not converged: a time
// step too long for the model's stiffest coupling, which a shorter one cures
// (the example at 0.01 s: 86 such steps, at 0.002 s none).
LimitOutcome outcome_at_pass_limit(const PassChanges& changes, float tolerance) {
  const float change = std::max(changes.vehicle, changes.bridge);
  if (!(change > tolerance)) return LimitOutcome::converged;
  const float two_before = std::max(changes.vehicle_two_before, changes.bridge_two_before);
  const bool cycles = std::fabs(change - two_before) <= kCycleRepeat * change;
  const bool motion_converged = !(std::max(changes.vehicle_motion, changes.bridge_motion) > tolerance);
  return cycles && motion_converged ? LimitOutcome::stalled : LimitOutcome::unconverged;
}

bool vehicles_take_part(const RunContext& ctx) {
  return ctx.vehicles.vehicle_type_count >= 1 && ctx.vehicles.contact_type(1) != -1;
}

bool vehicles_move(const RunContext& ctx) {
  if (!vehicles_take_part(ctx)) return false;
  for (const auto [t, j, k] : train_vehicles(ctx.trains))
    if (contact_law_carries_vehicle(ctx.solution.contact_option, ctx.vehicles.contact_type(k))) return true;
  return false;
}

void commit_spring_states(RunContext& ctx) {
  SpringElementState& e = ctx.spring_state;
  if (ctx.springs.bridge_springs_need_elements == 1) {
    e.bridge_spring_state_prev.assign_from(e.bridge_spring_state);
    e.bridge_spring_force_prev.assign_from(e.bridge_spring_force);
    e.bridge_spring_memory_prev.assign_from(e.bridge_spring_memory);
  }
  if (ctx.springs.vehicle_springs_need_elements == 1) {
    e.vehicle_spring_state_prev.assign_from(e.vehicle_spring_state);
    e.vehicle_spring_force_prev.assign_from(e.vehicle_spring_force);
    e.vehicle_spring_memory_prev.assign_from(e.vehicle_spring_memory);
  }
}

void allocate_solver_state(RunContext& ctx, bool step_by_step) {
  SolverState& s = ctx.solver;
  const std::int32_t m = ctx.bridge.bridge_mode_count;
  const std::int32_t t = ctx.trains.train_count;
  // The largest fleet and the most modes of a vehicle type, as their records
  // give them: the tables that every pass zeroes, copies and compares hold
  // the vehicles and modes that the trains have.
  const std::int32_t j = ctx.trains.max_vehicles_per_fleet;
  const std::int32_t vm = ctx.vehicles.max_modes_per_type;
  const std::string bridge_counts = "header: " + std::to_string(m) + " modes";
  const CountSource bridge{bridge_master_file, ctx.control.unit_bridge_master, bridge_counts};
  const std::string vehicle_counts = "train header: " + std::to_string(t) + " trains of up to " + std::to_string(j) +
                                     " vehicles of up to " + std::to_string(vm) + " modes";
  const CountSource vehicles{vehicle_organization_file, ctx.control.unit_vehicle_organization, vehicle_counts};
  // Up to 9 state tables of 3 values and 2 force tables per mode, the spare
  // iterate tables that copy_spare_state creates on first use included.
  check_tables_fit_memory(ctx, vehicles, 8.0 * 29.0 * std::max(t, 0) * std::max(j, 0) * std::max(vm, 0));
  resize_from_counts(ctx, bridge, s.quasi_static_modal_displacement, m);
  for (Array2<double>* a : {&s.bridge_modal_state, &s.bridge_modal_state_prev_step})
    resize_from_counts(ctx, bridge, *a, m, 3);
  for (Array1<double>* a : {&s.bridge_modal_force, &s.bridge_modal_force_prev_step})
    resize_from_counts(ctx, bridge, *a, m);
  for (Array4<double>* a : {&s.vehicle_modal_state, &s.vehicle_modal_state_prev_step})
    resize_from_counts(ctx, vehicles, *a, t, j, vm, 3);
  for (Array3<double>* a : {&s.vehicle_modal_force, &s.vehicle_modal_force_prev_step})
    resize_from_counts(ctx, vehicles, *a, t, j, vm);
  if (!step_by_step) return;
  if (ctx.solution.integration_method == method::explicit_two_step) {
    resize_from_counts(ctx, bridge, s.bridge_modal_state_two_back, m, 3);
    resize_from_counts(ctx, vehicles, s.vehicle_modal_state_two_back, t, j, vm, 3);
  }
  resize_from_counts(ctx, bridge, s.bridge_modal_state_prev_iter, m, 3);
  resize_from_counts(ctx, vehicles, s.vehicle_modal_state_prev_iter, t, j, vm, 3);
}

void note_step_off_contact_table(RunContext& ctx, float step) {
  StepControl& sc = ctx.step;
  if (!sc.pair_off_table_in_step || sc.steps_off_table++ > 0) return;
  ctx.console.warn(" Warning: speed stage " + std::to_string(sc.current_stage) + ", time " +
                   format_fixed(step * ctx.solution.time_step, 0, 6) + " s: wheel pair " +
                   std::to_string(sc.off_table_pair) + " of vehicle " + std::to_string(sc.off_table_vehicle) +
                   " of train " + std::to_string(sc.off_table_train) + " stands at the lateral offset " +
                   offset_text(sc.off_table_offset) + " m (rail minus wheel), outside the " +
                   contact_table_offsets(ctx) +
                   ": the contact model no longer describes the wheels on the rails; the run goes on.");
}

void report_steps_beyond_limit(RunContext& ctx) {
  StepControl& sc = ctx.step;
  auto steps = [](std::int32_t n) { return std::to_string(n) + (n == 1 ? " time step" : " time steps"); };
  if (sc.steps_unconverged > 0) {
    ctx.console.warn(" Warning: speed stage " + std::to_string(sc.current_stage) + " had " +
                     steps(sc.steps_unconverged) + " whose equilibrium iteration did not converge in " +
                     std::to_string(ctx.solution.max_iterations + 1) + " passes (largest change " +
                     format_fixed(100.0f * sc.largest_unconverged_change, 0, 2) +
                     " %); a shorter time step usually helps.");
    sc.steps_unconverged = 0;
    sc.largest_unconverged_change = 0.0f;
  }
  if (sc.steps_stalled > 0) {
    ctx.console.line(" Speed stage " + std::to_string(sc.current_stage) + " had " + steps(sc.steps_stalled) +
                     " (the first at " + format_fixed(static_cast<float>(sc.first_stalled_time), 0, 6) +
                     " s) whose equilibrium passes converged in the modal displacements and velocities but cycled in "
                     "the modal accelerations (by up to " + format_fixed(100.0f * sc.largest_stalled_change, 0, 2) +
                     " % of the largest) to the last of " + std::to_string(ctx.solution.max_iterations + 1) +
                     " passes: the forces take one of two values at the step's motion, such as at a wheel pair on "
                     "the border of two rows of the contact geometry table, and a shorter time step does not change "
                     "that; the motion holds, and the step keeps the accelerations of its last pass.");
    sc.steps_stalled = 0;
    sc.largest_stalled_change = 0.0f;
    sc.first_stalled_time = 0.0;
  }
  if (sc.steps_off_table > 0) {
    ctx.console.warn(" Warning: speed stage " + std::to_string(sc.current_stage) + " had " +
                     steps(sc.steps_off_table) + " with a wheel pair outside the " + contact_table_offsets(ctx) +
                     " (largest offset " + offset_text(sc.largest_off_table_offset) +
                     " m); only the creep forces of contact option 1 (contact codes 0 and 1) hold the wheels "
                     "laterally on the rails.");
    sc.steps_off_table = 0;
    sc.largest_off_table_offset = 0.0f;
  }
}

namespace {

// Wilson-theta, Newmark or the explicit two-step scheme in the stage loop:
// per time step the equilibrium-iteration passes of the vehicle and the
// bridge side until the step settles or reaches the pass limit, then the
// commit of the step's state as the previous step's.
class StepByStepScheme final : public StageScheme {
 public:
  explicit StepByStepScheme(RunContext& ctx)
      : ctx_(ctx),
        n_v_(static_cast<std::int32_t>(ctx.solver.vehicle_modal_state.size())),
        n_b_(static_cast<std::int32_t>(ctx.solver.bridge_modal_state.size())),
        explicit_scheme_(ctx.solution.integration_method == method::explicit_two_step),
        vehicle_pass_(n_v_ > 0 && vehicles_move(ctx)),
        bridge_pass_(ctx.bridge.bridge_mode_count > 0),
        sizes_(force_term_sizes(ctx)) {}

  void begin_stage(std::int32_t) override {}
  void step(std::int32_t stage, float step) override {
    iterate(stage, step);
    commit();
  }
  void end_stage() override {}

 private:
  // The passes of one step; `iteration_count` counts them.
  void iterate(std::int32_t stage, float step) {
    RunContext& ctx = ctx_;
    SolverState& s = ctx.solver;
    ctx.step.iteration_count = 0;
    PassChanges changes;
    for (;;) {
      if (vehicle_pass_) {
        s.vehicle_modal_force.fill(0.0);
        compute_vehicle_loads(ctx, stage, step);
        copy_table(s.vehicle_modal_state_prev_iter, s.vehicle_modal_state);
        compute_wheel_rail_interaction(ctx, ContactForcesOnto::vehicle_modes, stage, step);
        assemble_vehicle_internal_forces(ctx);
        for (const auto [t, j, k] : train_vehicles(ctx.trains)) integrate_vehicle_modal_step(ctx, t, j);
      }
      if (bridge_pass_) {
        s.bridge_modal_force.fill(0.0);
        copy_table(s.bridge_modal_state_prev_iter, s.bridge_modal_state);
        compute_wheel_rail_interaction(ctx, ContactForcesOnto::bridge_modes, stage, step);
        assemble_bridge_spring_forces(ctx);
        apply_external_and_wind_forces(ctx, stage, step);
        integrate_bridge_modal_step(ctx);
      }
      changes.vehicle_two_before = changes.vehicle_before;
      changes.bridge_two_before = changes.bridge_before;
      changes.vehicle_before = changes.vehicle;
      changes.bridge_before = changes.bridge;
      changes.vehicle =
          compute_max_relative_change(ctx, s.vehicle_modal_state_prev_iter.data(), s.vehicle_modal_state.data(), n_v_,
                                      &changes.vehicle_acceleration, &changes.vehicle_motion);
      changes.bridge =
          compute_max_relative_change(ctx, s.bridge_modal_state_prev_iter.data(), s.bridge_modal_state.data(), n_b_,
                                      &changes.bridge_acceleration, &changes.bridge_motion);
      const float err = std::max(changes.vehicle, changes.bridge);
      report_pass(ctx.console, ctx.step.iteration_count, err);
      const IterationEnd end = pass_outcome(ctx, changes, sizes_, vehicle_pass_, bridge_pass_);
      ctx.step.iteration_count += 1;
      if (end == IterationEnd::accept) return;
      if (ctx.step.iteration_count > ctx.solution.max_iterations) {
        // The pass limit: the step is taken as it stands, and said so.
        switch (outcome_at_pass_limit(changes, ctx.solution.iteration_tolerance)) {
          case LimitOutcome::unconverged:
            note_unconverged_step(ctx, step, err);
            break;
          case LimitOutcome::stalled:
            note_stalled_step(ctx, step, err);
            break;
          case LimitOutcome::converged:
            break;
        }
        return;
      }
    }
  }

  // The step's state becomes the previous step's: the explicit scheme's
  // two-back tables first, then the modal states and forces and the
  // spring-damper histories.
  void commit() {
    SolverState& s = ctx_.solver;
    if (explicit_scheme_) {
      copy_table(s.bridge_modal_state_two_back, s.bridge_modal_state_prev_step);
      copy_table(s.vehicle_modal_state_two_back, s.vehicle_modal_state_prev_step);
    }
    copy_table(s.bridge_modal_state_prev_step, s.bridge_modal_state);
    copy_table(s.bridge_modal_force_prev_step, s.bridge_modal_force);
    copy_table(s.vehicle_modal_state_prev_step, s.vehicle_modal_state);
    copy_table(s.vehicle_modal_force_prev_step, s.vehicle_modal_force);
    commit_spring_states(ctx_);
  }

  RunContext& ctx_;
  const std::int32_t n_v_;  // values of a vehicle state table
  const std::int32_t n_b_;  // values of the bridge state table
  const bool explicit_scheme_;
  const bool vehicle_pass_;
  const bool bridge_pass_;
  const ForceTermSizes sizes_;
};

}  // namespace

void run_time_integration(RunContext& ctx) {
  allocate_solver_state(ctx, true);
  compute_integration_constants(ctx);
  StepByStepScheme scheme(ctx);
  run_stage_loop(ctx, scheme);
}

}  // namespace tb
