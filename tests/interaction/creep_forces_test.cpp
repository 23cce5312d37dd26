#include "interaction/creep_forces.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>

#include "interaction/contact_table_files.h"
#include "test_support.h"

namespace tb {
namespace {

constexpr double kModulus = 1.4609375E11;
// A wheel pair that no vehicle mode moves: no damping to follow, no floor.
constexpr WheelPairMobility kNoFloor{};

struct Tables {
  test::TestContext t;
  Tables() { test::load_contact_tables(t); }
  // The tables that the example case ships (examples/case).
  explicit Tables(const char* example) {
    const std::filesystem::path from = std::filesystem::path(TRAINBRIDGE_SOURCE_DIR) / example;
    for (const char* name : {"Geometry.dat", "WormCoeefficient.dat"})
      std::filesystem::copy_file(from / name, t.dir.path() / name);
    t->units.open(t->control.unit_worm_coefficients, "WormCoeefficient.dat", OpenMode::old, UnitForm::text);
    read_contact_geometry_table(*t);
    read_contact_coefficient_table(*t);
  }
  const RunContext& ctx() { return *t; }
  float q(int row, int quantity) { return t->contact_geometry.contact_geometry(row, 11, quantity); }
};

TEST(ContactGeometryRow, LookupAtAndBeyondBothEnds) {
  Tables tab;
  const float first = tab.t->contact_geometry.geometry_offsets(1);
  const float last = tab.t->contact_geometry.geometry_offsets(241);
  const struct {
    float dy;
    int row;
  } cases[] = {{first, 1},          {first - 0.01f, 1}, {last + 0.1f, 240}, {last, 240},
               {0.0f, 121},         {first + 2.5E-4f, 3}, {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const auto& c : cases) {
    const ContactGeometryRow r = lookup_contact_geometry_row(tab.ctx(), c.dy);
    EXPECT_EQ(r.roll, tab.q(c.row, 1)) << c.dy;
    EXPECT_EQ(r.roll_slope, (tab.q(c.row + 1, 1) - tab.q(c.row, 1)) / 1.0E-4f) << c.dy;
    EXPECT_EQ(r.unused_quantity_4, tab.q(c.row, 4));
    EXPECT_EQ(r.rolling_radius_deviation_1, tab.q(c.row, 10));
    EXPECT_EQ(r.contact_angle_1, tab.q(c.row, 11));
    EXPECT_EQ(r.wheel_profile_radius_1, tab.q(c.row, 12));
    EXPECT_EQ(r.rail_profile_radius_1, tab.q(c.row, 13));
    EXPECT_EQ(r.rolling_radius_deviation_2, tab.q(c.row, 17));
    EXPECT_EQ(r.contact_angle_2, tab.q(c.row, 18));
    EXPECT_EQ(r.wheel_profile_radius_2, tab.q(c.row, 19));
    EXPECT_EQ(r.rail_profile_radius_2, tab.q(c.row, 20));
  }
  // The conical profile of the table, centred: equal radii, the cone angle.
  const ContactGeometryRow centre = lookup_contact_geometry_row(tab.ctx(), 0.0f);
  EXPECT_NEAR(centre.rolling_radius_deviation_1, 0.0f, 1.0E-7f);
  EXPECT_NEAR(centre.contact_angle_1, std::atan(0.05), 1.0E-7);
  EXPECT_NEAR(centre.roll_slope, 0.05 / 0.75, 1.0E-3);
}

// Kalker's coefficients in closed form, with the table's columns
// interpolated through the three rows of the last window holding g.
CreepCoefficients expected_coefficients(const Array2<float>& c, double r, double rw, double rr, double nc) {
  if (nc <= 0.0) return {};
  double g = 4.0 / (r / rw + 1.0 + r / rr);
  g = std::min(std::max(g, double(c(1, 1))), double(c(56, 1)));
  int l = 1;
  while (l < 56 && c(l + 1, 1) <= g) ++l;
  l = std::min(l, 54);
  auto col = [&](int k) {
    double sum = 0.0;
    for (int i = l; i <= l + 2; ++i) {
      double term = c(i, k);
      for (int p = l; p <= l + 2; ++p)
        if (p != i) term *= (g - c(p, 1)) / (c(i, 1) - c(p, 1));
      sum += term;
    }
    return sum;
  };
  const double ab = std::pow(r * nc, 2.0 / 3.0) * 1.0E-6 * col(2) * col(3);
  return {float(col(4) * kModulus * ab), float(col(5) * kModulus * ab), float(col(6) * kModulus * std::sqrt(ab) * ab),
          float(col(7) * kModulus * ab * ab)};
}

void expect_coefficients(const CreepCoefficients& got, const CreepCoefficients& want, const char* what) {
  for (auto [g, w] : {std::pair{got.f11, want.f11}, {got.f22, want.f22}, {got.f23, want.f23}, {got.f33, want.f33}})
    EXPECT_NEAR(g, w, 2.0E-5 * std::fabs(w)) << what;
}

TEST(CreepCoefficients, HertzAndKalkerFromTheTable) {
  Tables tab;
  const Array2<float>& c = tab.t->contact_coefficients.contact_coefficients;
  const struct {
    const char* what;
    float r, rw, rr, nc;
  } cases[] = {
      {"conical tread on a 0.3 m rail head", 0.42f, 1.0E6f, 0.3f, 50000.0f},
      {"worn tread close to the rail head", 0.43f, -0.6f, 0.3f, 80000.0f},
      {"flange root, below the first argument", 0.42f, 1.0E6f, 0.001f, 50000.0f},
      {"conformal contact, beyond the last argument", 0.42f, -0.3021f, 0.3f, 50000.0f},
      {"unloaded", 0.42f, 1.0E6f, 0.3f, 0.0f},
      {"pulled away", 0.42f, 1.0E6f, 0.3f, -5.0f},
  };
  for (const auto& k : cases)
    expect_coefficients(compute_creep_coefficients(tab.ctx(), k.r, k.rw, k.rr, k.nc),
                        expected_coefficients(c, k.r, k.rw, k.rr, k.nc), k.what);
  // At both ends of the argument the table row itself.
  const float ab = std::pow(0.42f * 50000.0f, 2.0f / 3.0f) * 1.0E-6f * c(1, 2) * c(1, 3);
  EXPECT_FLOAT_EQ(compute_creep_coefficients(tab.ctx(), 0.42f, 1.0E6f, 0.001f, 50000.0f).f11,
                  c(1, 4) * 1.4609375E11f * ab);
}

TEST(CreepSaturation, LimitsOfTheShenHedrickElkinsLaw) {
  const float mu = 0.3f, n = 10000.0f, limit = 3000.0f;
  const struct {
    const char* what;
    float fx, fy, normal, resultant;  // resultant expected after the saturation
  } cases[] = {
      {"below 1.0E-6: unscaled", 6.0E-7f, 8.0E-7f, 1.0E-12f, 1.0E-6f},
      {"above 3 mu N: exactly mu N", 30000.0f, 40000.0f, n, limit},
      {"at the corner e = 3: mu N", 3.0f * limit * 0.6f, 3.0f * limit * 0.8f, n, limit},
      {"e = 1", limit * 0.6f, limit * 0.8f, n, limit * (1.0f - 1.0f / 3.0f + 1.0f / 27.0f)},
      {"negative normal force: unscaled", 600.0f, 800.0f, -1.0f, 1000.0f},
  };
  for (const auto& c : cases) {
    float fx = c.fx, fy = c.fy, mz = 2.0f * c.fx;
    saturate_creep_forces(mu, c.normal, fx, fy, mz);
    EXPECT_NEAR(std::hypot(fx, fy), c.resultant, 1.0E-6f * c.resultant) << c.what;
    EXPECT_NEAR(fy / fx, c.fy / c.fx, 1.0E-6f) << c.what;  // the direction is kept
    EXPECT_NEAR(mz / fx, 2.0f, 1.0E-6f) << c.what;         // the spin moment scales with it
  }
  // Continuous through the corner.
  float below_x = 0.0f, below_y = 3.0f * limit * 0.9999f, m = 0.0f;
  saturate_creep_forces(mu, n, below_x, below_y, m);
  EXPECT_NEAR(below_y, limit, 1.0E-3f);
}

// The creep law's returned lateral force and moment, by hand, for a wheel of
// side s with the given normal force on the contact plane, creep forces and
// yaw.
struct Wheel {
  float lateral, moment;
};
Wheel by_hand(float s, float b, float yaw, float nc, float delta, float fx, float fy, float mz) {
  const float t = nc * s * std::sin(delta) + fy * std::cos(delta);
  return {t, -(s * b * (fx + t * yaw) + mz)};
}

TEST(CreepForces, PureSpinOnAStraightTrackWithTheWheelsCentred) {
  Tables tab;
  const float n = 60000.0f, mu = 0.3f, r0 = 0.42f, b = 0.75f;
  float t1 = 0.0f, t2 = 0.0f, m1 = 0.0f, m2 = 0.0f;
  compute_creep_forces(tab.ctx(), kNoFloor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, r0, 2.0f * b, 30.0f, mu, n, n, t1, t2, m1, m2);
  const float delta = tab.q(121, 11);
  const float nc = n * std::cos(delta);
  const CreepCoefficients f = compute_creep_coefficients(tab.ctx(), r0, 1.0E6f, 0.3f, nc);
  // Only the spin creepage -s*sin(delta)/r0 is left.
  const float omega = -std::sin(delta) / r0;
  float fx = 0.0f, fy = f.f23 * omega, mz = f.f33 * omega;
  saturate_creep_forces(mu, nc, fx, fy, mz);
  const Wheel w = by_hand(1.0f, b, 0.0f, nc, delta, fx, fy, mz);
  EXPECT_NEAR(t1, w.lateral, 1.0E-4f * std::fabs(w.lateral));
  EXPECT_NEAR(m1, w.moment, 1.0E-4f * std::fabs(w.moment));
  EXPECT_NE(m1, 0.0f);
  EXPECT_FLOAT_EQ(t2, -t1);
  EXPECT_FLOAT_EQ(m2, -m1);
}

// A centred pair in a curve: the track turning at V*curvature adds to the
// wheelset's yaw rate, alike for both wheels, so the spin of each wheel is
// -curvature*cos(delta) - s*sin(delta)/r0 and its longitudinal creepage
// s*curvature*(r*sin(delta)*cos(delta) - b) besides the rolling-radius term.
TEST(CreepForces, TheTracksTurningInACurveSpinsBothWheelsAlike) {
  Tables tab("examples/case");
  const float n = 60000.0f, mu = 0.3f, r0 = 0.42f, spacing = 1.493f, b = spacing / 2.0f;
  const ContactGeometryRow row = lookup_contact_geometry_row(tab.ctx(), 0.0f);
  const struct {
    float curvature;
    float t1, t2;  // the lateral forces, N (0: not pinned)
  } cases[] = {{1.0f / 300.0f, 1482.7f, -1564.5f}, {-1.0f / 300.0f, 1564.5f, -1482.7f}, {1.0f / 3000.0f, 0, 0}};
  for (const auto& c : cases) {
    float t[2] = {0.0f, 0.0f}, m[2] = {0.0f, 0.0f};
    compute_creep_forces(tab.ctx(), kNoFloor, c.curvature, 0.0f, 0.0f, 0.0f, 0.0f, r0, spacing, 30.0f, mu, n, n, t[0], t[1],
                         m[0], m[1]);
    for (int wheel = 0; wheel < 2; ++wheel) {
      const bool first = wheel == 0;
      const float s = first ? 1.0f : -1.0f;
      const float delta = s * row.roll + (first ? row.contact_angle_1 : row.contact_angle_2);
      const float r = r0 + (first ? row.rolling_radius_deviation_1 : row.rolling_radius_deviation_2);
      const float nc = n * std::cos(delta);
      const CreepCoefficients f = compute_creep_coefficients(
          tab.ctx(), r, first ? row.wheel_profile_radius_1 : row.wheel_profile_radius_2,
          first ? row.rail_profile_radius_1 : row.rail_profile_radius_2, nc);
      const float xi = -(1.0f - r / r0) + s * c.curvature * (r * std::sin(delta) * std::cos(delta) - b);
      const float omega = -c.curvature * std::cos(delta) - s * std::sin(delta) / r0;
      float fx = f.f11 * xi, fy = f.f23 * omega, mz = f.f33 * omega;
      saturate_creep_forces(mu, nc, fx, fy, mz);
      const Wheel w = by_hand(s, b, 0.0f, nc, delta, fx, fy, mz);
      EXPECT_NEAR(t[wheel], w.lateral, 2.0E-4f * std::fabs(w.lateral)) << c.curvature << " wheel " << wheel + 1;
      EXPECT_NEAR(m[wheel], w.moment, 2.0E-4f * std::fabs(w.moment)) << c.curvature << " wheel " << wheel + 1;
    }
    if (c.t1 != 0.0f) {
      EXPECT_NEAR(t[0], c.t1, 0.1f) << c.curvature;
      EXPECT_NEAR(t[1], c.t2, 0.1f) << c.curvature;
    }
  }
}

// A train running toward decreasing track coordinate is the mirror image of
// one running forward: with the yaw angle and the yaw rate reversed, its
// wheels get the same lateral forces and reversed yaw moments.
TEST(CreepForces, AReversedRunMirrorsAForwardOne) {
  Tables tab;
  const struct {
    const char* what;
    float curvature, lateral, lateral_rate, yaw, yaw_rate;
  } cases[] = {
      {"yawed on a straight track", 0.0f, 0.003f, 0.0f, 0.002f, 0.0f},
      {"yawing, centred", 0.0f, 0.0f, 0.0f, 0.0f, 0.05f},
      {"centred in a curve", 0.002f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"displaced, moving and yawed in a curve", -0.002f, -0.004f, 0.02f, -0.001f, 0.01f},
  };
  struct Forces {
    float t1 = 800.0f, t2 = -700.0f, m1 = 0.0f, m2 = 0.0f;
  };
  for (const auto& c : cases) {
    Forces ahead, back;
    compute_creep_forces(tab.ctx(), kNoFloor, c.curvature, c.lateral, c.lateral_rate, c.yaw, c.yaw_rate, 0.42f, 1.5f, 30.0f,
                         0.3f, 60000.0f, 55000.0f, ahead.t1, ahead.t2, ahead.m1, ahead.m2);
    compute_creep_forces(tab.ctx(), kNoFloor, c.curvature, c.lateral, c.lateral_rate, -c.yaw, -c.yaw_rate, 0.42f, 1.5f, -30.0f,
                         0.3f, 60000.0f, 55000.0f, back.t1, back.t2, back.m1, back.m2);
    EXPECT_FLOAT_EQ(back.t1, ahead.t1) << c.what;
    EXPECT_FLOAT_EQ(back.t2, ahead.t2) << c.what;
    EXPECT_FLOAT_EQ(back.m1, -ahead.m1) << c.what;
    EXPECT_FLOAT_EQ(back.m2, -ahead.m2) << c.what;
    EXPECT_NE(ahead.m1, 0.0f) << c.what;
  }
}

// A standing wheel (a train at the rest speed or below) keeps the traction
// of rolling to rest: the spin of its inclined contact and of the curve, in
// the direction it came from, whatever its yaw, offset and rates; the
// creepages of those, over a speed of about 0, would turn over at every
// step.
TEST(CreepForces, AStandingWheelKeepsTheSpinTractionOfRolling) {
  Tables tab;
  const float b = 0.75f, r0 = 0.42f, n = 60000.0f, mu = 0.3f, curvature = 0.001f, y = 0.003f;
  const ContactGeometryRow row = lookup_contact_geometry_row(tab.ctx(), y);
  auto expected = [&](float s, float sigma, float yaw, float previous) {
    const float delta = s * row.roll + (s > 0.0f ? row.contact_angle_1 : row.contact_angle_2);
    const float r = r0 + (s > 0.0f ? row.rolling_radius_deviation_1 : row.rolling_radius_deviation_2);
    const float nc = n * std::cos(delta) + s * previous * std::sin(delta);
    const CreepCoefficients f = compute_creep_coefficients(
        tab.ctx(), r, s > 0.0f ? row.wheel_profile_radius_1 : row.wheel_profile_radius_2,
        s > 0.0f ? row.rail_profile_radius_1 : row.rail_profile_radius_2, nc);
    const float omega = -sigma * (curvature * std::cos(delta) + s * std::sin(delta) / r0);
    float fx = 0.0f, fy = sigma * f.f23 * omega, mz = f.f33 * omega;
    saturate_creep_forces(mu, nc, fx, fy, mz);
    return by_hand(s, b, yaw, nc, delta, fx, fy, mz);
  };
  const struct {
    float speed, sigma, lateral_rate, yaw, yaw_rate;
  } cases[] = {
      {0.0f, 1.0f, 0.1f, 0.002f, 0.05f},    {0.0f, 1.0f, -0.1f, -0.002f, -0.05f}, {1.0E-7f, 1.0f, 0.1f, 0.0f, 0.0f},
      {0.01f, 1.0f, 0.2f, 0.001f, -0.3f},   {-0.0f, -1.0f, 0.1f, 0.002f, 0.05f},  {-0.005f, -1.0f, -0.2f, 0.0f, 0.1f},
  };
  for (const auto& c : cases) {
    float t1 = 500.0f, t2 = -500.0f, m1 = 0.0f, m2 = 0.0f;
    compute_creep_forces(tab.ctx(), kNoFloor, curvature, y, c.lateral_rate, c.yaw, c.yaw_rate, r0, 2.0f * b, c.speed, mu, n, n,
                         t1, t2, m1, m2);
    const Wheel w1 = expected(1.0f, c.sigma, c.yaw, 500.0f), w2 = expected(-1.0f, c.sigma, c.yaw, -500.0f);
    EXPECT_NEAR(t1, w1.lateral, 1.0E-4f * std::fabs(w1.lateral)) << c.speed << " " << c.lateral_rate;
    EXPECT_NEAR(t2, w2.lateral, 1.0E-4f * std::fabs(w2.lateral)) << c.speed << " " << c.lateral_rate;
    EXPECT_NEAR(m1, w1.moment, 1.0E-4f * std::fabs(w1.moment)) << c.speed << " " << c.lateral_rate;
    EXPECT_NEAR(m2, w2.moment, 1.0E-4f * std::fabs(w2.moment)) << c.speed << " " << c.lateral_rate;
  }
  // Continuous with rolling: a centred wheel pair on a straight track, which
  // in steady rolling has the spin creepage alone, keeps its forces as it
  // stops, in either direction (the moments mirrored going backwards).
  for (const float sigma : {1.0f, -1.0f}) {
    float rolling[4] = {}, standing[4] = {};
    compute_creep_forces(tab.ctx(), kNoFloor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, r0, 2.0f * b, sigma * 30.0f, mu, n, n, rolling[0],
                         rolling[1], rolling[2], rolling[3]);
    compute_creep_forces(tab.ctx(), kNoFloor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, r0, 2.0f * b, sigma * 0.0f, mu, n, n, standing[0],
                         standing[1], standing[2], standing[3]);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(standing[k], rolling[k]) << sigma << " " << k;
    EXPECT_NE(standing[2], 0.0f);
  }
  // Just above the rest speed the wheel rolls, and its rates count again.
  float t1 = 0.0f, t2 = 0.0f, m1 = 0.0f, m2 = 0.0f, u1 = 0.0f, u2 = 0.0f, k1 = 0.0f, k2 = 0.0f;
  compute_creep_forces(tab.ctx(), kNoFloor, 0.0f, 0.0f, 1.0E-4f, 0.0f, 0.0f, r0, 2.0f * b, 0.0101f, mu, n, n, t1, t2, m1, m2);
  compute_creep_forces(tab.ctx(), kNoFloor, 0.0f, 0.0f, -1.0E-4f, 0.0f, 0.0f, r0, 2.0f * b, 0.0101f, mu, n, n, u1, u2, k1, k2);
  EXPECT_GT(std::fabs(t1 - u1), 100.0f);
}

// The pair's lateral and yaw forces of one evaluation, from the same
// previous lateral forces each time.
struct PairForces {
  float t1 = 500.0f, t2 = -500.0f, m1 = 0.0f, m2 = 0.0f;
};
PairForces pair_forces(const RunContext& ctx, const WheelPairMobility& mobility, float curvature, float lateral,
                       float lateral_rate, float yaw, float yaw_rate, float speed, float friction) {
  PairForces p;
  compute_creep_forces(ctx, mobility, curvature, lateral, lateral_rate, yaw, yaw_rate, 0.42f, 1.5f, speed, friction,
                       60000.0f, 60000.0f, p.t1, p.t2, p.m1, p.m2);
  return p;
}

// PairForces with the pair's damping use.
struct PairEvaluation {
  PairForces forces;
  bool slow = false;
  CreepDampingUse use;
};
PairEvaluation pair_evaluation(const RunContext& ctx, const WheelPairMobility& mobility, float lateral_rate,
                               float yaw_rate, float speed) {
  PairEvaluation e;
  e.slow = compute_creep_forces(ctx, mobility, 0.0f, 0.0f, lateral_rate, 0.0f, yaw_rate, 0.42f, 1.5f, speed, 100.0f,
                                60000.0f, 60000.0f, e.forces.t1, e.forces.t2, e.forces.m1, e.forces.m2, &e.use);
  return e;
}

// Slower than the scheme follows the creep damping (rate/speed over the
// pair's effective mass, or f11 b^2/speed over its yaw inertia, beyond the
// scheme's limit over the time step), a wheel pair's creep damping is the
// force that makes its motion relative to the rail decay at that limit: its
// effective mass (yaw inertia) times the limit over the time step, whatever
// the speed. Running faster, the law is that of steady rolling, bit for bit,
// and only Newmark and Wilson-theta, whose passes take the damping
// implicitly beyond a rate times step of 1, have shares below 1. (A friction
// coefficient of 100 keeps the forces off the saturation.)
TEST(CreepForces, BelowItsSchemesFloorTheCreepDampingDecaysTheSlipAtTheSchemesLimit) {
  Tables tab("examples/case");
  const float dt = 2.0E-4f;
  tab.t->solution.time_step = dt;
  const struct {
    const char* what;
    WheelPairMobility mobility;  // 1/(2500 kg); 1/(1100 kg m^2)
    float lateral_rate, yaw_rate;
  } motions[] = {{"lateral", {4.0E-4f, 0.0f}, 1.0E-4f, 0.0f}, {"yaw", {0.0f, 9.0E-4f}, 0.0f, 1.0E-4f}};
  const struct {
    std::int32_t scheme;
    float limit;
    bool shares;  // whether the passes take the damping implicitly
  } schemes[] = {{method::explicit_two_step, 1.0f, false},
                 {method::runge_kutta, 2.7f, false},
                 {method::newmark, 12.0f, true},
                 {method::wilson_theta, 12.0f, true}};
  for (const auto& sc : schemes) {
    tab.t->solution.integration_method = sc.scheme;
    EXPECT_EQ(creep_rate_step_limit(sc.scheme), sc.limit);
    for (const auto& c : motions) {
      // Below the floor of every scheme for these mobilities (Newmark's is
      // about 0.13 m/s).
      for (const float speed : {0.1f, 0.05f, -0.03f}) {
        const PairEvaluation still = pair_evaluation(tab.ctx(), c.mobility, 0.0f, 0.0f, speed);
        const PairEvaluation moving = pair_evaluation(tab.ctx(), c.mobility, c.lateral_rate, c.yaw_rate, speed);
        const PairForces& s = still.forces;
        const PairForces& m = moving.forces;
        EXPECT_TRUE(moving.slow);
        EXPECT_GT(moving.use.floor_speed, std::fabs(speed)) << c.what << speed;
        const float lateral = (m.t1 - s.t1) + (m.t2 - s.t2);
        const float moment = (m.m1 - s.m1) + (m.m2 - s.m2);
        if (c.lateral_rate != 0.0f)
          EXPECT_NEAR(lateral, sc.limit * c.lateral_rate / (c.mobility.lateral * dt), 1.0E-3f * std::fabs(lateral))
              << sc.scheme << c.what << speed;
        else
          EXPECT_NEAR(moment, sc.limit * c.yaw_rate / (c.mobility.yaw * dt), 1.0E-3f * std::fabs(moment))
              << sc.scheme << c.what << speed;
        // At the floor the rate times step is the limit: a pass of Newmark
        // takes 1/(1 + limit/2) of a change of the forces that the damping
        // it acts through governs.
        const float expected = sc.shares ? 1.0f / (1.0f + 0.5f * sc.limit) : 1.0f;
        const float rate_step = c.lateral_rate != 0.0f ? moving.use.lateral_rate_step : moving.use.yaw_rate_step;
        EXPECT_NEAR(rate_step, sc.limit, 1.0E-5f * sc.limit) << sc.scheme << c.what << speed;
        const float share = creep_pass_share(sc.scheme, rate_step);
        EXPECT_NEAR(share, expected, 1.0E-5f) << sc.scheme << c.what << speed;
      }
    }
    // Above the floor (about 2 m/s for the example's car under the explicit
    // scheme, 0.2 m/s under Newmark) the law is steady rolling's, bit for bit;
    // the passes take the law's forces as they are while the rate times step
    // is within 1 (about 2 m/s), and less of a change below it.
    const WheelPairMobility example{5.26E-4f, 9.09E-4f};
    for (const float speed : {30.0f, -11.0f, 2.5f}) {
      const PairForces floored = pair_forces(tab.ctx(), example, 0.001f, 0.003f, 0.02f, 0.002f, 0.01f, speed, 0.3f);
      const PairForces steady = pair_forces(tab.ctx(), kNoFloor, 0.001f, 0.003f, 0.02f, 0.002f, 0.01f, speed, 0.3f);
      EXPECT_EQ(floored.t1, steady.t1) << speed;
      EXPECT_EQ(floored.t2, steady.t2) << speed;
      EXPECT_EQ(floored.m1, steady.m1) << speed;
      EXPECT_EQ(floored.m2, steady.m2) << speed;
      const PairEvaluation e = pair_evaluation(tab.ctx(), example, 0.02f, 0.01f, speed);
      EXPECT_FALSE(e.slow) << speed;
    }
    if (sc.shares) {
      const PairEvaluation slow = pair_evaluation(tab.ctx(), example, 0.02f, 0.01f, 1.0f);
      EXPECT_TRUE(slow.slow);
      EXPECT_LT(slow.use.floor_speed, 1.0f);
      EXPECT_LT(creep_pass_share(sc.scheme, slow.use.lateral_rate_step), 1.0f);
      EXPECT_LT(creep_pass_share(sc.scheme, slow.use.yaw_rate_step), 1.0f);
    }
  }
}

// Below the floor the slips of the travel (yaw angle, rolling-radius
// difference, a curve's path difference) shrink with the speed, down to the
// standing wheel's forces at the rest speed: the forces of a yawed, offset
// pair in a curve, without rates, pass from those of rolling into those of
// standing in proportion to the speed.
TEST(CreepForces, BelowTheFloorTheForcesPassInProportionToTheSpeedIntoThoseOfStanding) {
  Tables tab("examples/case");
  tab.t->solution.time_step = 2.0E-4f;
  tab.t->solution.integration_method = method::explicit_two_step;
  const WheelPairMobility example{5.26E-4f, 9.09E-4f};
  const float curvature = 0.001f, y = 0.003f, yaw = 0.002f, mu = 100.0f;
  for (const float sigma : {1.0f, -1.0f}) {
    auto at = [&](float speed) {
      const PairForces p = pair_forces(tab.ctx(), example, curvature, y, 0.0f, sigma * yaw, 0.0f, sigma * speed, mu);
      return std::array<float, 4>{p.t1, p.t2, p.m1, p.m2};
    };
    const std::array<float, 4> standing = at(0.0f), slow = at(0.1f), slower = at(0.05f), last = at(0.0101f);
    for (int k = 0; k < 4; ++k) {
      const float part = slow[k] - standing[k];  // of the travel, at 0.1 m/s
      EXPECT_GT(std::fabs(part), 10.0f) << sigma << " " << k;
      EXPECT_NEAR(slower[k] - standing[k], 0.5f * part, 1.0E-3f * std::fabs(part) + 0.01f) << sigma << " " << k;
      EXPECT_NEAR(last[k] - standing[k], 0.101f * part, 1.0E-3f * std::fabs(part) + 0.01f) << sigma << " " << k;
    }
  }
}

// A wheel pressed away by its lateral force: no creep coefficients, only the
// normal force's lateral part.
TEST(CreepForces, AnUnloadedWheelHasNoCreep) {
  Tables tab;
  const float b = 0.75f, yaw = 0.002f;
  float t1 = -1.0E6f, t2 = 0.0f, m1 = 0.0f, m2 = 0.0f;
  compute_creep_forces(tab.ctx(), kNoFloor, 0.0f, 0.0f, 0.0f, yaw, 0.0f, 0.42f, 2.0f * b, 30.0f, 0.3f, 0.0f, 0.0f, t1, t2, m1,
                       m2);
  const float delta = tab.q(121, 11);
  const float nc = -1.0E6f * std::sin(delta);
  EXPECT_FLOAT_EQ(t1, nc * std::sin(delta));
  EXPECT_FLOAT_EQ(m1, -(b * t1 * yaw));
}

TEST(CreepForces, ConicalWheelOperations) {
  Tables tab;
  float r = 0.0f;
  const CreepCoefficients f = compute_conical_creep_coefficients(tab.ctx(), 0.004f, 2.0f, 0.43f, 50000.0f, r);
  EXPECT_FLOAT_EQ(r, 0.05f * 0.004f * 2.0f + 0.43f);
  const CreepCoefficients g = compute_creep_coefficients(tab.ctx(), r, 1.0E6f, 0.3f, 50000.0f);
  EXPECT_NEAR(f.f22, g.f22 * (7.692308E10 / 1.4609375E11), 1.0E-5 * f.f22);
  float unset = -1.0f;
  EXPECT_EQ(compute_conical_creep_coefficients(tab.ctx(), 1, 1, 0.43f, 0.0f, unset).f11, 0.0f);
  EXPECT_EQ(unset, -1.0f);

  // One wheel: at rest nothing changes; running backwards mirrors the
  // lateral force of the mirrored wheel; the roll follows the cone.
  auto run = [&](float speed, float y, float& roll, float& lateral) {
    float roll_rate = 0.0f, roll_acc = 0.0f, moment = 0.0f;
    compute_wheel_creep_forces_variant(tab.ctx(), 1, y, 3.0f * y, 0.0f, 0.001f, 0.0f, roll, roll_rate, roll_acc, 0.42f,
                                       1.5f, speed, 0.3f, 60000.0f, lateral, moment);
  };
  float roll = 0.0f, lateral = 7.0f;
  run(0.0f, 0.003f, roll, lateral);
  EXPECT_EQ(roll, 0.0f);
  EXPECT_EQ(lateral, 7.0f);
  float roll_f = 0.0f, lateral_f = 0.0f, roll_b = 0.0f, lateral_b = 0.0f;
  run(30.0f, 0.003f, roll_f, lateral_f);
  run(-30.0f, -0.003f, roll_b, lateral_b);
  EXPECT_FLOAT_EQ(lateral_b, -lateral_f);
  EXPECT_FLOAT_EQ(roll_f, 0.05f / 0.75f * 0.003f);
}

}  // namespace
}  // namespace tb
