#include "input/vehicle_type_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "input/checks.h"
#include "input/modal_damping.h"
#include "input/read_errors.h"
#include "model/contact_laws.h"
#include "model/file_names.h"

namespace tb {

namespace {

// Two wheels of a pair stand on one axle: their nodes' x may differ by the
// rounding of coordinates written to the centimetre, not by an axle spacing
// (1.5 m and more between the axles of a bogie).
constexpr float kPairXTolerance = 0.01f;  // m

// A wheel node beyond a coupling node by more than the rounding of
// coordinates written to the centimetre lengthens the vehicle.
constexpr float kEndNodeTolerance = 0.01f;  // m

// The least-squares fit of a rigid vertical translation by the rigid-body
// modes is taken when its residual stays within this fraction of the
// translation (root mean square over the nodes' six components): shapes
// written with three significant digits fit within 0.1 %, while rigid-body
// modes that do not hold the vertical translation leave a residual of the
// order of the translation itself.
constexpr double kRigidFitTolerance = 0.01;

// The static wheel loads of a type are its weight: their sum may differ from
// the weight of the mass that the modes give by the rounding of masses and
// loads and by the gravity taken (9.8 or 9.81 m/s2), a few per cent at most,
// not by this fraction of the weight. A load typed in kg is 1/9.81 of it,
// shapes not normalised to unit modal mass are off by far more.
constexpr double kWeightTolerance = 0.10;

// A wheel whose static load is under this fraction of its type's mean wheel
// load carries next to none of the vehicle: the loads of a railway vehicle's
// wheels differ by the position of its centre of gravity, by tens of per
// cent, not by a factor of ten (a load of 0 to 1000 N beside 66 kN is a
// mistyped value).
constexpr double kLightWheelFraction = 0.1;

// Standard gravity (m/s2), with which a mass is compared with the static
// wheel loads (the example's 54 t weigh its 8 wheel loads of 66 217.5 N).
constexpr double kStandardGravity = 9.81;

// The factor between a unit and its thousandth or thousandfold that a value
// typed in the wrong one is off by: N and kN, N/m and kN/m, m and mm.
constexpr double kThousand = 1000.0;

// A wheel sinks into a railway track under its static load by the rail pad,
// the sleeper's support and the ballast, a millimetre or two (the example's
// track contact spring of 6e7 N/m under its 66 kN: 1.1 mm); a static
// compression beyond about a centimetre is no track, and lets the wheels
// ride on a spring far softer than any suspension: a stiffness typed in kN/m.
constexpr double kLargestStaticCompression = 0.01;  // m

// A vehicle type is at most a whole trainset written as one modal body: the
// longest trains in passenger service are 400 m. A type beyond this length
// (the largest minus the smallest x of its nodes) has its coordinates in
// another unit, most likely mm (the example's 25 m car read as 25 km).
constexpr float kLongestVehicleType = 500.0f;  // m

// The values that railway wheels and wheelsets take, for the warning of one
// typed in another unit:
struct RailwayRange {
  float low, high;
};
// a wheel's radius, from the wheels of about 0.2 m diameter of low-floor
// wagons and minimum-gauge lines to the driving wheels of 2.3 m of steam
// locomotives;
constexpr RailwayRange kWheelRadius{0.1f, 1.2f};  // m
// the half spacing of a wheelset's two contact points, about half the gauge:
// from the narrowest minimum gauge (381 mm) to the broadest (1676 mm) with
// the contact points' offset from the gauge line.
constexpr RailwayRange kContactHalfSpacing{0.2f, 1.0f};  // m

// The modes of a railway vehicle are lightly damped but for a few that
// strong dampers restrain (a bogie's yaw under its yaw dampers, the
// example's two at a ratio of 7.6 among 27). A damping record whose ratios
// are 1 or more for more than this fraction of the modes with a frequency
// reads like frequencies in Hz. Strong dampers restrain the yaw of a bogie
// or of a wheelset, so a type may have an overdamped mode for each of its
// wheel pairs: a few overdamped modes among few modes with a frequency (the
// example's type cut to its first 8 modes keeps its two at 7.6 among 3) are
// no sign of frequencies in the damping record.
constexpr double kMostModes = 0.5;

CheckedFile library(RunContext& ctx) { return CheckedFile(ctx, vehicle_types_file, ctx.control.unit_vehicle_types); }

// "contact option O (record 4 of <the solution parameters file>)".
std::string contact_option_record(const RunContext& ctx) {
  return "contact option " + std::to_string(ctx.solution.contact_option) + " (record 4 of " +
         unit_file_name(ctx, ctx.control.unit_solution_parameters, solution_parameters_file) + ")";
}

// A mass, a load or a length derived for a message: whole units from 1000 on
// (529740 N rather than 5.297e+05), four significant digits below.
std::string quantity_text(double v) {
  if (!(std::fabs(v) >= 1000.0 && std::fabs(v) < 1.0e12)) return rounded_text(v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// Whether two coordinates as written lie more than `distance` apart. A
// coordinate read into a float is off its decimal text by up to half a unit
// in its last place, so that 8.0 and 8.01, a centimetre apart as written,
// read 0.0100002 m apart: the comparison allows that rounding, and a message
// that names the distance to four digits agrees with it. A coordinate that
// is no finite number lies apart from every other.
bool more_than_apart(float a, float b, float distance) {
  if (!std::isfinite(a) || !std::isfinite(b)) return true;
  const double rounding = std::numeric_limits<float>::epsilon() * std::max(std::fabs(a), std::fabs(b));
  return std::fabs(static_cast<double>(a) - b) > distance + rounding;
}

// Whether the run evaluates any wheel-rail contact law: a post-processing
// run evaluates none, and a moving constant load (contact option below 0)
// puts the static loads on the rails without looking at any contact code or
// parameter.
bool contact_laws_run(const SolutionParameters& sp) {
  return sp.integration_method != method::post_processing && sp.contact_option >= 0;
}

// Whether the contact law of a pair of type k divides by its wheel radius:
// Hertz contact (code 0 unless the track contact spring is on) and the creep
// forces of the spatial solution (codes 0 and 1).
bool wheel_radius_used(const RunContext& ctx, std::int32_t k) {
  const SolutionParameters& sp = ctx.solution;
  if (!contact_laws_run(sp) || ctx.vehicles.vehicle_wheelset_count(k) < 2) return false;
  const std::int32_t code = ctx.vehicles.contact_type(k);
  const bool creep = sp.contact_option == 1;
  const bool hertz = sp.track_contact_spring_on != 1;
  return (code == 0 && (hertz || creep)) || (code == 1 && creep);
}

// Whether the contact law of a pair of type k takes its contact half
// spacing: code 1, and the creep forces of code 0, which take twice it as
// the distance of the contact points.
bool half_spacing_used(const RunContext& ctx, std::int32_t k) {
  const SolutionParameters& sp = ctx.solution;
  if (!contact_laws_run(sp) || ctx.vehicles.vehicle_wheelset_count(k) < 2) return false;
  const std::int32_t code = ctx.vehicles.contact_type(k);
  return code == 1 || (code == 0 && sp.contact_option == 1);
}

// The contact codes that have a law under the run's contact option.
std::string codes_with_a_law(std::int32_t option) {
  if (option == 0) return "0, 1, 2, 3 or -2";
  if (option == 1) return "0, 1, 2 or 3";
  return "2";
}

// A wheel pair of type k is evaluated at every step, so its contact code must
// have a law under the contact option of "SolutionParameters.dat": the stop
// names both files, with the force model's own line first.
void check_contact_law(RunContext& ctx, std::int32_t k) {
  const std::int32_t option = ctx.solution.contact_option;
  const std::int32_t code = ctx.vehicles.contact_type(k);
  const std::string_view undefined = undefined_contact_law(option, code);
  if (undefined.empty()) return;
  ctx.console.list_line({undefined});
  library(ctx).refuse(type_record(k, "wheel loads and contact code"),
                      {"contact code " + std::to_string(code) + " under " + contact_option_record(ctx),
                       "must be " + codes_with_a_law(option),
                       {}});
}

// The static wheel loads of type k: every entry's load is a weight of the
// vehicle (its gravity at the wheel node, its share in the running
// resistance and the brake force) and the load that the contact law of its
// pair, or the moving load, puts on the rail; one below 0 would lift the
// vehicle and pull the rail up. Under contact code 3 a load below 100 N is
// the lateral offset of a guidance wheel, whose sign the law takes as it
// stands. A post-processing run evaluates no load.
void check_wheel_loads(RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (ctx.solution.integration_method == method::post_processing || v.contact_type(k) == 3) return;
  for (std::int32_t w = 1; w <= nw; ++w)
    if (v.wheelset_static_load(k, w) < 0.0f)
      library(ctx).refuse(
          type_record(k, "wheel loads and contact code"),
          {"static load " + value_text(v.wheelset_static_load(k, w)) + " N of wheel entry " + std::to_string(w),
           "must be 0 or more",
           {}});
}

// Checks the contact parameters of type k where the contact law of the run
// uses them, and only there. A wheel pair takes its parameters from its
// second wheel (even entry), so a type needs at least one pair, and the
// values of an odd entry are never used. The laws that divide by the wheel
// radius (wheel_radius_used) and that take the half spacing of the contact
// points (half_spacing_used: the creep forces take twice it as the distance
// of the contact points, the lever of each wheel's longitudinal creep force;
// one of 0 or below turns the wheelset's yaw moment off or round); codes 2
// and 3 divide by the contact stiffness of the pair (code 3 only for a
// supporting wheel, static load 100 N or more; below it the stiffness only
// multiplies); code 0 with the track contact spring by its stiffness from
// "SolutionParameters.dat", which is reported with that file's label. A
// contact spring or damper below 0 (codes 1, 2 and 3, and the track contact
// spring) pulls the wheel onto the rail or feeds energy into the contact. A
// code without a law under the contact option is refused first.
void check_contact_parameters(RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  const SolutionParameters& sp = ctx.solution;
  if (!contact_laws_run(sp) || nw < 2) return;
  check_contact_law(ctx, k);
  const CheckedFile file = library(ctx);
  const std::int32_t code = v.contact_type(k);
  const std::string record = type_record(k, "contact parameters");
  if (wheel_radius_used(ctx, k) && !(v.wheel_radius(k) > 0.0f))
    file.refuse(record, {"wheel radius " + value_text(v.wheel_radius(k)), "must be above 0", {}});
  if (half_spacing_used(ctx, k) && !(v.contact_half_spacing(k) > 0.0f))
    file.refuse(record, {"contact half spacing " + value_text(v.contact_half_spacing(k)), "must be above 0", {}});
  const auto of_entry = [](const char* name, float value, std::int32_t w) {
    return std::string(name) + " " + value_text(value) + " of wheel entry " + std::to_string(w);
  };
  const auto not_negative = [&](float value, const char* name, std::int32_t w) {
    if (value < 0.0f) file.refuse(record, {of_entry(name, value, w), "must be 0 or more", {}});
  };
  if (code == 1)
    for (std::int32_t w = 2; w <= nw; w += 2) {
      not_negative(v.contact_stiffness(k, w), "contact spring stiffness", w);
      not_negative(v.contact_damping(k, w), "contact damping", w);
    }
  if (code == 2 || code == 3)
    for (std::int32_t w = 2; w <= nw; w += 2) {
      const bool supporting = code == 2 || v.wheelset_static_load(k, w) >= guidance_load_limit;
      if (supporting && !(v.contact_stiffness(k, w) > 0.0f))
        file.refuse(record, {of_entry("contact stiffness", v.contact_stiffness(k, w), w), "must be above 0", {}});
      not_negative(v.contact_stiffness(k, w), "contact stiffness", w);
      not_negative(v.contact_damping(k, w), "contact damping", w);
    }
  if (code == 0 && sp.track_contact_spring_on == 1) {
    const CheckedFile solution(ctx, solution_parameters_file, ctx.control.unit_solution_parameters);
    const std::string where = " where wheels of contact code 0 run on the track contact spring";
    const char* const spring = "record 6, track contact spring";
    if (!(sp.track_contact_stiffness > 0.0f))
      solution.refuse(spring, {"stiffness " + value_text(sp.track_contact_stiffness), "must be above 0" + where, {}});
    if (sp.track_contact_damping < 0.0f)
      solution.refuse(spring, {"damping " + value_text(sp.track_contact_damping), "must be 0 or more" + where, {}});
  }
}

// The position of node `number` in the node table of type k, as read (the
// node maps have not yet replaced the wheel nodes' numbers); 0 when the
// table lacks it, which the node map refuses.
std::int32_t node_position(const VehicleTypeLibrary& v, std::int32_t k, std::int32_t number) {
  for (std::int32_t n = 1; n <= v.vehicle_node_count(k); ++n)
    if (v.vehicle_node_numbers(k, n) == number) return n;
  return 0;
}

// "wheel entries w-1 and w": the two wheels of the pair that ends at entry w.
std::string pair_entries(std::int32_t w) {
  return "wheel entries " + std::to_string(w - 1) + " and " + std::to_string(w);
}

// The creep forces and the guidance wheels (contact_law_takes_sides) take
// a pair's two wheels by the rail that each runs on, which the lateral
// coordinate of its node tells (rail_of_lateral_coordinate, against the mean
// of the type's wheel nodes, as the wheel-rail interaction takes it). A pair
// whose two wheels stand on one rail (two entries of one side listed
// together) would give each law the forces of the wrong side: it is refused,
// naming the type, the pair and its wheels. The wheel nodes are still node
// numbers here; one that the node table lacks is left to the node map,
// which refuses it.
void check_wheel_pair_sides(RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  const SolutionParameters& sp = ctx.solution;
  const std::int32_t code = v.contact_type(k);
  if (!contact_laws_run(sp) || nw < 2) return;
  bool sides_needed = false;
  for (std::int32_t w = 2; w <= nw; w += 2)
    sides_needed |= contact_law_takes_sides(sp.contact_option, code, v.wheelset_static_load(k, w));
  if (!sides_needed) return;
  std::vector<float> z(static_cast<std::size_t>(nw));
  float mean = 0.0f;
  for (std::int32_t w = 1; w <= nw; ++w) {
    const std::int32_t n = node_position(v, k, v.wheelset_nodes(k, w));
    if (n == 0) return;
    z[static_cast<std::size_t>(w - 1)] = v.vehicle_node_coordinates(k, n, 3);
    mean += z[static_cast<std::size_t>(w - 1)];
  }
  mean /= static_cast<float>(nw);
  for (std::int32_t w = 2; w <= nw; w += 2) {
    if (!contact_law_takes_sides(sp.contact_option, code, v.wheelset_static_load(k, w))) continue;
    const float z1 = z[static_cast<std::size_t>(w - 2)], z2 = z[static_cast<std::size_t>(w - 1)];
    const std::int32_t rail = rail_of_lateral_coordinate(z1, mean);
    if (rail != rail_of_lateral_coordinate(z2, mean)) continue;
    const std::string law = code == 3 ? "the guidance wheels of contact code 3" : "the creep forces";
    library(ctx).refuse(type_record(k, "wheel pair " + std::to_string(w / 2)),
                        {pair_entries(w) + " (nodes " + std::to_string(v.wheelset_nodes(k, w - 1)) + " and " +
                             std::to_string(v.wheelset_nodes(k, w)) + ") both on rail " + std::to_string(rail) +
                             ": lateral coordinates " + value_text(z1) + " and " + value_text(z2) + " m",
                         std::string(rail == 1 ? "at or below" : "above") + " the mean " + value_text(mean) +
                             " m of the type's wheel nodes",
                         law + " under " + contact_option_record(ctx) + " need one wheel of the pair on each rail"});
  }
}

// The two wheels of pair k are entries 2k-1 and 2k: two wheels of one axle,
// one on each rail. Every law of a pair takes them so (the contact forces of
// the pair from its two wheels' motion at one place along the track, the
// second wheel's static load for both, the wheelset's roll and yaw from the
// two), and so do the moving constant loads (the second wheel's load on
// both). A pair whose two entries name one node has no second wheel, and a
// pair whose two nodes stand apart along x joins wheels of two axles (wheel
// nodes listed across the axles): either is refused, under every contact
// option, naming the type, the pair and its wheels. One node is refused
// first, here; two nodes apart along x by check_wheel_pair_axles, after the
// check of the sides, whose message names the wheels of one side listed
// together (a pair on one rail, and most often across two axles as well)
// more plainly. A post-processing run evaluates no pair.
void check_wheel_pair_nodes(RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (ctx.solution.integration_method == method::post_processing) return;
  for (std::int32_t w = 2; w <= nw; w += 2) {
    const std::int32_t a = v.wheelset_nodes(k, w - 1), b = v.wheelset_nodes(k, w);
    if (a == b)
      library(ctx).refuse(type_record(k, "wheel pair " + std::to_string(w / 2)),
                          {pair_entries(w) + " both on node " + std::to_string(a) +
                               ": the two wheels of a pair (entries 2k-1 and 2k) are two nodes",
                           "one on each rail",
                           {}});
  }
}

// The second half of the check of the pairs' nodes: the two nodes of a
// pair no more than kPairXTolerance apart in x, as written.
void check_wheel_pair_axles(RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (ctx.solution.integration_method == method::post_processing) return;
  for (std::int32_t w = 2; w <= nw; w += 2) {
    const std::int32_t a = v.wheelset_nodes(k, w - 1), b = v.wheelset_nodes(k, w);
    const std::int32_t na = node_position(v, k, a), nb = node_position(v, k, b);
    if (na == 0 || nb == 0) continue;
    const float xa = v.vehicle_node_coordinates(k, na, 1), xb = v.vehicle_node_coordinates(k, nb, 1);
    if (!more_than_apart(xa, xb, kPairXTolerance)) continue;
    library(ctx).refuse(type_record(k, "wheel pair " + std::to_string(w / 2)),
                        {pair_entries(w) + " (nodes " + std::to_string(a) + " and " + std::to_string(b) +
                             ") at x = " + value_text(xa) + " and " + value_text(xb) + " m",
                         rounded_text(std::fabs(static_cast<double>(xa) - xb)) +
                             " m apart: the two wheels of a pair (entries 2k-1 and 2k) stand on one axle, within " +
                             value_text(kPairXTolerance) + " m in x",
                         "probably the wheel nodes listed across the axles"});
  }
}

// The train lays its vehicles end to end, each as long as its outermost
// nodes are apart along x (the largest minus the smallest x of its node
// table), and a wheel's place from its vehicle's foremost node. A wheel node
// beyond the coupling nodes (node positions 1 and 3) makes the vehicle
// longer than its couplings, which shifts every vehicle behind it along the
// train (an articulated coach written with its coupling nodes at the joints
// and its bogie's axles either side of one). The run goes on with one
// warning line for the type, naming its first such wheel node and the
// length taken. A post-processing run lays out no train.
void warn_of_wheels_beyond_the_ends(RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  const std::int32_t nn = v.vehicle_node_count(k);
  if (ctx.solution.integration_method == method::post_processing || nn < 3 || nw < 1) return;
  const float x1 = v.vehicle_node_coordinates(k, 1, 1), x3 = v.vehicle_node_coordinates(k, 3, 1);
  const float front = std::max(x1, x3), rear = std::min(x1, x3);
  FirstFinding<std::int32_t> beyond;
  for (std::int32_t w = 1; w <= nw; ++w) {
    const std::int32_t n = node_position(v, k, v.wheelset_nodes(k, w));
    if (n == 0) continue;
    const float x = v.vehicle_node_coordinates(k, n, 1);
    if ((x > front && more_than_apart(x, front, kEndNodeTolerance)) ||
        (x < rear && more_than_apart(x, rear, kEndNodeTolerance)))
      beyond.note(w);
  }
  if (!beyond.any()) return;
  float xmax = v.vehicle_node_coordinates(k, 1, 1), xmin = xmax;
  for (std::int32_t n = 2; n <= nn; ++n) {
    xmax = std::max(xmax, v.vehicle_node_coordinates(k, n, 1));
    xmin = std::min(xmin, v.vehicle_node_coordinates(k, n, 1));
  }
  const std::int32_t node = v.wheelset_nodes(k, beyond.first());
  const float x = v.vehicle_node_coordinates(k, node_position(v, k, node), 1);
  library(ctx).warn(
      type_record(k, "wheel nodes"),
      {"wheel node " + std::to_string(node) + " at x = " + value_text(x) + " m" + beyond.more_alike("wheel node"),
       std::string(x > front ? "ahead of" : "behind") + " the coupling nodes " +
           std::to_string(v.vehicle_node_numbers(k, 1)) + " and " + std::to_string(v.vehicle_node_numbers(k, 3)) +
           " (node positions 1 and 3, at x = " + value_text(x1) + " and " + value_text(x3) +
           " m): the vehicle's length is taken from its outermost nodes, " +
           rounded_text(static_cast<double>(xmax) - xmin) + " m against the " +
           rounded_text(static_cast<double>(front) - rear) +
           " m between its coupling nodes, which shifts every vehicle behind it in the train",
       "probably a wheel node's x mistyped, or coupling nodes that are not at the vehicle's ends"});
}

// What a length, a radius or a half spacing outside the values of railway
// vehicles probably is: mm, where the value read as mm lies within them.
std::string probably_in_mm(float value, RailwayRange railway) {
  const double as_mm = value / kThousand;
  if (as_mm >= railway.low && as_mm <= railway.high) return "probably mm (" + rounded_text(as_mm) + " m)";
  return "probably a mistyped value";
}

// Whether the wheel pairs of type k meet the rails through a contact law
// that takes the vehicle's motion at its wheels: a run that evaluates the
// contact laws (not a moving constant load, not a post-processing run), a
// pair, and a code whose law presses the wheels on the rails by their
// motion against the rails' (0 to 3). The moving harmonic load of code -2
// puts its loads on the rails whatever the vehicle does.
bool wheels_meet_the_rails(const RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const std::int32_t code = ctx.vehicles.contact_type(k);
  return contact_laws_run(ctx.solution) && nw >= 2 && code >= 0 && code <= 3;
}

// The mass of type k that its rigid-body modes give, when they hold a rigid
// vertical translation of the whole vehicle; nothing otherwise.
//
// The shapes are normalised to unit modal mass: phi_i' M phi_j = delta_ij,
// M the vehicle's mass matrix. The rigid vertical translation u (every node
// up by 1 m, no rotation) has u' M u = the vehicle's mass, as a rigid
// translation has the kinetic energy of the whole mass. Where u is a
// combination u = sum c_j phi_j of the rigid-body modes, u' M u = sum c_j^2:
// the mass is the squared length of the coefficients. They follow from the
// shapes at the type's nodes by a least-squares fit of u over all six
// components of every node (the normal equations of the rigid-body modes'
// shapes), which is exact when u is such a combination, whichever way the
// modal solver mixed the rigid-body modes among themselves: any other
// mass-normalised basis of the same modes is phi Q with Q orthogonal, whose
// coefficients Q' c have the same length. A single vertical translation
// mode of amplitude a at every node gives 1/a^2 (the example's 4.3033148e-3:
// 54 000 kg). Only the rigid-body modes are fitted: the flexible ones are
// mass-orthogonal to u, and with few nodes their shapes could take a part of
// it. When the fit leaves a residual beyond kRigidFitTolerance (rigid-body
// modes without the vertical translation, shapes that are no rigid motion)
// or the modes' shapes are not independent at the nodes, the mass is not
// known.
std::optional<double> rigid_body_mass(const VehicleTypeLibrary& v, std::int32_t k) {
  const std::int32_t nn = v.vehicle_node_count(k), nm = v.vehicle_mode_count(k);
  std::vector<std::int32_t> rigid;
  for (std::int32_t j = 1; j <= nm; ++j)
    if (v.vehicle_mode_frequency(k, j) <= kRigidBodyFrequency) rigid.push_back(j);
  const std::size_t r = rigid.size();
  // The six components of nn nodes tell at most 6 nn independent shapes.
  if (r == 0 || nn < 1 || r > static_cast<std::size_t>(6 * nn)) return std::nullopt;
  const auto shape = [&](std::size_t i, std::int32_t n, std::int32_t c) {
    return static_cast<double>(v.vehicle_mode_shapes(k, rigid[i], n, c));
  };
  // Normal equations G c = b, G = phi' phi, b = phi' u (u: 1 in the vertical
  // component y, the second, of every node), in an augmented matrix.
  std::vector<double> a(r * (r + 1), 0.0);
  const auto at = [&](std::size_t i, std::size_t j) -> double& { return a[i * (r + 1) + j]; };
  for (std::size_t i = 0; i < r; ++i) {
    for (std::size_t j = i; j < r; ++j) {
      double g = 0.0;
      for (std::int32_t n = 1; n <= nn; ++n)
        for (std::int32_t c = 1; c <= 6; ++c) g += shape(i, n, c) * shape(j, n, c);
      at(i, j) = g;
      at(j, i) = g;
    }
    double b = 0.0;
    for (std::int32_t n = 1; n <= nn; ++n) b += shape(i, n, 2);
    at(i, r) = b;
  }
  double largest_diagonal = 0.0;
  for (std::size_t i = 0; i < r; ++i) largest_diagonal = std::max(largest_diagonal, at(i, i));
  if (!(largest_diagonal > 0.0) || !std::isfinite(largest_diagonal)) return std::nullopt;
  // Gaussian elimination with partial pivoting; a pivot that vanishes
  // against the largest diagonal term is a set of dependent shapes.
  constexpr double kDependent = 1.0e-12;
  for (std::size_t p = 0; p < r; ++p) {
    std::size_t best = p;
    for (std::size_t i = p + 1; i < r; ++i)
      if (std::fabs(at(i, p)) > std::fabs(at(best, p))) best = i;
    if (!(std::fabs(at(best, p)) > kDependent * largest_diagonal)) return std::nullopt;
    if (best != p)
      for (std::size_t j = p; j <= r; ++j) std::swap(at(p, j), at(best, j));
    for (std::size_t i = p + 1; i < r; ++i) {
      const double f = at(i, p) / at(p, p);
      for (std::size_t j = p; j <= r; ++j) at(i, j) -= f * at(p, j);
    }
  }
  std::vector<double> coefficient(r, 0.0);
  for (std::size_t p = r; p-- > 0;) {
    double sum = at(p, r);
    for (std::size_t j = p + 1; j < r; ++j) sum -= at(p, j) * coefficient[j];
    coefficient[p] = sum / at(p, p);
  }
  // The residual of the fit, node by node.
  double residual = 0.0;
  for (std::int32_t n = 1; n <= nn; ++n)
    for (std::int32_t c = 1; c <= 6; ++c) {
      double fitted = 0.0;
      for (std::size_t i = 0; i < r; ++i) fitted += coefficient[i] * shape(i, n, c);
      const double e = fitted - (c == 2 ? 1.0 : 0.0);
      residual += e * e;
    }
  if (!(std::sqrt(residual / nn) <= kRigidFitTolerance)) return std::nullopt;
  double mass = 0.0;
  for (const double c : coefficient) mass += c * c;
  return mass;
}

// The static loads of the wheels of type k that carry weight (under code 3
// not the guidance wheels, whose load below 100 N is a lateral offset).
struct CarriedLoads {
  double total = 0.0;
  std::int32_t wheels = 0;

  double mean() const { return wheels > 0 ? total / wheels : 0.0; }
};

bool carries_weight(std::int32_t code, float load) { return !(code == 3 && load < guidance_load_limit); }

CarriedLoads carried_loads(const VehicleTypeLibrary& v, std::int32_t k, std::int32_t nw) {
  CarriedLoads loads;
  for (std::int32_t w = 1; w <= nw; ++w) {
    const float load = v.wheelset_static_load(k, w);
    if (!carries_weight(v.contact_type(k), load)) continue;
    loads.total += load;
    ++loads.wheels;
  }
  return loads;
}

// The wheel of type k that carries weight and whose load lies farthest from
// the mean of the others' loads, with that mean; nothing with fewer than
// three such wheels (of two, either could be the one).
struct FarWheel {
  std::int32_t entry = 0;
  double others_mean = 0.0;
};

std::optional<FarWheel> farthest_wheel(const VehicleTypeLibrary& v, std::int32_t k, std::int32_t nw,
                                       const CarriedLoads& loads) {
  if (loads.wheels < 3) return std::nullopt;
  FarWheel far;
  double farthest = -1.0;
  for (std::int32_t w = 1; w <= nw; ++w) {
    const float load = v.wheelset_static_load(k, w);
    if (!carries_weight(v.contact_type(k), load)) continue;
    const double others = (loads.total - load) / (loads.wheels - 1);
    if (std::fabs(load - others) > farthest) {
      farthest = std::fabs(load - others);
      far = {w, others};
    }
  }
  return far;
}

// What static loads of type k that are not the weight of the mass of its
// rigid-body modes probably are: loads left out, the light wheel named
// already (`light`), the guess that the numbers fit (loads typed in kg or in
// kN, axle loads typed for each wheel, one wheel far from the others whose
// load put back to the others' mean makes them the weight), or else shapes
// that are not of unit modal mass.
std::string weight_guess(const VehicleTypeLibrary& v, std::int32_t k, std::int32_t nw, const CarriedLoads& loads,
                         double modes_mass, std::int32_t light) {
  const double weight = modes_mass * kStandardGravity;
  const auto weighs = [&](double total) { return std::fabs(total - weight) <= kWeightTolerance * weight; };
  const double total = loads.total, loads_mass = total / kStandardGravity;
  const auto mistyped = [&](std::int32_t w) {
    return "probably the static load " + value_text(v.wheelset_static_load(k, w)) + " N of wheel entry " +
           std::to_string(w) + " mistyped";
  };
  if (!(loads_mass > 0.0)) return "probably loads left out; the static loads are the vehicle's weight in N";
  if (light != 0) return mistyped(light);
  if (weighs(total * kStandardGravity))
    return "probably loads typed in kg (" + quantity_text(total) + " kg weigh " +
           quantity_text(total * kStandardGravity) + " N); the static loads are forces in N";
  if (weighs(total * kThousand))
    return "probably loads typed in kN (" + quantity_text(total) + " kN are " + quantity_text(total * kThousand) +
           " N); the static loads are forces in N";
  if (weighs(total / 2.0))
    return "probably axle loads typed for each wheel (the loads are twice the weight); each wheel entry carries its "
           "own share of the weight, half its axle's load";
  if (const std::optional<FarWheel> far = farthest_wheel(v, k, nw, loads);
      far && weighs(total - v.wheelset_static_load(k, far->entry) + far->others_mean))
    return mistyped(far->entry) + " (the other wheels carry " + value_text(static_cast<float>(far->others_mean)) + " N on average)";
  return "probably mode shapes not normalised to unit modal mass: the " + quantity_text(loads_mass) +
         " kg that the loads give has a rigid vertical translation of unit modal mass of " +
         rounded_text(1.0 / std::sqrt(loads_mass)) + " at every node, the shapes' one is " +
         rounded_text(1.0 / std::sqrt(modes_mass)) + " (or loads that are not the vehicle's weight in N)";
}

// The largest friction coefficient of a wheel on a rail: steel on steel,
// dry and clean, reaches about 0.6 in service and 0.8 in the laboratory,
// and sand or a wet or oily rail give less. A coefficient beyond 1 is none
// that a wheel on a rail has; one typed in per cent (30 for 0.3) is a
// hundred times its value.
constexpr float kLargestWheelRailFriction = 1.0f;
constexpr double kPerCent = 100.0;

// A railway wheel wears and is turned from its new radius to its last by
// about 40 mm of its 430 to 460 mm, under a tenth of it. The wheel nodes
// stand at axle height, y = the wheel radius (as new, or as worn): a wheel
// radius within this fraction of twice that height is the wheel's diameter.
constexpr double kWheelWearFraction = 0.1;

// Whether the creep law of a pair of type k takes its friction coefficient,
// which limits the creep forces to it times the normal force: the spatial
// solution (contact option 1) of codes 0 and 1.
bool friction_used(const RunContext& ctx, std::int32_t k) {
  const SolutionParameters& sp = ctx.solution;
  if (!contact_laws_run(sp) || ctx.vehicles.vehicle_wheelset_count(k) < 2 || sp.contact_option != 1) return false;
  const std::int32_t code = ctx.vehicles.contact_type(k);
  return code == 0 || code == 1;
}

// The friction coefficient of type k where the creep law takes it: one
// below 0 turns the creep forces round, so that they push the wheels on
// along their slip and feed energy into the vehicle: refused (0 lets the
// wheels slide without any creep force). One beyond
// kLargestWheelRailFriction warns in one line, with its reading in per cent
// where that is a wheel's friction.
void check_friction_coefficient(RunContext& ctx, std::int32_t k) {
  if (!friction_used(ctx, k)) return;
  const float mu = ctx.vehicles.friction_coefficient(k);
  const CheckedFile file = library(ctx);
  const std::string record = type_record(k, "contact parameters");
  const std::string value = "friction coefficient " + value_text(mu);
  if (!(mu >= 0.0f))
    file.refuse(record, {value,
                         "must be 0 or more: the creep forces are limited to it times the normal force, and one below "
                         "0 turns them round",
                         {}});
  if (mu <= kLargestWheelRailFriction) return;
  const double in_per_cent = mu / kPerCent;
  file.warn(record, {value,
                     "beyond the " + value_text(kLargestWheelRailFriction) +
                         " that no wheel on a rail reaches (dry clean steel on steel about 0.6)",
                     in_per_cent <= kLargestWheelRailFriction
                         ? "probably per cent (" + rounded_text(in_per_cent) + "); the creep forces take it as it stands"
                         : std::string("probably a mistyped value; the creep forces take it as it stands")});
}

// A wheel radius of type k, where the contact law takes it, that is twice
// the height of every wheel node of its pairs within kWheelWearFraction: the
// wheel's diameter typed for its radius (0.86 m for the example's 0.43 m).
// One warning line. A type whose wheel nodes do not stand above the rails
// at axle height tells nothing.
void warn_of_wheel_diameter_for_radius(RunContext& ctx, std::int32_t k) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (!wheel_radius_used(ctx, k)) return;
  const double radius = v.wheel_radius(k);
  const std::int32_t wheels = v.vehicle_wheelset_count(k) / 2 * 2;
  float low = 0.0f, high = 0.0f;
  for (std::int32_t w = 1; w <= wheels; ++w) {
    const std::int32_t n = node_position(v, k, v.wheelset_nodes(k, w));
    if (n == 0) return;
    const float y = v.vehicle_node_coordinates(k, n, 2);
    if (!(y > 0.0f) || !(std::fabs(radius / (2.0 * y) - 1.0) <= kWheelWearFraction)) return;
    low = w == 1 ? y : std::min(low, y);
    high = w == 1 ? y : std::max(high, y);
  }
  const std::string heights = low == high ? value_text(low) : value_text(low) + " to " + value_text(high);
  library(ctx).warn(type_record(k, "contact parameters"),
                    {"wheel radius " + value_text(v.wheel_radius(k)) + " m",
                     "twice the height " + heights +
                         " m of the type's wheel nodes, which stand at axle height (y = the wheel radius)",
                     "probably the wheel's diameter (radius " + rounded_text(radius / 2.0) +
                         " m); the contact law takes the radius"});
}

}  // namespace

std::string type_record(std::int32_t k, std::string_view what) {
  return "type " + std::to_string(k) + ", " + std::string(what);
}

void check_type_wheels(RunContext& ctx, std::int32_t k) {
  const std::int32_t nw = ctx.vehicles.vehicle_wheelset_count(k);
  check_wheel_loads(ctx, k, nw);
  check_contact_parameters(ctx, k, nw);
  check_wheel_pair_nodes(ctx, k, nw);
  check_wheel_pair_sides(ctx, k, nw);
  check_wheel_pair_axles(ctx, k, nw);
  warn_of_wheels_beyond_the_ends(ctx, k, nw);
}

// The length of type k lays out the train (not in a post-processing run),
// and its wheel radius and contact half spacing enter the contact law where
// it uses them (wheel_radius_used, half_spacing_used): a value that no
// railway vehicle has gets one warning line each, with its mm reading where
// that is a railway value.
void check_type_geometry(RunContext& ctx, std::int32_t k) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (ctx.solution.integration_method == method::post_processing) return;
  const CheckedFile file = library(ctx);
  const std::int32_t nn = v.vehicle_node_count(k);
  if (nn >= 1) {
    float xmax = v.vehicle_node_coordinates(k, 1, 1), xmin = xmax;
    for (std::int32_t n = 2; n <= nn; ++n) {
      xmax = std::max(xmax, v.vehicle_node_coordinates(k, n, 1));
      xmin = std::min(xmin, v.vehicle_node_coordinates(k, n, 1));
    }
    const float length = xmax - xmin;
    if (length > kLongestVehicleType)
      file.warn(type_record(k, "node coordinates"),
                {"length " + quantity_text(length) + " m (the largest minus the smallest x of its nodes)",
                 "beyond the " + value_text(kLongestVehicleType) + " m of a whole trainset",
                 probably_in_mm(length, {0.0f, kLongestVehicleType}) +
                     "; the train lays its vehicles end to end by these lengths"});
  }
  const auto railway_value = [&](bool used, float value, const char* name, RailwayRange railway, const char* whose) {
    if (!used || (value >= railway.low && value <= railway.high)) return;
    file.warn(type_record(k, "contact parameters"),
              {std::string(name) + " " + value_text(value) + " m",
               "outside the " + value_text(railway.low) + " to " + value_text(railway.high) + " m of " + whose,
               probably_in_mm(value, railway)});
  };
  railway_value(wheel_radius_used(ctx, k), v.wheel_radius(k), "wheel radius", kWheelRadius, "railway wheels");
  railway_value(half_spacing_used(ctx, k), v.contact_half_spacing(k), "contact half spacing", kContactHalfSpacing,
                "railway wheelsets (half the distance of a wheelset's two contact points, about half the gauge)");
}

void check_type_output_items(RunContext& ctx, std::int32_t k) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  for (std::int32_t o = 1; o <= v.vehicle_output_count(k); ++o) {
    const std::int32_t direction = v.vehicle_output_items(k, o, 2);
    if (direction < 1 || direction > 6)
      library(ctx).refuse(
          type_record(k, "output items"),
          {"direction " + std::to_string(direction) + " of output item " + std::to_string(o), "must be 1 to 6", {}});
  }
}

