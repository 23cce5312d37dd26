#include "interaction/creep_forces.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

using G = ContactGeometryTable;
using C = ContactCoefficientTable;

constexpr std::int32_t kLastUsableRow = G::geometry_offset_count - 1;  // the lookup reads the next row too
constexpr std::int32_t kMiddleYawColumn = (G::geometry_yaw_count + 1) / 2;
constexpr float kCreepModulus = 1.4609375E11f;
constexpr float kConicalModulus = 7.692308E10f;
constexpr float kConicity = 0.05f;
constexpr float kConicalWheelRadius = 1.0E6f;  // transverse radius of a conical tread
constexpr float kConicalRailRadius = 0.3f;

// Column col of the coefficient table at argument x by the three-point
// Lagrange polynomial of the last window of rows that contains x (the
// argument column is strictly ascending and x lies within it).
float interpolate_coefficient(const Array2<float>& table, std::int32_t col, float x) {
  const float* arg = table.data();  // column 1
  const std::int32_t n = C::coefficient_row_count;
  std::int32_t l = static_cast<std::int32_t>(std::upper_bound(arg, arg + n, x) - arg);
  l = std::clamp(l, 1, n - 2);
  float value = 0.0f;
  for (std::int32_t i = l; i <= l + 2; ++i) {
    float term = table(i, col);
    for (std::int32_t p = l; p <= l + 2; ++p) {
      if (p == i) continue;
      term = term * (x - arg[p - 1]);
      term = term / (arg[i - 1] - arg[p - 1]);
    }
    value += term;
  }
  return value;
}

CreepCoefficients kalker_coefficients(const RunContext& ctx, float r, float wheel_radius, float rail_radius,
                                      float nc, float modulus) {
  if (!(nc > 0.0f)) return {};
  const Array2<float>& table = ctx.contact_coefficients.contact_coefficients;
  float g = 4.0f / (r / wheel_radius + 1.0f + r / rail_radius);
  const float lowest = table(1, 1);
  const float highest = table(C::coefficient_row_count, 1);
  if (!(g >= lowest)) g = lowest;  // also an undefined argument
  if (g > highest) g = highest;
  // The ellipse size needs a positive rolling radius; a table whose rolling
  // radius falls to zero or below has no contact ellipse.
  const float rn = r * nc;
  if (!(rn > 0.0f)) return {};
  const float m = interpolate_coefficient(table, 2, g);
  const float n = interpolate_coefficient(table, 3, g);
  const float c11 = interpolate_coefficient(table, 4, g);
  const float c22 = interpolate_coefficient(table, 5, g);
  const float c23 = interpolate_coefficient(table, 6, g);
  const float c33 = interpolate_coefficient(table, 7, g);
  const float ab = std::pow(rn, 2.0f / 3.0f) * 1.0E-6f * m * n;  // product of the ellipse semi-axes
  CreepCoefficients f;
  f.f11 = c11 * modulus * ab;
  f.f22 = c22 * modulus * ab;
  f.f23 = c23 * modulus * std::sqrt(ab) * ab;
  f.f33 = c33 * modulus * ab * ab;
  return f;
}

// Lateral force in track axes and yaw moment of one wheel (side s = +1 first
// wheel, -1 second) from its contact-plane normal force and creep forces.
struct WheelCreepResult {
  float lateral_force;
  float moment;
};

WheelCreepResult wheel_forces(float s, float b, float yaw, float nc, float sin_d, float cos_d, float fx, float fy,
                              float mz) {
  const float t = nc * s * sin_d + fy * cos_d;
  const float m = s * b * (fx + t * yaw) + mz;
  return {t, m};
}

}  // namespace

ContactGeometryRow lookup_contact_geometry_row(const RunContext& ctx, float lateral_offset) {
  const G& g = ctx.contact_geometry;
  const float x = (lateral_offset - g.geometry_offsets(1)) / G::geometry_offset_step + 1.0f;
  std::int32_t r = 1;  // also for an undefined offset
  if (x >= static_cast<float>(kLastUsableRow))
    r = kLastUsableRow;
  else if (x >= 1.0f)
    r = static_cast<std::int32_t>(x);
  auto q = [&](std::int32_t row, std::int32_t quantity) { return g.contact_geometry(row, kMiddleYawColumn, quantity); };
  ContactGeometryRow row;
  row.roll = q(r, 1);
  row.roll_slope = (q(r + 1, 1) - q(r, 1)) / G::geometry_offset_step;
  row.unused_quantity_4 = q(r, 4);
  row.rolling_radius_deviation_1 = q(r, 10);
  row.contact_angle_1 = q(r, 11);
  row.wheel_profile_radius_1 = q(r, 12);
  row.rail_profile_radius_1 = q(r, 13);
  row.rolling_radius_deviation_2 = q(r, 17);
  row.contact_angle_2 = q(r, 18);
  row.wheel_profile_radius_2 = q(r, 19);
  row.rail_profile_radius_2 = q(r, 20);
  return row;
}

