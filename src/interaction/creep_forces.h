// Tangential wheel-rail forces of a wheel pair: Kalker's linear creep theory
// with the Shen-Hedrick-Elkins saturation at the friction limit, on the
// contact geometry of "Geometry.dat" and the coefficients of
// "WormCoeefficient.dat".
#pragma once

#include <cstdint>

#include "model/run_context.h"

namespace tb {

// The contact geometry of a wheel pair at one lateral offset (middle yaw
// column, no interpolation between rows).
struct ContactGeometryRow {
  float roll = 0.0f;        // quantity 1, rad
  float roll_slope = 0.0f;  // d(quantity 1)/d(offset) from the next row, rad/m
  float unused_quantity_4 = 0.0f;  // quantity 4 as read, which no force law takes
  // Per wheel of the pair (1 first, 2 second): rolling radius minus 0.42 m,
  // contact angle (rad), transverse radii of wheel profile and rail head (m).
  float rolling_radius_deviation_1 = 0.0f, contact_angle_1 = 0.0f;
  float wheel_profile_radius_1 = 0.0f, rail_profile_radius_1 = 0.0f;
  float rolling_radius_deviation_2 = 0.0f, contact_angle_2 = 0.0f;
  float wheel_profile_radius_2 = 0.0f, rail_profile_radius_2 = 0.0f;
};

// Kalker's creep coefficients of one contact (N; f23 N*m, f33 N*m^2).
struct CreepCoefficients {
  float f11 = 0.0f, f22 = 0.0f, f23 = 0.0f, f33 = 0.0f;
};

// Row r = INT((dy - first offset)/1.0E-4 + 1), kept within 1..240 (the row
// after it gives the roll slope).
ContactGeometryRow lookup_contact_geometry_row(const RunContext& ctx, float lateral_offset);

// Kalker's coefficients of a contact with rolling radius r, transverse radii
// of wheel and rail and normal force nc on the contact plane; all 0 when
// nc <= 0. No run path calls it: compute_creep_forces forms its own.
CreepCoefficients compute_creep_coefficients(const RunContext& ctx, float rolling_radius,
                                            float wheel_profile_radius, float rail_profile_radius,
                                            float contact_normal_force);

// The same for a conical wheel (transverse radii 1.0E6 and 0.3 m, shear
// modulus 7.692308E10) of rolling radius 0.05*p*q + r0, which is returned in
// rolling_radius when nc > 0. No run path calls it.
CreepCoefficients compute_conical_creep_coefficients(const RunContext& ctx, float p, float q,
                                                    float nominal_radius, float contact_normal_force,
                                                    float& rolling_radius);

// Shen-Hedrick-Elkins saturation: the resultant F of fx, fy is limited to
// mu*N*(e - e^2/3 + e^3/27), e = F/(mu*N), and to mu*N beyond e = 3; fx, fy
// and mz are scaled by the same factor. Nothing is scaled for N < 0 or
// F <= 1.0E-6.
void saturate_creep_forces(float friction, float contact_normal_force, float& fx, float& fy, float& mz);

// The creep law and the time step. A creepage is a slip velocity over the
// rolling speed V, so the creep law damps a wheel pair's lateral motion
// relative to the rail with a coefficient of lateral_damping / V (N*s/m;
// Kalker's f22 of both wheels, through their contact angles) and its yaw
// with yaw_damping / V (N*m*s; f11 b^2 of both wheels). Through the
// vehicle's modes that motion decays at a rate of at most
// damping * mobility / V (WheelPairMobility), which grows without bound as a
// train slows to rest. Each integration scheme follows such a decay up to a
// rate times time step of its own, creep_rate_step_limit; below the speed at
// which the pair's rate reaches it, the floor speed of creep_speed_floor,
// the creepages take the floor in place of the rolling speed: the step
// follows the creep law down to the floor and takes the largest damping it
// follows below it, so that the forces stay steady and bounded where the
// scheme would swing or blow up. The floor is proportional to the time step
// and comes from the case itself, its creep coefficients, vehicle modes and
// scheme.
//
// The limits, measured on the example's car running alone at constant
// speeds of 3 to 20 km/h over the example's bridge with its irregularity,
// against the same case at 5E-5 and 2.5E-5 s (where no floor acts; rates
// times time step as creep_speed_floor estimates them):
// - The explicit two-step scheme takes the velocity at the step's end from
//   the accelerations before it, as a two-step Adams-Bashforth formula does,
//   and is stable to a rate times step of 1: the law's peaks to 0.1 % at 1.0,
//   2 to 5 % off at 1.05 and 40 to 90 % at 1.1.
// - Fourth-order Runge-Kutta is stable on the negative real axis to 2.785:
//   the law's peaks to 0.4 % up to 2.8 at 3 km/h, 1.5 % off at 2.9, blown up
//   at 3.0; its limit is taken at 2.7, under the bound's few per cent. (Its
//   trains stand still through the four evaluations of a step, so at long
//   steps a stiff creep damping also feels the rails' motion to first order:
//   at 20 km/h and 1E-3 s, a rate times step of 1.9, its peaks are 2 % off.)
// - Newmark and Wilson-theta take the contact forces of a pass at the state
//   of the pass before, and a change of a pair's creep force moves its
//   velocity at the step's end by time_step/2 per unit of modal
//   acceleration: plain passes leave the error of the one before times
//   rate * time_step / 2, swing between two states beyond 2 and settle
//   within the pass limit only to about 1. Beyond 1 the passes therefore
//   take the creep damping implicitly (creep_pass_velocity_share): a pass
//   takes of the change of the law's forces only the share that solves the
//   step's equation of the pair's motion, linearised, 1/(1 + rate *
//   time_step / 2). The passes then converge to the law's own forces at each
//   step: the law's peaks to 0.1 % at rates times step of 1.2 to 64, every
//   step converging up to 12 (one step in 80 000 at 16, a hundred at 32).
//   Their limit is 12: at the example's time step of 2.0E-4 s Newmark and
//   Wilson-theta follow the creep law of its cars down to 0.18 m/s.
float creep_rate_step_limit(std::int32_t integration_method);

// The share of the velocity change of a step that a change of a modal force
// makes, per unit of modal acceleration and time step, in the schemes whose
// passes take the creep damping implicitly: 1/2 for Newmark (gamma = 1/2)
// and for Wilson-theta (its velocity takes the mean of the accelerations at
// both ends of the step); 0 for the schemes without passes that could (the
// explicit two-step scheme, whose passes change the accelerations alone, and
// Runge-Kutta).
float creep_pass_velocity_share(std::int32_t integration_method);

// The rate times time step up to which the equilibrium passes follow the
// creep damping without taking it implicitly: each pass then leaves at most
// half the change of the pass before.
inline constexpr float kCreepRateStepOfPlainPasses = 1.0f;

// The lowest rolling speed (m/s) that the creepages of a rolling wheel pair
// take: the speed at which the larger of its decay rates, lateral_rate and
// yaw_rate (1/s at a speed of 1 m/s, that is m/s^2), times the time step
// reaches the scheme's rate_step_limit.
float creep_speed_floor(float time_step, float rate_step_limit, float lateral_rate, float yaw_rate);

// The share of the change of the creep law's forces that a pass of
// Newmark or Wilson-theta takes of a slow pair whose rate times step (over
// the rolling speed its creepages took) is rate_step: 1 within the 1 that
// plain passes follow; beyond it 1/(1 + share * rate_step), the share of
// creep_pass_velocity_share, which solves the step's equation of the pair's
// motion under the creep damping, linearised.
float creep_pass_share(std::int32_t integration_method, float rate_step);

// Lateral forces and yaw moments of both wheels of a pair. On entry t1, t2
// hold the lateral forces of the previous evaluation; on return the new
// lateral forces in track axes, and m1, m2 the moments about the vertical
// axis with reversed sign. Arguments: track curvature, lateral displacement
// and velocity of the first rail point relative to its wheel, the same for
// the yaw, nominal wheel radius, twice the lateral half-spacing of the
// contacts, train speed (negative toward decreasing track coordinate),
// friction coefficient, normal forces. The first wheel is the one on rail 1
// (at negative lateral coordinate). A run toward decreasing coordinate is the
// mirror image of a forward one: with yaw and yaw rate reversed it gives the
// same lateral forces and reversed moments. Below the floor of
// creep_speed_floor (mobility: the pair's; the limit: the run's scheme's) the
// creepages take the floor for the rolling speed, and the slips of the travel
// shrink with the train's speed. A wheel of a train at the rest speed or below
// (model/train_organization.h) stands: its creep forces are those of the
// spin of rolling on its inclined contact alone, in the direction that the
// sign of the speed (of 0 as well) gives. Returns whether the pair was slow:
// its decay rate times the time step beyond the 1 that plain passes follow
// (then `use`, where given, tells how the law met the step); a pair that is
// not lies above every scheme's floor and takes the law of steady rolling as
// it is.
bool compute_creep_forces(const RunContext& ctx, const WheelPairMobility& mobility, float curvature, float lateral,
                          float lateral_rate, float yaw, float yaw_rate, float nominal_radius, float contact_spacing,
                          float speed, float friction, float normal_1, float normal_2, float& lateral_force_1,
                          float& lateral_force_2, float& moment_1, float& moment_2,
                          CreepDampingUse* use = nullptr);

// One wheel (1 or 2) of a conical wheel pair of conicity 0.05, without the
// geometry table and without curvature: rolling radius r0 + s*0.05*y, contact
// angle s*(0.05*y + roll) + 0.05. Acts only above the rest speed; running
// backwards mirrors the lateral inputs and the lateral force. Afterwards the
// roll angle, rate and acceleration grow by 0.05/b times the lateral
// displacement, velocity and acceleration (the roll of the coned wheelset).
// No run path calls this variant of compute_creep_forces.
void compute_wheel_creep_forces_variant(const RunContext& ctx, std::int32_t wheel, float lateral,
                                        float lateral_rate, float lateral_acceleration, float yaw,
                                        float yaw_rate, float& roll, float& roll_rate, float& roll_acceleration,
                                        float nominal_radius, float contact_spacing, float speed, float friction,
                                        float normal_force, float& lateral_force, float& moment);

}  // namespace tb