// The frequencies and damping ratios of the modes of type k, which the
// integration takes as the modal stiffness (2 pi f)^2 and the modal damping
// 2 xi (2 pi f). A frequency below 0 would turn that damping's sign; 0 is a
// rigid-body mode, which takes no damping, so its ratio is not looked at. A
// ratio below 0 feeds energy into its mode and is refused. A ratio of 1 or
// more is an overdamped mode: the damping projected onto a mode that strong
// dampers restrain (a bogie's yaw under its yaw dampers) may well give one,
// so a few such modes beside lightly damped ones (a ratio between 0 and 1)
// are taken as they stand. A type whose damped modes all have one cannot
// oscillate at all: most likely its ratios are typed as percentages, and
// the run goes on with one warning for the type. A type most of whose
// damped modes have one (kMostModes), more of them than it has wheel pairs,
// has a damping record that reads like frequencies: one warning line, which
// says the two records are swapped where the frequency record reads like
// ratios (most of its values below 1). A post-processing run integrates no
// vehicle.
void check_type_mode_values(RunContext& ctx, std::int32_t k) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  const std::int32_t nm = v.vehicle_mode_count(k);
  if (ctx.solution.integration_method == method::post_processing) return;
  const CheckedFile file = library(ctx);
  for (std::int32_t j = 1; j <= nm; ++j)
    if (v.vehicle_mode_frequency(k, j) < 0.0f)
      file.refuse(type_record(k, "frequencies"),
                  {"frequency " + value_text(v.vehicle_mode_frequency(k, j)) + " Hz of mode " + std::to_string(j),
                   "must be 0 or more (0: a rigid-body mode)",
                   {}});
  OverdampedModes overdamped;
  FirstFinding<std::int32_t> at_1_or_more;
  std::int32_t damped = 0, below_1_hz = 0;
  bool lightly_damped = false;            // a mode with a ratio between 0 and 1
  float smallest = 0.0f, largest = 0.0f;  // of the ratios of 1 or more
  for (std::int32_t j = 1; j <= nm; ++j) {
    const float frequency = v.vehicle_mode_frequency(k, j);
    if (!(frequency > 0.0f)) continue;
    const float ratio = v.vehicle_mode_damping_input(k, j);
    if (ratio < 0.0f)
      file.refuse(type_record(k, "damping ratios"),
                  {"damping ratio " + value_text(ratio) + " of mode " + std::to_string(j), "must be 0 or more", {}});
    ++damped;
    if (frequency < 1.0f) ++below_1_hz;
    if (ratio >= 1.0f) {
      overdamped.add(j, ratio);
      smallest = at_1_or_more.any() ? std::min(smallest, ratio) : ratio;
      largest = at_1_or_more.any() ? std::max(largest, ratio) : ratio;
      at_1_or_more.note(j);
    }
    if (ratio > 0.0f && ratio < 1.0f) lightly_damped = true;
  }
  if (!overdamped.empty() && !lightly_damped) {
    ctx.console.warn(overdamped.warning(file.name(), "type " + std::to_string(k)));
    return;
  }
  const std::int32_t wheel_pairs = std::max(v.vehicle_wheelset_count(k), 0) / 2;
  if (!(at_1_or_more.count() > kMostModes * damped) || at_1_or_more.count() <= wheel_pairs) return;
  const bool swapped = below_1_hz > kMostModes * damped;
  file.warn(type_record(k, "damping ratios"),
            {"damping ratios " + value_text(smallest) + " to " + value_text(largest) + " in " +
                 std::to_string(at_1_or_more.count()) + " of the " + std::to_string(damped) +
                 " modes with a frequency (the first, mode " + std::to_string(at_1_or_more.first()) + ")",
             "at or beyond critical damping in most modes, where a vehicle's dampers overdamp a few at most (a "
             "bogie's yaw)",
             swapped ? "probably the frequencies and the damping ratios swapped: the damping record reads like "
                       "frequencies in Hz, the frequency record like ratios (a ratio is a fraction of critical "
                       "damping: 0.02 for 2 %)"
                     : "probably frequencies in Hz typed in the damping record (a ratio is a fraction of critical "
                       "damping: 0.02 for 2 %)"});
}