CreepCoefficients compute_creep_coefficients(const RunContext& ctx, float rolling_radius,
                                            float wheel_profile_radius, float rail_profile_radius,
                                            float contact_normal_force) {
  return kalker_coefficients(ctx, rolling_radius, wheel_profile_radius, rail_profile_radius, contact_normal_force,
                             kCreepModulus);
}

CreepCoefficients compute_conical_creep_coefficients(const RunContext& ctx, float p, float q,
                                                    float nominal_radius, float contact_normal_force,
                                                    float& rolling_radius) {
  if (!(contact_normal_force > 0.0f)) return {};
  rolling_radius = kConicity * p * q + nominal_radius;
  return kalker_coefficients(ctx, rolling_radius, kConicalWheelRadius, kConicalRailRadius, contact_normal_force,
                             kConicalModulus);
}

void saturate_creep_forces(float friction, float contact_normal_force, float& fx, float& fy, float& mz) {
  if (contact_normal_force < 0.0f) return;
  const float resultant = std::sqrt(fx * fx + fy * fy);
  if (!(resultant > 1.0E-6f)) return;
  const float limit_force = friction * contact_normal_force;
  float limit = limit_force;
  if (!(resultant > 3.0f * friction * contact_normal_force)) {
    const float e = resultant / limit_force;
    limit = limit_force * (e - e * e / 3.0f + e * e * e / 27.0f);
  }
  const float scale = limit / resultant;
  fx *= scale;
  fy *= scale;
  mz *= scale;
}

float creep_rate_step_limit(std::int32_t integration_method) {
  switch (integration_method) {
    case method::runge_kutta:
      return 2.7f;
    case method::newmark:
    case method::wilson_theta:
      return 12.0f;
    default:
      return 1.0f;  // the explicit two-step scheme
  }
}

float creep_pass_velocity_share(std::int32_t integration_method) {
  return integration_method == method::newmark || integration_method == method::wilson_theta ? 0.5f : 0.0f;
}

float creep_pass_share(std::int32_t integration_method, float rate_step) {
  const float share = creep_pass_velocity_share(integration_method);
  return share > 0.0f && rate_step > kCreepRateStepOfPlainPasses ? 1.0f / (1.0f + share * rate_step) : 1.0f;
}

float creep_speed_floor(float time_step, float rate_step_limit, float lateral_rate, float yaw_rate) {
  return std::max(lateral_rate, yaw_rate) * time_step / rate_step_limit;
}

