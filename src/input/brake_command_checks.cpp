#include "input/brake_command_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "input/checks.h"
#include "input/read_errors.h"
#include "model/contact_laws.h"
#include "model/file_names.h"
#include "model/train_walk.h"

namespace tb {

namespace {

// The brake modes whose force comes from the notch deceleration table, and
// the brake set kinds that give it: a vehicle's notch brake force is split
// between its wheels and the vehicle as a whole by kind 2 or 3; a set of kind
// 0 or 1 gives a shoe brake's cylinder and no notch force at all.
constexpr std::int32_t kNotchModes[] = {200, 300};
constexpr std::int32_t kFirstNotchKind = 2;
constexpr std::int32_t kLastNotchKind = 3;

// A mode moves a node along x when its shape's x component there passes this
// fraction of the mode's largest translation: below it, the rounding of
// shapes written to a few significant digits or a modal solver's noise. A
// rigid translation along x moves every node by its whole amplitude, and a
// rigid pitch moves a node a metre from the axis of rotation by a good part
// of the vertical motion of the vehicle's ends.
constexpr double kNoMotionFraction = 1.0e-3;

std::string stage_record(std::int32_t train, std::int32_t stage) {
  return "train " + std::to_string(train) + ", speed stage " + std::to_string(stage);
}

// The notch brake mode of a command, or 0 for any other command.
std::int32_t notch_mode(float command) {
  if (!(command >= kBrakeModeCommand)) return 0;
  const auto mode = static_cast<std::int32_t>(command);
  return std::find(std::begin(kNotchModes), std::end(kNotchModes), mode) != std::end(kNotchModes) ? mode : 0;
}

bool notch_kind(std::int32_t kind) { return kind >= kFirstNotchKind && kind <= kLastNotchKind; }

// Modes 200 and 300 on vehicles whose brake set gives no notch force.
void warn_of_notch_brakes_without_notch_sets(RunContext& ctx) {
  const TrainOrganization& tr = ctx.trains;
  const BrakeParameters& bp = ctx.brakes;
  if (!bp.type_brake_set.allocated()) return;
  struct Unbraked {
    std::int32_t train = 0, stage = 0, vehicle = 0, type = 0, vehicles = 0, of = 0;
  };
  FirstFinding<Unbraked> unbraked;
  for (std::int32_t t = 1; t <= tr.train_count; ++t)
    for (std::int32_t s = 1; s <= tr.speed_stage_count; ++s) {
      if (notch_mode(tr.brake_setting(t, s)) == 0) continue;
      Unbraked u{t, s, 0, 0, 0, 0};
      for (const auto [j, k] : vehicles_of_train(tr, t)) {
        ++u.of;
        if (notch_kind(bp.brake_kind(bp.type_brake_set(k)))) continue;
        if (u.vehicles++ == 0) {
          u.vehicle = j;
          u.type = k;
        }
      }
      if (u.vehicles > 0) unbraked.note(u);
    }
  if (!unbraked.any()) return;
  const Unbraked& u = unbraked.first();
  const std::int32_t set = bp.type_brake_set(u.type);
  CheckedFile(ctx, vehicle_organization_file, ctx.control.unit_vehicle_organization)
      .warn(stage_record(u.train, u.stage),
            {"brake command " + value_text(tr.brake_setting(u.train, u.stage)) + ", a notch brake, on " +
                 std::to_string(u.vehicles) + " of the train's " + std::to_string(u.of) +
                 " vehicles whose brake set is of kind 0 or 1 (the first: vehicle " + std::to_string(u.vehicle) +
                 ", of type " + std::to_string(u.type) + ", brake set " + std::to_string(set) + " of kind " +
                 std::to_string(bp.brake_kind(set)) + " in " +
                 unit_file_name(ctx, ctx.control.unit_brake_parameters, brake_parameters_file) + ")",
             "where modes 200 and 300 take their force from sets of kind 2 or 3 alone" +
                 unbraked.more_alike("train and stage"),
             std::string(u.vehicles == u.of ? "the brake does nothing"
                                            : "the train brakes with its other vehicles alone") +
                 "; probably brake mode 100, the shoe brake whose cylinder a set of kind 0 or 1 gives, or sets of "
                 "kind 2 or 3 (a notch level and a force scale)"});
}

// Whether mode j of type k moves node position 1 along x.
bool moves_node_1_along_x(const VehicleTypeLibrary& v, std::int32_t k, std::int32_t j) {
  double largest = 0.0;
  for (std::int32_t n = 1; n <= v.vehicle_node_count(k); ++n)
    for (std::int32_t c = 1; c <= 3; ++c) largest = std::max(largest, std::fabs(double{v.vehicle_mode_shapes(k, j, n, c)}));
  return std::fabs(double{v.vehicle_mode_shapes(k, j, 1, 1)}) > kNoMotionFraction * largest;
}

// Whether type k has a rigid-body mode that moves node position 1 along x.
bool has_longitudinal_rigid_body_mode(const VehicleTypeLibrary& v, std::int32_t k) {
  for (std::int32_t j = 1; j <= v.vehicle_mode_count(k); ++j)
    if (v.vehicle_mode_frequency(k, j) <= kRigidBodyFrequency && moves_node_1_along_x(v, k, j)) return true;
  return false;
}

// A command that acts on a train's speed: traction (a command between 0 and
// 10) from any speed, braking (below 0, or a brake mode) of a moving train.
bool command_acts(float command, double speed) {
  if (command > 0.0f && command < kBrakeModeCommand) return true;
  return command != 0.0f && speed > 0.0;
}

// Brake and traction commands on trains whose lead vehicle cannot change
// their speed. The train advances with the longitudinal acceleration of its
// lead vehicle's node position 1, which only a rigid-body mode moving that
// node along x carries on from step to step (an elastic mode only vibrates
// about it). Vehicles that no contact law carries stay at rest, which the
// README documents for moving loads; they are not judged here.
void warn_of_commands_on_lead_vehicles_without_longitudinal_mode(RunContext& ctx) {
  const TrainOrganization& tr = ctx.trains;
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (v.vehicle_type_count < 1 || v.contact_type(1) == -1) return;
  struct Fixed {
    std::int32_t train = 0, stage = 0, type = 0;
  };
  FirstFinding<Fixed> fixed;
  for (std::int32_t t = 1; t <= tr.train_count; ++t) {
    const std::int32_t f = tr.train_fleet(t);
    if (tr.fleet_vehicle_count(f) < 1) continue;
    const std::int32_t k = tr.fleet_vehicle_types(f, 1);
    if (!contact_law_carries_vehicle(ctx.solution.contact_option, v.contact_type(k)) ||
        has_longitudinal_rigid_body_mode(v, k))
      continue;
    for (std::int32_t s = 1; s <= tr.speed_stage_count; ++s)
      if (command_acts(tr.brake_setting(t, s), tr.train_speed(t, s))) fixed.note({t, s, k});
  }
  if (!fixed.any()) return;
  const auto [t, s, k] = fixed.first();
  std::vector<std::int32_t> rigid;
  for (std::int32_t j = 1; j <= v.vehicle_mode_count(k); ++j)
    if (v.vehicle_mode_frequency(k, j) <= kRigidBodyFrequency) rigid.push_back(j);
  std::string rigid_text = "none of them a rigid-body mode";
  if (!rigid.empty()) {
    rigid_text = "its rigid-body mode" + std::string(rigid.size() > 1 ? "s" : "");
    for (std::size_t r = 0; r < rigid.size(); ++r)
      rigid_text += (r == 0 ? " " : r + 1 == rigid.size() ? " and " : ", ") + std::to_string(rigid[r]);
    rigid_text += rigid.size() > 1 ? " move it not at all" : " moves it not at all";
  }
  const std::string organization = unit_file_name(ctx, ctx.control.unit_vehicle_organization, vehicle_organization_file);
  CheckedFile(ctx, vehicle_types_file, ctx.control.unit_vehicle_types)
      .warn("type " + std::to_string(k) + ", mode shapes",
            {"no mode among its " + std::to_string(v.vehicle_mode_count(k)) +
                 " that moves node position 1 along x at 0 Hz (" + rigid_text + ")",
             "though it leads train " + std::to_string(t) + ", which has the brake command " +
                 value_text(tr.brake_setting(t, s)) + " in speed stage " + std::to_string(s) + " of " + organization +
                 fixed.more_alike("train and stage") +
                 ": a train's speed follows the longitudinal acceleration of its lead vehicle's node position 1, and "
                 "never changes here, though the brake force acts at the wheels and " +
                 std::string(bare_file_name(res_brake_force_file)) + " reports it",
             "probably the type's longitudinal rigid-body mode left out (a translation along x at 0 Hz, of unit "
             "modal mass)"});
}

}  // namespace

void warn_of_commands_without_effect(RunContext& ctx) {
  warn_of_notch_brakes_without_notch_sets(ctx);
  warn_of_commands_on_lead_vehicles_without_longitudinal_mode(ctx);
}

}  // namespace tb