// The modes of type k against its wheels, where the wheels meet the rails,
// whose contact carries the static wheel loads, the vehicle's weight:
// - A type without modes cannot move: its wheels press on the rails as
//   springs tied to the ground, and the load they put on the bridge follows
//   the bridge's motion alone. It is refused (a moving constant load,
//   contact option -1, is the sound way to run loads without a vehicle).
// - A wheel that carries weight with a load under kLightWheelFraction of the
//   type's mean wheel load: one warning line for the type.
// Under codes 0, 2 and 3 the contact forces at the wheel nodes are all that
// holds the vehicle, whose modes are those of the vehicle free in space and
// whose static loads act at the wheel nodes as its gravity:
// - A type none of whose modes is a rigid-body mode (0 Hz) is held by its
//   modes as well, tied to the ground: its modes were computed with the
//   wheels held. One warning line.
// - The sum of the static loads of the wheels that carry weight against the
//   weight of the mass that the rigid-body modes give (rigid_body_mass): one
//   warning line when they differ by more than kWeightTolerance, with the
//   guess that the numbers fit (weight_guess).
// Code 1 gives the vehicle the rails' motion through the contact springs,
// not its wheels' own, and the rails the inertia of wheelsets of the mass
// that its parameters give: its modes are those of the vehicle on its
// wheelsets held, without rigid-body modes, and its loads are put on the
// rails alone, so neither of the last two checks concerns it.
void check_type_modes_against_wheels(RunContext& ctx, std::int32_t k) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  const std::int32_t nw = v.vehicle_wheelset_count(k);
  if (!wheels_meet_the_rails(ctx, k, nw)) return;
  const CheckedFile file = library(ctx);
  const std::int32_t nm = v.vehicle_mode_count(k), code = v.contact_type(k);
  if (nm < 1)
    file.refuse(type_record(k, "mode count"),
                {"mode count 0 where the wheels meet the rails (contact code " + std::to_string(code) + " under " +
                     contact_option_record(ctx) + "): a vehicle without modes cannot move",
                 "so its wheels would press on the rails as springs tied to the ground",
                 "give the modes of the vehicle free in space, or run the type as moving constant loads (contact "
                 "option -1)"});

  const CarriedLoads loads = carried_loads(v, k, nw);
  FirstFinding<std::int32_t> light_wheels;
  for (std::int32_t w = 1; w <= nw; ++w) {
    const float load = v.wheelset_static_load(k, w);
    if (carries_weight(code, load) && load < kLightWheelFraction * loads.mean()) light_wheels.note(w);
  }
  const std::int32_t light = light_wheels.any() ? light_wheels.first() : 0;
  if (light != 0)
    file.warn(type_record(k, "static wheel loads"),
              {"static load " + value_text(v.wheelset_static_load(k, light)) + " N of wheel entry " +
                   std::to_string(light) + light_wheels.more_alike("wheel entry"),
               "under " + rounded_text(100.0 * kLightWheelFraction) + " % of the type's mean wheel load " +
                   quantity_text(loads.mean()) + " N",
               "probably a mistyped load; each wheel carries its share of the vehicle's weight"});

  if (code == 1) return;

  std::int32_t lowest = 1;
  bool rigid = false;
  for (std::int32_t j = 1; j <= nm; ++j) {
    rigid |= v.vehicle_mode_frequency(k, j) <= kRigidBodyFrequency;
    if (v.vehicle_mode_frequency(k, j) < v.vehicle_mode_frequency(k, lowest)) lowest = j;
  }
  if (!rigid)
    file.warn(type_record(k, "frequencies"),
              {"no mode at 0 Hz among the " + std::to_string(nm) + " modes (the lowest " +
                   value_text(v.vehicle_mode_frequency(k, lowest)) + " Hz, mode " + std::to_string(lowest) + ")",
               "no rigid-body mode, though the wheels meet the rails (a vehicle whose modes are all elastic stands "
               "tied to the ground besides its wheels)",
               "probably modes computed with the wheels held; the modes must be those of the vehicle free in space, "
               "its rigid-body modes (0 Hz, up to " +
                   value_text(kRigidBodyFrequency) + " Hz) among them"});

  if (loads.wheels == 0) return;
  const std::optional<double> modes_mass = rigid_body_mass(v, k);
  if (!modes_mass) return;
  const double weight = *modes_mass * kStandardGravity;
  if (std::fabs(loads.total - weight) <= kWeightTolerance * weight) return;
  file.warn(type_record(k, "static wheel loads"),
            {"static wheel loads " + quantity_text(loads.total) + " N in all",
             "more than " + rounded_text(100.0 * kWeightTolerance) + " % off the weight " + quantity_text(weight) +
                 " N (at " + rounded_text(kStandardGravity) + " m/s2) of the mass " + quantity_text(*modes_mass) +
                 " kg that the type's rigid-body modes give",
             weight_guess(v, k, nw, loads, *modes_mass, light)});
}