bool compute_creep_forces(const RunContext& ctx, const WheelPairMobility& mobility, float curvature, float lateral,
                          float lateral_rate, float yaw, float yaw_rate, float nominal_radius, float contact_spacing,
                          float speed, float friction, float normal_1, float normal_2, float& lateral_force_1,
                          float& lateral_force_2, float& moment_1, float& moment_2, CreepDampingUse* use) {
  const ContactGeometryRow row = lookup_contact_geometry_row(ctx, lateral);
  const float roll_rate = row.roll_slope * lateral_rate;
  const float b = contact_spacing / 2.0f;
  const float va = std::fabs(speed);
  // A wheel rolls above the rest speed; at it or below it stands (see below).
  const bool rolling = va > rest_speed;
  // Direction of travel: -1 toward decreasing track coordinate. A train that
  // stands keeps the sign of the direction in which it came to rest in its
  // speed of 0 (model/train_organization.h).
  const float sigma = std::signbit(speed) ? -1.0f : 1.0f;

  // The contact of each wheel (index 0 the first): its angle, normal force
  // on the contact plane, rolling radius and Kalker's coefficients.
  struct Contact {
    float s, sin_d, cos_d, nc, r;
    CreepCoefficients f;
  };
  Contact contacts[2];
  for (std::int32_t k = 0; k < 2; ++k) {
    const bool first = k == 0;
    Contact& c = contacts[k];
    c.s = first ? 1.0f : -1.0f;
    const float delta = c.s * row.roll + (first ? row.contact_angle_1 : row.contact_angle_2);
    c.sin_d = std::sin(delta);
    c.cos_d = std::cos(delta);
    c.nc = (first ? normal_1 : normal_2) * c.cos_d + c.s * (first ? lateral_force_1 : lateral_force_2) * c.sin_d;
    c.r = (first ? row.rolling_radius_deviation_1 : row.rolling_radius_deviation_2) + nominal_radius;
    c.f = kalker_coefficients(ctx, c.r, first ? row.wheel_profile_radius_1 : row.wheel_profile_radius_2,
                              first ? row.rail_profile_radius_1 : row.rail_profile_radius_2, c.nc, kCreepModulus);
  }

  // The rolling speed that the creepages take: the train's, but no less
  // than the floor of creep_speed_floor. The creepages of the wheelset's own
  // motion, its lateral, roll and yaw rates over the rolling speed, make the
  // creep law a damper of the pair's lateral motion (f22 over the speed,
  // through the cosine of the contact angle on each side, and through the
  // roll that the offset brings) and of its yaw (f11 b^2 over the speed);
  // below the floor the step could not follow it. There the creepages take
  // the floor, and those of the travel itself, slips that scale with the
  // train's speed, shrink with it: the creep forces are those of rolling at
  // the floor with every slip of the travel in proportion to the train's
  // speed, steady and bounded by those of the running train, and they pass
  // into those of a standing wheel at the rest speed (the spin of rolling,
  // a ratio of two slips that both scale with V, keeps its value; the other
  // slips of the travel have all but vanished there).
  bool slow = false;
  float v_ref = va;
  if (rolling) {
    float lateral_damping = 0.0f, yaw_damping = 0.0f;
    for (const Contact& c : contacts) {
      lateral_damping += c.f.f22 * c.cos_d * std::fabs(c.cos_d + row.roll_slope * (b * c.sin_d + c.r * c.cos_d));
      yaw_damping += c.f.f11 * b * b;
    }
    // Pairs whose lateral and yaw motions are orthogonal in the modes (a
    // complete modal model) have no coupled terms, and no root to take.
    float lateral_rate = lateral_damping * mobility.lateral, yaw_rate = yaw_damping * mobility.yaw;
    if (mobility.lateral_yaw != 0.0f || mobility.yaw_lateral != 0.0f) {
      const float coupled = std::sqrt(lateral_damping * yaw_damping);
      lateral_rate += coupled * mobility.lateral_yaw;
      yaw_rate += coupled * mobility.yaw_lateral;
    }
    // A pair whose rate times step is within what plain passes follow lies
    // above every scheme's floor and takes the law as it is.
    const float dt = ctx.solution.time_step;
    if (std::max(lateral_rate, yaw_rate) * dt > kCreepRateStepOfPlainPasses * va) {
      slow = true;
      const float floor =
          creep_speed_floor(dt, creep_rate_step_limit(ctx.solution.integration_method), lateral_rate, yaw_rate);
      v_ref = std::max(va, floor);
      if (use != nullptr) *use = {floor, lateral_rate * dt / v_ref, yaw_rate * dt / v_ref};
    }
  }
  const float travel = slow ? va / v_ref : 1.0f;  // 1 at and above the floor

  for (std::int32_t wheel = 1; wheel <= 2; ++wheel) {
    const bool first = wheel == 1;
    const Contact& c = contacts[wheel - 1];
    const float s = c.s, sin_d = c.sin_d, cos_d = c.cos_d, nc = c.nc, r = c.r;
    const CreepCoefficients& f = c.f;
    float& lateral_force = first ? lateral_force_1 : lateral_force_2;
    float& moment = first ? moment_1 : moment_2;

    // Kalker's coefficients hold for rolling toward increasing coordinate:
    // rolling the other way is its mirror image, in which the coupling of
    // spin and lateral creep changes sign.
    const float f23 = sigma * f.f23;
    float fx = 0.0f, fy = 0.0f, mz = 0.0f;
    if (rolling) {
      // Creepages: slip velocities over the rolling speed. The slips that
      // come from the travel itself turn with its direction: the yaw angle's
      // lateral slip V*yaw, the rolling-radius slip (1 - r/r0)*V, and the
      // slips of the track turning at V*curvature in a curve and of the
      // wheel's spin V/r0. Those of the wheel's own motion (yaw rate,
      // lateral and roll rates) do not. The track's turning adds to the
      // wheelset's yaw rate alike for both wheels: in the longitudinal
      // creepage through the lever s*b of each wheel, in the spin
      // -(yaw rate/|V| + curvature)*cos(delta) unchanged from one wheel to
      // the other.
      const float eta = roll_rate * b * sin_d / v_ref + (roll_rate * r + yaw * speed + lateral_rate) * cos_d / v_ref;
      const float xi = (-s * b * yaw_rate - (1.0f - r / nominal_radius) * speed) / v_ref +
                       sigma * s * curvature * (r * sin_d * cos_d * std::cos(yaw) - b) * travel;
      const float omega = -(yaw_rate / v_ref + sigma * curvature) * cos_d - sigma * s * sin_d / nominal_radius;
      fx = f.f11 * xi;
      fy = f.f22 * eta + f23 * omega;
      mz = f.f33 * omega - f23 * eta;
    } else {
      // A standing wheel. Its creepages, slip velocities over a rolling
      // speed of 0, are no numbers: at rest the travel slips nothing (V*yaw,
      // (1 - r/r0)*V, the spin V/r0 are all 0), and the wheel's own lateral,
      // yaw and roll rates move a contact that sticks, elastically, which no
      // creep law describes; over a small speed they would pass for huge
      // creepages and the forces would saturate back and forth at every step.
      // What a standing wheel has is the traction that its rolling left in
      // the sticking contact: as the speed falls, the steady creep forces keep
      // their values (the creepages of the travel are ratios of two slips
      // that both scale with V), and the contact sticks with them as it
      // stops. Of these, the law keeps the spin of rolling along the track on
      // the inclined contact, -(curvature*cos(delta) + s*sin(delta)/r0) in
      // the direction it rolled: it takes nothing from the wheelset's yaw or
      // motion, and from its offset only the contact angle; on a coned tread
      // its lateral force takes up most of the lateral part of the normal
      // force, as it does in rolling (a centred pair on a straight track,
      // whose steady rolling has this creepage alone, keeps its forces as it
      // stops). The lateral and longitudinal creepages of the yaw angle and
      // of the offset's rolling-radius difference are left out: taken at the
      // wheelset's position as it stands, without the rates over V that damp
      // them in rolling, they are the circulatory forces of the kinematic
      // oscillation with nothing to damp them, and a standing wheelset would
      // hunt on the spot (the example braked to rest: lateral forces of 63 kN
      // at a wheel pair within 5 s). The longitudinal creepage of a curve's
      // path difference goes with them: in steady curving the offset's
      // rolling-radius difference balances it.
      const float omega = -(sigma * curvature) * cos_d - sigma * s * sin_d / nominal_radius;
      fy = f23 * omega;
      mz = f.f33 * omega;
    }
    saturate_creep_forces(friction, nc, fx, fy, mz);
    const WheelCreepResult out = wheel_forces(s, b, yaw, nc, sin_d, cos_d, fx, fy, mz);
    lateral_force = out.lateral_force;
    moment = -out.moment;
  }
  return slow;
}

