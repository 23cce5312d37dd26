#include "input/train_organization.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "input/array_reads.h"
#include "input/checks.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"
#include "platform/texts.h"

namespace tb {

namespace {

// A check of this reader prints its own line (when it has one), then the
// data-error line of the file and the line that names the record and the
// value, and stops.
[[noreturn]] void organization_error(RunContext& ctx, std::string_view message, const std::string& record,
                                     const std::string& problem) {
  if (!message.empty()) ctx.console.list_line({message});
  stop_with_bad_value(ctx, vehicle_organization_file, ctx.control.unit_vehicle_organization, record, problem);
}

// Every record of the file is needed.
void check_organization_read(RunContext& ctx, std::int32_t status, const RecordName& record) {
  check_read_status(ctx, status, vehicle_organization_file, ctx.control.unit_vehicle_organization, record);
}

// Allocates, zeroed, every per-train, per-vehicle and per-wheelset array that
// the stages, the wheel-rail interaction, the brakes and the results fill.
// The tables take the train and stage counts of the train header, the
// largest vehicle count of the fleets and the extents of the vehicle types
// (the largest counts that their records give).
void allocate_train_arrays(RunContext& ctx) {
  TrainOrganization& t = ctx.trains;
  const VehicleTypeLibrary& v = ctx.vehicles;
  const std::int32_t nt = t.train_count;
  const std::int32_t ns = t.speed_stage_count;
  const std::int32_t mv = t.max_vehicles_per_fleet;
  const std::int32_t types = v.vehicle_type_count;
  const std::int32_t nw = v.max_wheelsets_per_type;
  const std::string counts = "train header: " + std::to_string(nt) + " trains of up to " + std::to_string(mv) +
                             " vehicles of up to " + std::to_string(nw) + " wheel entries and " +
                             std::to_string(v.max_outputs_per_type) + " output items, " + std::to_string(ns) +
                             " speed stages";
  const CountSource sized{vehicle_organization_file, ctx.control.unit_vehicle_organization, counts};
  // Per train 2 numbers and 6 per stage; per vehicle slot its brake state
  // and track accelerations, 3 per output item and, per wheel entry, its
  // results, irregularity, cant, curvature and two positions in double (14).
  const double per_vehicle = 3.0 + 3.0 * v.max_outputs_per_type + 14.0 * nw;
  check_tables_fit_memory(ctx, sized, 4.0 * nt * (2.0 + 6.0 * ns + per_vehicle * mv));

  resize_from_counts(ctx, sized, t.train_fleet, nt);
  resize_from_counts(ctx, sized, t.train_track, nt);
  resize_from_counts(ctx, sized, t.train_speed, nt, ns);
  resize_from_counts(ctx, sized, t.train_lead_in, nt, ns);
  resize_from_counts(ctx, sized, t.train_run_out, nt, ns);
  resize_from_counts(ctx, sized, t.brake_state, nt, ns);
  resize_from_counts(ctx, sized, t.brake_time, nt, ns);
  resize_from_counts(ctx, sized, t.brake_setting, nt, ns);
  resize_from_counts(ctx, sized, t.vehicle_brake_state, nt, mv);

  ResultBuffers& r = ctx.results;
  resize_from_counts(ctx, sized, r.vehicle_output_response, nt, mv, v.max_outputs_per_type, 3);
  resize_from_counts(ctx, sized, r.wheelset_result, nt, mv, nw, 5);
  resize_from_counts(ctx, sized, r.wheelset_irregularity_displacement, nt, mv, nw, 3);
  resize_from_counts(ctx, sized, r.wheelset_track_cant, nt, mv, nw);
  resize_from_counts(ctx, sized, r.wheelset_track_curvature, nt, mv, nw);
  resize_from_counts(ctx, sized, r.vehicle_track_acceleration, nt, mv, 2);

  TrainLayout& l = ctx.layout;
  l.wheelset_front_offset.resize(types, nw);
  l.vehicle_type_length.resize(types);
  l.vehicle_type_end_nodes.resize(types, 2);
  resize_from_counts(ctx, sized, l.wheelset_position, nt, mv, nw);
  resize_from_counts(ctx, sized, l.wheelset_start_position, nt, mv, nw);
}

// What no train does, as typed in the train records: a speed above 600 km/h
// (the fastest run of a train on rails is 574.8 km/h, in 2007; service speeds
// stay below 400 km/h), and a prescribed acceleration (a brake command below
// 10) of more than 3 m/s^2 either way: wheel-rail adhesion, a friction
// coefficient of at most about 0.3 on dry rail, gives a train no more than
// 0.3 g, 2.9 m/s^2, of braking or traction. Each gets one warning line, and
// the run goes on.
constexpr float kFastestTrainSpeed = 600.0f;          // km/h
constexpr float kLargestAdhesionAcceleration = 3.0f;  // m/s^2

// A value beyond what a train can have: the train, the speed stage and the
// value.
struct Implausible {
  std::int32_t train = 0, stage = 0;
  float value = 0.0f;
};
using ImplausibleValues = FirstFinding<Implausible>;

// One warning line per kind of implausible value, naming the file, the
// first train and stage, the value and what it probably is.
void warn_of_implausible_trains(RunContext& ctx, const ImplausibleValues& speeds,
                                const ImplausibleValues& accelerations) {
  const std::int32_t unit = ctx.control.unit_vehicle_organization;
  const Implausible& speed = speeds.first();
  const Implausible& acceleration = accelerations.first();
  if (speeds.any())
    warn_of_implausible_value(ctx, vehicle_organization_file, unit, "train " + std::to_string(speed.train),
                              "speed " + value_text(speed.value) + " km/h in speed stage " +
                                  std::to_string(speed.stage),
                              "beyond the " + value_text(kFastestTrainSpeed) + " km/h of any train on rails" +
                                  speeds.more_alike("speed"),
                              "probably a digit too many; the speeds are in km/h");
  if (accelerations.any()) {
    const float a = acceleration.value;
    warn_of_implausible_value(
        ctx, vehicle_organization_file, unit, "train " + std::to_string(acceleration.train),
        "brake command " + value_text(a) + " in speed stage " + std::to_string(acceleration.stage) + ", " +
            (a < 0.0f ? "a deceleration" : "an acceleration") + " of " + value_text(std::fabs(a)) + " m/s^2",
        "beyond the " + value_text(kLargestAdhesionAcceleration) + " m/s^2 that wheel-rail adhesion gives a train" +
            accelerations.more_alike("command"),
        "probably a misplaced decimal point (" + rounded_text(a / 10.0) +
            " m/s^2); a command below 10 is the train's acceleration along its direction of travel in m/s^2, "
            "negative to brake");
  }
}

// A brake command of 10 or more selects the brake mode of its integer part,
// and only the modes 100 (shoe brake), 200 and 300 (notch brakes) exist: any
// other such command would run the stage without a brake, as if none were
// given. A command below 10 is an acceleration in m/s^2.
void check_brake_command(RunContext& ctx, std::int32_t train, std::int32_t stage) {
  const float command = ctx.trains.brake_setting(train, stage);
  if (!(command >= kBrakeModeCommand)) return;
  for (float mode : {100.0f, 200.0f, 300.0f})
    if (command >= mode && command < mode + 1.0f) return;
  organization_error(ctx, {}, "train " + std::to_string(train),
                     "brake command " + value_text(command) + " in speed stage " + std::to_string(stage) +
                         ", must be below 10 (an acceleration in m/s^2) or select one of the brake modes 100, 200 "
                         "and 300 (its integer part)");
}

}  // namespace

void read_train_organization(RunContext& ctx) {
  TrainOrganization& o = ctx.trains;
  UnitTable& units = ctx.units;
  const std::int32_t unit = ctx.control.unit_vehicle_organization;

  units.rewind(unit);
  read_record(ctx, vehicle_organization_file, unit, {o.fleet_count, o.max_vehicles_per_fleet}, "fleet header");
  // A fleet has one vehicle at least, so fleets need a largest count of 1 or more.
  const std::int32_t fewest_largest = o.fleet_count > 0 ? 1 : 0;
  if (o.fleet_count < 0 || o.max_vehicles_per_fleet < fewest_largest)
    organization_error(ctx, {}, "fleet header",
                       o.fleet_count < 0 ? std::to_string(o.fleet_count) + " fleets, must be 0 or more"
                                         : "largest vehicle count " + std::to_string(o.max_vehicles_per_fleet) +
                                               ", must be " + std::to_string(fewest_largest) + " or more");
  check_count_fits_file(ctx, vehicle_organization_file, unit, "fleet header", "fleet count", o.fleet_count);
  const std::size_t fleet_count_line = last_read_line(units, unit);
  const CountSource fleets{vehicle_organization_file, unit, "fleet header"};
  resize_from_counts(ctx, fleets, o.fleet_vehicle_count, o.fleet_count);
  // The header's largest vehicle count only bounds the fleets: the type
  // table, and every per-vehicle table of the trains and of the integration
  // after it, takes the largest count that a fleet has, so that a largest
  // count declared far beyond the fleets costs neither memory nor work in
  // the time steps.
  const std::int32_t declared_largest = o.max_vehicles_per_fleet;
  std::vector<std::vector<std::int32_t>> types_of_fleet(static_cast<std::size_t>(o.fleet_count));
  std::int32_t largest = 0;
  for (std::int32_t f = 1; f <= o.fleet_count; ++f) {
    const std::string fleet = "fleet " + std::to_string(f);
    // The count stands on a line of its own: types typed after it would be
    // left unread, and the type list taken from the lines after it.
    read_record(ctx, vehicle_organization_file, unit, {o.fleet_vehicle_count(f)},
                counted_entry("fleet", f, o.fleet_count, fleet_count_line, "vehicle count"),
                "the vehicle count stands alone on its line; the fleet's vehicle types go on the next line, front "
                "to rear");
    const std::size_t count_line = last_read_line(units, unit);
    const std::int32_t count = o.fleet_vehicle_count(f);
    // A fleet of no vehicles would put a train of nothing on its track.
    if (count > declared_largest || count < 1)
      organization_error(ctx, count < 1 ? std::string_view{} : text::too_many_vehicles_in_fleet,
                         fleet + ", vehicle count",
                         std::to_string(count) + ", must be 1 to " + std::to_string(declared_largest) +
                             " (the fleet header's largest)");
    check_count_fits_file(ctx, vehicle_organization_file, unit, fleet + ", vehicle count", "vehicle count", count);
    std::vector<std::int32_t>& types = types_of_fleet[static_cast<std::size_t>(f - 1)];
    types.assign(static_cast<std::size_t>(count), 0);
    const CountedRecord type_list = counted("vehicle type", count, count_line, 1, fleet);
    read_record(ctx, vehicle_organization_file, unit, {std::span<std::int32_t>(types)}, type_list);
    largest = std::max(largest, count);
  }
  o.max_vehicles_per_fleet = largest;
  resize_from_counts(ctx, fleets, o.fleet_vehicle_types, o.fleet_count, largest);
  for (std::int32_t f = 1; f <= o.fleet_count; ++f) {
    const std::vector<std::int32_t>& types = types_of_fleet[static_cast<std::size_t>(f - 1)];
    for (std::size_t j = 0; j < types.size(); ++j)
      o.fleet_vehicle_types(f, static_cast<std::int32_t>(j + 1)) = types[j];
  }

  // Every vehicle of a fleet names a type that a record of the library
  // describes (a type without one has no nodes, wheels or modes: the train
  // would run as nothing); the positions beyond a fleet's own count hold 0
  // and name nothing.
  const VehicleTypeLibrary& lib = ctx.vehicles;
  for (std::int32_t f = 1; f <= o.fleet_count; ++f)
    for (std::int32_t j = 1; j <= o.fleet_vehicle_count(f); ++j) {
      const std::int32_t type = o.fleet_vehicle_types(f, j);
      const std::string record = "fleet " + std::to_string(f) + ", vehicle types";
      const std::string vehicle = "type " + std::to_string(type) + " of vehicle " + std::to_string(j);
      if (type < 1 || type > lib.vehicle_type_count)
        organization_error(ctx, text::fleet_vehicle_type_not_defined, record,
                           vehicle + ", must be 1 to " + std::to_string(lib.vehicle_type_count) +
                               " (the vehicle library's types)");
      if (lib.vehicle_type_described(type) != 1)
        organization_error(ctx, text::fleet_vehicle_type_not_defined, record,
                           vehicle + ", which no type record of " +
                               unit_file_name(ctx, ctx.control.unit_vehicle_types,
                                              vehicle_types_file) +
                               " describes");
    }

  read_record(ctx, vehicle_organization_file, unit, {o.train_count, o.speed_stage_count}, "train header");
  // A run integrates its speed stages one after the other: without a stage
  // it would compute nothing and recover the bridge responses of whatever
  // modal-coordinate file an earlier run left.
  if (o.train_count < 0 || o.speed_stage_count < 1)
    organization_error(ctx, {}, "train header",
                       o.train_count < 0 ? std::to_string(o.train_count) + " trains, must be 0 or more"
                                         : std::to_string(o.speed_stage_count) + " speed stages, must be 1 or more");
  check_count_fits_file(ctx, vehicle_organization_file, unit, "train header", "train count", o.train_count);
  const std::size_t train_count_line = last_read_line(units, unit);
  allocate_train_arrays(ctx);

  // The speeds are read as single-precision km/h and converted to m/s in
  // single precision; the table keeps them in double for the train advance.
  const std::int32_t stages = o.speed_stage_count;
  Array1<float> speed_kmh(o.train_count > 0 ? stages : 0);
  ImplausibleValues too_fast, beyond_adhesion;
  for (std::int32_t t = 1; t <= o.train_count; ++t) {
    speed_kmh.fill(0.0f);
    const std::int32_t status =
        read_list(units, unit,
                  {o.train_fleet(t), o.train_track(t), array_run(speed_kmh, 1, stages, 1),
                   array_run(o.train_lead_in, 2, stages, t, 1), array_run(o.train_run_out, 2, stages, t, 1),
                   array_run(o.brake_setting, 2, stages, t, 1), array_run(o.brake_time, 2, stages, t, 1)});
    for (std::int32_t s = 1; s <= stages; ++s) o.train_speed(t, s) = speed_kmh(s) / 3.6f;  // km/h to m/s
    const std::string train = "train " + std::to_string(t);
    check_organization_read(ctx, status, counted_entry("train", t, o.train_count, train_count_line));
    // The speed stage count of the train header sets the record's length:
    // five values a stage after the fleet and the track.
    check_record_ends_its_line(ctx, vehicle_organization_file, unit,
                               counted("speed stage", stages, train_count_line, 5, train));
    // A train runs from the first control point of its track towards the
    // last; the stage set-up turns the direction for a track laid the other
    // way. A speed against that direction would take the train away from the
    // track and never over it. A speed of 0 is a train at rest, which a
    // traction command may start.
    for (std::int32_t s = 1; s <= stages; ++s)
      if (speed_kmh(s) < 0.0f)
        organization_error(ctx, {}, train,
                           "speed " + value_text(speed_kmh(s)) + " km/h in speed stage " + std::to_string(s) +
                               ", must be 0 or more (a train runs from its track's first control point towards "
                               "the last)");
    for (std::int32_t s = 1; s <= stages; ++s) {
      check_brake_command(ctx, t, s);
      // The brake time counts from the stage's start: a brake mode acts from
      // it, and a train at rest releases its brake after it.
      if (!(o.brake_time(t, s) >= 0.0f))
        organization_error(ctx, {}, train,
                           "brake time " + value_text(o.brake_time(t, s)) + " s in speed stage " + std::to_string(s) +
                               ", must be 0 or more (seconds from the stage's start)");
      if (speed_kmh(s) > kFastestTrainSpeed) too_fast.note({t, s, speed_kmh(s)});
      const float command = o.brake_setting(t, s);
      if (command < kBrakeModeCommand && std::fabs(command) > kLargestAdhesionAcceleration)
        beyond_adhesion.note({t, s, command});
    }
  }
  check_nothing_after_last_record(
      ctx, vehicle_organization_file, unit,
      o.train_count > 0 ? RecordName(counted_entry("train", o.train_count, o.train_count, train_count_line))
                        : RecordName("train header"));

  for (std::int32_t t = 1; t <= o.train_count; ++t)
    if (o.train_fleet(t) < 1 || o.train_fleet(t) > o.fleet_count)
      organization_error(
          ctx, text::fleet_not_defined, "train " + std::to_string(t),
          "fleet " + std::to_string(o.train_fleet(t)) + ", must be 1 to " + std::to_string(o.fleet_count));
  for (std::int32_t t = 1; t <= o.train_count; ++t)
    if (o.train_track(t) < 1 || o.train_track(t) > ctx.track.track_count)
      organization_error(ctx, text::track_not_defined, "train " + std::to_string(t),
                         "track " + std::to_string(o.train_track(t)) + ", must be 1 to " +
                             std::to_string(ctx.track.track_count) + " (the tracks of Rails_Location.dat)");

  warn_of_implausible_trains(ctx, too_fast, beyond_adhesion);
  units.close(unit);
}

}  // namespace tb