// The track contact spring of record 6 of "SolutionParameters.dat" carries
// the wheels of contact code 0 where the contact laws run, each pair with
// the static load of its second wheel, by which it is compressed at rest.
// The heaviest such load compressing it by more than
// kLargestStaticCompression gets one warning line, with the stiffness read
// as kN/m where that compresses it no more.
void check_contact_spring_under_the_loads(RunContext& ctx) {
  const SolutionParameters& sp = ctx.solution;
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (!contact_laws_run(sp) || sp.track_contact_spring_on != 1 || !(sp.track_contact_stiffness > 0.0f)) return;
  std::int32_t type = 0, entry = 0;
  float heaviest = 0.0f;
  for (std::int32_t k = 1; k <= v.vehicle_type_count; ++k) {
    if (v.contact_type(k) != 0) continue;
    for (std::int32_t w = 2; w <= v.vehicle_wheelset_count(k); w += 2)
      if (v.wheelset_static_load(k, w) > heaviest) {
        heaviest = v.wheelset_static_load(k, w);
        type = k;
        entry = w;
      }
  }
  const double stiffness = sp.track_contact_stiffness;
  const double compression = heaviest / stiffness;
  if (!(compression > kLargestStaticCompression)) return;
  const bool in_kn = compression / kThousand <= kLargestStaticCompression;
  CheckedFile(ctx, solution_parameters_file, ctx.control.unit_solution_parameters)
      .warn("record 6, track contact spring",
            {"stiffness " + value_text(sp.track_contact_stiffness) + " N/m",
             "under which the static load " + value_text(heaviest) + " N of wheel entry " + std::to_string(entry) +
                 " of type " + std::to_string(type) + " (contact code 0) compresses it " + rounded_text(compression) +
                 " m, beyond the " + rounded_text(kLargestStaticCompression) + " m of a wheel on a railway track",
             in_kn ? "probably kN/m (" + rounded_text(stiffness * kThousand) + " N/m compresses it " +
                         rounded_text(compression) + " mm); the stiffness is in N/m, per wheel"
                   : std::string("probably a mistyped stiffness; it is in N/m, per wheel")});
}

void check_type_wheel_values(RunContext& ctx, std::int32_t k) {
  check_friction_coefficient(ctx, k);
  warn_of_wheel_diameter_for_radius(ctx, k);
}

}  // namespace tb