void compute_wheel_creep_forces_variant(const RunContext& ctx, std::int32_t wheel, float lateral,
                                        float lateral_rate, float lateral_acceleration, float yaw,
                                        float yaw_rate, float& roll, float& roll_rate, float& roll_acceleration,
                                        float nominal_radius, float contact_spacing, float speed, float friction,
                                        float normal_force, float& lateral_force, float& moment) {
  const float va = std::fabs(speed);
  if (!(va > rest_speed)) return;
  const float mirror = speed < 0.0f ? -1.0f : 1.0f;
  const float y = mirror * lateral;
  const float y_rate = mirror * lateral_rate;
  const float s = wheel == 1 ? 1.0f : -1.0f;
  const float b = contact_spacing / 2.0f;

  const float r = nominal_radius + s * kConicity * y;
  const float delta = s * (kConicity * y + roll) + kConicity;
  const float sin_d = std::sin(delta);
  const float cos_d = std::cos(delta);
  const float nc = normal_force * cos_d + s * (mirror * lateral_force) * sin_d;
  const CreepCoefficients f = kalker_coefficients(ctx, r, kConicalWheelRadius, kConicalRailRadius, nc, kConicalModulus);
  const float eta = roll_rate * b * sin_d / va + (roll_rate * r + yaw * va + y_rate) * cos_d / va;
  const float xi = (-s * b * yaw_rate - (1.0f - r / nominal_radius) * va) / va;
  const float omega = (-yaw_rate / va) * cos_d - s * sin_d / nominal_radius;
  float fx = f.f11 * xi;
  float fy = f.f22 * eta + f.f23 * omega;
  float mz = f.f33 * omega - f.f23 * eta;
  saturate_creep_forces(friction, nc, fx, fy, mz);
  const WheelCreepResult out = wheel_forces(s, b, yaw, nc, sin_d, cos_d, fx, fy, mz);
  lateral_force = mirror * out.lateral_force;
  moment = -out.moment;

  const float roll_per_offset = kConicity / b;
  roll += roll_per_offset * lateral;
  roll_rate += roll_per_offset * lateral_rate;
  roll_acceleration += roll_per_offset * lateral_acceleration;
}

}  // namespace tb
