#include "input/brake_parameters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "input/input_paths.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"

namespace tb {

namespace {

constexpr std::string_view kLabel = bare_file_name(brake_parameters_file);
// The kinds of brake set: 0 and 1 give a shoe brake's force scale by five
// values, 2 and 3 a notch level and a force scale, and split a notch brake's
// force between the wheels and the vehicle each its own way.
constexpr std::int32_t kLastFiveValueKind = 1;
constexpr std::int32_t kLastBrakeKind = 3;

}  // namespace

void read_brake_parameters(RunContext& ctx) {
  TrainOrganization& tr = ctx.trains;
  bool needed = false;
  for (std::int32_t s = 1; s <= tr.speed_stage_count; ++s)
    for (std::int32_t t = 1; t <= tr.train_count; ++t)
      if (tr.brake_setting(t, s) >= kBrakeModeCommand) needed = true;
  if (!needed) return;

  BrakeParameters& bp = ctx.brakes;
  const std::int32_t unit = ctx.control.unit_brake_parameters;
  // The brake modes need the file: one that is not there stops the run as
  // not found (and is not created).
  check_read_status(
      ctx, ctx.units.open(unit, input_file_name(ctx.control, brake_parameters_file), OpenMode::old, UnitForm::text),
      kLabel, unit, "needed by the brake commands of 10 or more");
  // Every record is needed: a record that cannot be read would leave a set
  // undefined or shift the per-type records.
  auto read = [&](std::initializer_list<ReadTarget> targets, const RecordName& record, std::string_view layout) {
    read_record(ctx, kLabel, unit, targets, record, layout);
  };

  read({bp.brake_set_count}, "number of brake sets", "the number of sets stands on a line of its own");
  const std::int32_t sets = bp.brake_set_count;
  if (sets < 0)
    stop_with_bad_value(ctx, kLabel, unit, "number of brake sets", std::to_string(sets) + ", must be 0 or more");
  check_count_fits_file(ctx, kLabel, unit, "number of brake sets", "brake set count", sets);
  const std::size_t sets_line = last_read_line(ctx.units, unit);
  const CountSource sized{kLabel, unit, "number of brake sets"};
  resize_from_counts(ctx, sized, bp.brake_kind, sets);
  resize_from_counts(ctx, sized, bp.brake_shoe_count, sets);
  resize_from_counts(ctx, sized, bp.brake_shoe_force, sets);
  for (std::int32_t i = 1; i <= sets; ++i) {
    const std::string set = "set " + std::to_string(i);
    read({bp.brake_kind(i)}, counted_entry("set", i, sets, sets_line, "kind"),
         "a set's kind stands on a line of its own, its values on the next");
    const std::int32_t kind = bp.brake_kind(i);
    if (kind < 0 || kind > kLastBrakeKind)
      stop_with_bad_value(ctx, kLabel, unit, counted_entry("set", i, sets, sets_line, "kind"),
                          "kind " + std::to_string(kind) +
                              ", must be 0 or 1 (a shoe brake set: d, p, r, e, n follow) or 2 or 3 (a notch brake "
                              "set: notch level and force scale follow)");
    if (kind <= kLastFiveValueKind) {
      // A set of kind below 2 gives its force scale by the cylinder
      // diameter d, the pressure p, the lever ratio r, the efficiency e and
      // the divisor n: the cylinder force p*pi*d^2/4 times r*e, over n,
      // times 1.0E-6.
      float d = 0.0f, p = 0.0f, r = 0.0f, e = 0.0f, n = 0.0f;
      read({d, p, r, e, n}, counted_entry("set", i, sets, sets_line, "values d, p, r, e, n"),
           "the five values of a set of kind 0 or 1 stand on one line, the next set's kind on the next");
      bp.brake_shoe_count(i) = n;
      bp.brake_shoe_force(i) = ((((p * 0.7853981f) * r) * e) * d) * d / n * 1.0E-6f;
    } else {
      read({bp.brake_shoe_count(i), bp.brake_shoe_force(i)},
           counted_entry("set", i, sets, sets_line, "notch level and force scale"),
           "the two values of a set of kind 2 or 3 stand on one line, the next set's kind on the next");
    }
    // The force scale multiplies the brake laws: it must be a finite force
    // (a zero divisor n makes it infinite) that does not push the train.
    if (!(bp.brake_shoe_force(i) >= 0.0f) || !std::isfinite(bp.brake_shoe_force(i) * 1.0E6f))
      stop_with_bad_value(ctx, kLabel, unit, set,
                          "force scale " + value_text(bp.brake_shoe_force(i)) + ", must be finite and 0 or more");
  }

  const std::int32_t types = std::max(ctx.vehicles.vehicle_type_count, 0);
  bp.type_brake_set.resize(types);
  bp.type_brake_set.fill(1);
  bp.type_coupler_spring.resize(types);
  const std::string per_type = "one line a vehicle type: the brake sets of the " + std::to_string(types) +
                               " vehicle type" + (types == 1 ? "" : "s") + ", then their coupler spring ids";
  for (std::int32_t t = 1; t <= types; ++t)
    read({bp.type_brake_set(t)}, "brake set of vehicle type " + std::to_string(t), per_type);
  for (std::int32_t t = 1; t <= types; ++t)
    read({bp.type_coupler_spring(t)}, "coupler spring of vehicle type " + std::to_string(t), per_type);
  check_nothing_after_last_record(ctx, kLabel, unit,
                                  types > 0 ? "coupler spring of vehicle type " + std::to_string(types)
                                            : sets > 0 ? "set " + std::to_string(sets)
                                                       : std::string("number of brake sets"));
  // The brake modes index the sets with these numbers.
  for (std::int32_t t = 1; t <= types; ++t)
    if (bp.type_brake_set(t) < 1 || bp.type_brake_set(t) > bp.brake_set_count)
      stop_with_bad_value(ctx, kLabel, unit, "brake set of vehicle type " + std::to_string(t),
                          std::to_string(bp.type_brake_set(t)) + ", must name one of the file's " +
                              std::to_string(sets) + " brake sets");
}

}  // namespace tb
