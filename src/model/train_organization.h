// TrainOrganization: fleets of vehicle types, trains with their fleet, track
// and per-stage speeds, lead-in and run-out, brake settings and brake state.
//
// The speeds are double precision: the train advance changes them by a * dt at
// every step, only a few units in the last place of a single-precision speed.
// Force routines convert the speed they read to float.
//
// After the reader every fleet's vehicles name types 1..vehicle_type_count
// (positions beyond a fleet's own count hold 0), every train's fleet lies in
// 1..fleet_count and its track in 1..track_count. Every table is zeroed
// before the trains are read.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/array.h"

namespace tb {

// A brake command from this value on selects the brake mode of its integer
// part (100 shoe brake, 200 and 300 notch brakes), which acts from the
// stage's brake time; a command below it is a longitudinal acceleration in
// m/s^2, applied from the stage's start.
inline constexpr float kBrakeModeCommand = 10.0f;

struct TrainOrganization {
  std::int32_t fleet_count = 0;
  // The largest vehicle count of the fleets as read: the second extent of
  // every per-vehicle table of the trains and of the integration. The fleet
  // header's own largest count only bounds the fleets.
  std::int32_t max_vehicles_per_fleet = 0;
  std::int32_t train_count = 0;
  std::int32_t speed_stage_count = 0;
  Array1<std::int32_t> fleet_vehicle_count;   // (fleets)
  Array2<std::int32_t> fleet_vehicle_types;   // (fleets, vehicles) type numbers, front to rear
  Array1<std::int32_t> train_fleet;           // (trains)
  Array1<std::int32_t> train_track;           // (trains)
  // (trains, stages) m/s (km/h in the file); a train that stands has 0,
  // signed as the direction in which it came to rest (-0 toward decreasing
  // track coordinate)
  Array2<double> train_speed;
  Array2<float> train_lead_in;                // (trains, stages) m
  Array2<float> train_run_out;                // (trains, stages) m
  Array2<float> brake_setting;                // (trains, stages) brake command as read (10 or more: a mode)
  Array2<float> brake_time;                   // (trains, stages) s
  Array2<std::int32_t> brake_state;           // (trains, stages) active brake mode
  Array2<float> vehicle_brake_state;          // (trains, vehicles) brake force share
};

// The rest speed (m/s): at it or below a train stands. The brakes hold a
// train that they have brought down to it (the train advance then keeps it
// where it is), the running resistance and the brake forces vanish, the
// wheels' creep forces are those of a standing wheel, the moving harmonic
// load keeps its static value and the watch over a stage's trains counts the
// train at rest. Why 0.01 m/s: a train braked at 0.1 m/s^2 or more would
// run on from it by no more than v^2 / (2 a) = 0.5 mm before it stopped; and
// at it a point of the wheel takes about a second to cross the contact patch
// (about 1 cm long under the example's 66 kN wheel load), many times the
// period of a wheel pair's own lateral and yaw vibrations (a tenth of a
// second and less), so that the creep law of steady rolling, which takes the
// slip as constant while a point crosses the patch, no longer describes the
// contact.
inline constexpr float rest_speed = 0.01f;

// Whether the brakes hold a train at rest: after its brake time of the stage
// (time_since_brake_time above 0, in s) at the rest speed or below. A train
// that its brakes hold stands there for the rest of the stage: its speed is
// 0 from then on, which keeps it held.
inline bool brakes_hold_at_rest(float time_since_brake_time, float speed) {
  return time_since_brake_time > 0.0f && std::fabs(speed) <= rest_speed;
}

}  // namespace tb
