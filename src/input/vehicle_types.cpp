#include "input/vehicle_types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "input/array_reads.h"
#include "input/checks.h"
#include "input/modal_damping.h"
#include "input/node_search.h"
#include "input/read_errors.h"
#include "model/contact_laws.h"
#include "model/file_names.h"
#include "platform/array.h"
#include "platform/list_read.h"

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

// Every read of the library is needed: a value that does not read as a
// number, or a file that ends early, stops the run with the record read.
void check_library_read(RunContext& ctx, std::int32_t status, const RecordName& record) {
  check_read_status(ctx, status, vehicle_types_file, ctx.control.unit_vehicle_types, record);
}

// A value that reads but that the run cannot use.
[[noreturn]] void library_bad_value(RunContext& ctx, const std::string& record, const std::string& problem) {
  stop_with_bad_value(ctx, vehicle_types_file, ctx.control.unit_vehicle_types, record, problem);
}

// A mass, a load or a length derived for a message: whole units from 1000 on
// (529740 N rather than 5.297e+05), four significant digits below.
std::string quantity_text(double v) {
  if (!(std::fabs(v) >= 1000.0 && std::fabs(v) < 1.0e12)) return rounded_text(v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

std::string of_type(std::int32_t k, std::string_view what) {
  return "type " + std::to_string(k) + ", " + std::string(what);
}

// Reads the parameter record of the type's contact code (nothing for a code
// outside the six) and, for codes 1 and -1, the second nodes, each of which
// must end its line: their lengths follow from the wheel count of the type
// header on line counts_line (code 0 takes three values whatever the count).
void read_contact_parameters(RunContext& ctx, std::int32_t k, std::int32_t nw, std::size_t counts_line,
                             const std::string& type) {
  VehicleTypeLibrary& v = ctx.vehicles;
  UnitTable& units = ctx.units;
  const std::int32_t unit = ctx.control.unit_vehicle_types;
  const std::int32_t code = v.contact_type(k);
  const std::string record = of_type(k, "contact parameters");
  const std::string per_wheel = "contact parameters of code " + std::to_string(code) + ", " + type;
  const auto read = [&](std::initializer_list<ReadTarget> targets, const CountedRecord& name) {
    check_library_read(ctx, read_list(units, unit, targets), record);
    check_record_ends_its_line(ctx, vehicle_types_file, unit, name);
  };
  const CountedRecord wheel_entries = counted("wheel entry", nw, counts_line, 1, per_wheel);
  switch (code) {
    case 0:
      read_record(ctx, vehicle_types_file, unit,
                  {v.wheel_radius(k), v.friction_coefficient(k), v.contact_half_spacing(k)}, record,
                  "contact code 0 takes three values, the wheel radius, the friction coefficient and the contact "
                  "half spacing");
      return;
    case 1:
    case -1:
      read({array_run(v.contact_stiffness, 2, nw, k, 1), array_run(v.contact_damping, 2, nw, k, 1),
            v.wheelset_mass(k), v.wheelset_roll_inertia(k), v.contact_half_spacing(k),
            v.contact_spring_lateral_position(k), v.wheel_radius(k), v.friction_coefficient(k)},
           wheel_entries);
      check_library_read(ctx, read_list(units, unit, {array_run(v.wheelset_second_nodes, 2, nw, k, 1)}),
                         of_type(k, "second nodes"));
      check_record_ends_its_line(ctx, vehicle_types_file, unit, counted("second node", nw, counts_line, 1, type));
      return;
    case 2:
      read({array_run(v.contact_stiffness, 2, nw, k, 1), array_run(v.contact_damping, 2, nw, k, 1), v.wheel_radius(k),
            v.friction_coefficient(k)},
           wheel_entries);
      return;
    case 3:
      read({array_run(v.contact_stiffness, 2, nw, k, 1), array_run(v.contact_damping, 2, nw, k, 1),
            v.mass_at_node_2(k), v.code_3_unused_value(k)},
           wheel_entries);
      return;
    case -2:
      read({array_run(v.harmonic_load_amplitude_ratio, 2, nw, k, 1), array_run(v.harmonic_load_phase, 2, nw, k, 1),
            v.harmonic_load_frequency(k)},
           wheel_entries);
      return;
    default:
      return;
  }
}

// Whether the run evaluates any wheel-rail contact law: a post-processing
// run evaluates none, and a moving constant load (contact option below 0)
// puts the static loads on the rails without looking at any contact code or
// parameter.
bool contact_laws_run(const SolutionParameters& sp) {
  return sp.integration_method != method::post_processing && sp.contact_option >= 0;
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
  library_bad_value(ctx, of_type(k, "wheel loads and contact code"),
                    "contact code " + std::to_string(code) + " under contact option " + std::to_string(option) +
                        " (record 4 of " +
                        unit_file_name(ctx, ctx.control.unit_solution_parameters, solution_parameters_file) +
                        "), must be " + codes_with_a_law(option));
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
      library_bad_value(ctx, of_type(k, "wheel loads and contact code"),
                        "static load " + value_text(v.wheelset_static_load(k, w)) + " N of wheel entry " +
                            std::to_string(w) + ", must be 0 or more");
}

// Checks the contact parameters of type k where the contact law of the run
// uses them, and only there. A wheel pair takes its parameters from its
// second wheel (even entry), so a type needs at least one pair, and the
// values of an odd entry are never used. Hertz contact (code 0 unless the
// track contact spring is on) and the creep forces of the spatial solution
// (codes 0 and 1) divide by the wheel radius; code 1 by the half spacing of
// its contact points, and the creep forces take twice it as the distance of
// the contact points, the lever of each wheel's longitudinal creep force
// (one of 0 or below turns the wheelset's yaw moment off or round); codes 2
// and 3 by the contact stiffness of the pair
// (code 3 only for a supporting wheel, static load 100 N or more; below it
// the stiffness only multiplies); code 0 with the track contact spring by
// its stiffness from "SolutionParameters.dat", which is reported with that
// file's label. A contact spring or damper below 0 (codes 1, 2 and 3, and
// the track contact spring) pulls the wheel onto the rail or feeds energy
// into the contact. A code without a law under the contact option is
// refused first.
void check_contact_parameters(RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  const SolutionParameters& sp = ctx.solution;
  if (!contact_laws_run(sp) || nw < 2) return;
  check_contact_law(ctx, k);
  const std::int32_t code = v.contact_type(k);
  const bool creep = sp.contact_option == 1;
  const bool hertz = sp.track_contact_spring_on != 1;
  const bool radius_used = (code == 0 && (hertz || creep)) || (code == 1 && creep);
  const std::string record = of_type(k, "contact parameters");
  if (radius_used && !(v.wheel_radius(k) > 0.0f))
    library_bad_value(ctx, record, "wheel radius " + value_text(v.wheel_radius(k)) + ", must be above 0");
  const bool half_spacing_used = code == 1 || (code == 0 && creep);
  if (half_spacing_used && !(v.contact_half_spacing(k) > 0.0f))
    library_bad_value(ctx, record,
                      "contact half spacing " + value_text(v.contact_half_spacing(k)) + ", must be above 0");
  const auto not_negative = [&](float value, const char* name, std::int32_t w) {
    if (value < 0.0f)
      library_bad_value(ctx, record,
                        std::string(name) + " " + value_text(value) + " of wheel entry " + std::to_string(w) +
                            ", must be 0 or more");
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
        library_bad_value(ctx, record,
                          "contact stiffness " + value_text(v.contact_stiffness(k, w)) + " of wheel entry " +
                              std::to_string(w) + ", must be above 0");
      not_negative(v.contact_stiffness(k, w), "contact stiffness", w);
      not_negative(v.contact_damping(k, w), "contact damping", w);
    }
  if (code == 0 && sp.track_contact_spring_on == 1) {
    const auto track_spring = [&](const std::string& problem) {
      stop_with_bad_value(ctx, solution_parameters_file, ctx.control.unit_solution_parameters,
                          "record 6, track contact spring",
                          problem + " where wheels of contact code 0 run on the track contact spring");
    };
    if (!(sp.track_contact_stiffness > 0.0f))
      track_spring("stiffness " + value_text(sp.track_contact_stiffness) + ", must be above 0");
    if (sp.track_contact_damping < 0.0f)
      track_spring("damping " + value_text(sp.track_contact_damping) + ", must be 0 or more");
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
    library_bad_value(
        ctx, of_type(k, "wheel pair " + std::to_string(w / 2)),
        "wheel entries " + std::to_string(w - 1) + " and " + std::to_string(w) + " (nodes " +
            std::to_string(v.wheelset_nodes(k, w - 1)) + " and " + std::to_string(v.wheelset_nodes(k, w)) +
            ") both on rail " + std::to_string(rail) + ": lateral coordinates " + value_text(z1) + " and " +
            value_text(z2) + " m, " + (rail == 1 ? "at or below" : "above") + " the mean " + value_text(mean) +
            " m of the type's wheel nodes; " + law + " under contact option 1 (record 4 of " +
            unit_file_name(ctx, ctx.control.unit_solution_parameters, solution_parameters_file) +
            ") need one wheel of the pair on each rail");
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
      library_bad_value(ctx, of_type(k, "wheel pair " + std::to_string(w / 2)),
                        "wheel entries " + std::to_string(w - 1) + " and " + std::to_string(w) +
                            " both on node " + std::to_string(a) +
                            ": the two wheels of a pair (entries 2k-1 and 2k) are two nodes, one on each rail");
  }
}

// The second half of the check of the pairs' nodes: the two nodes of a
// pair within kPairXTolerance in x.
void check_wheel_pair_axles(RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (ctx.solution.integration_method == method::post_processing) return;
  for (std::int32_t w = 2; w <= nw; w += 2) {
    const std::int32_t a = v.wheelset_nodes(k, w - 1), b = v.wheelset_nodes(k, w);
    const std::int32_t na = node_position(v, k, a), nb = node_position(v, k, b);
    if (na == 0 || nb == 0) continue;
    const float xa = v.vehicle_node_coordinates(k, na, 1), xb = v.vehicle_node_coordinates(k, nb, 1);
    if (std::fabs(xa - xb) <= kPairXTolerance) continue;
    library_bad_value(ctx, of_type(k, "wheel pair " + std::to_string(w / 2)),
                      "wheel entries " + std::to_string(w - 1) + " and " + std::to_string(w) + " (nodes " +
                          std::to_string(a) + " and " + std::to_string(b) + ") at x = " + value_text(xa) + " and " +
                          value_text(xb) + " m, " + rounded_text(std::fabs(static_cast<double>(xa) - xb)) +
                          " m apart: the two wheels of a pair (entries 2k-1 and 2k) stand on one axle, within " +
                          value_text(kPairXTolerance) + " m in x; probably the wheel nodes listed across the axles");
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
    if (x > front + kEndNodeTolerance || x < rear - kEndNodeTolerance) beyond.note(w);
  }
  if (!beyond.any()) return;
  const std::int32_t first = beyond.first();
  float xmax = v.vehicle_node_coordinates(k, 1, 1), xmin = xmax;
  for (std::int32_t n = 2; n <= nn; ++n) {
    xmax = std::max(xmax, v.vehicle_node_coordinates(k, n, 1));
    xmin = std::min(xmin, v.vehicle_node_coordinates(k, n, 1));
  }
  const std::int32_t node = v.wheelset_nodes(k, first);
  const float x = v.vehicle_node_coordinates(k, node_position(v, k, node), 1);
  warn_of_implausible_value(
      ctx, vehicle_types_file, ctx.control.unit_vehicle_types, of_type(k, "wheel nodes"),
      "wheel node " + std::to_string(node) + " at x = " + value_text(x) + " m" + beyond.more_alike("wheel node"),
      std::string(x > front ? "ahead of" : "behind") + " the coupling nodes " +
          std::to_string(v.vehicle_node_numbers(k, 1)) + " and " + std::to_string(v.vehicle_node_numbers(k, 3)) +
          " (node positions 1 and 3, at x = " + value_text(x1) + " and " + value_text(x3) +
          " m): the vehicle's length is taken from its outermost nodes, " +
          rounded_text(static_cast<double>(xmax) - xmin) + " m against the " +
          rounded_text(static_cast<double>(front) - rear) +
          " m between its coupling nodes, which shifts every vehicle behind it in the train",
      "probably a wheel node's x mistyped, or coupling nodes that are not at the vehicle's ends");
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

// The modes of type k against its wheels, where the wheels meet the rails,
// whose contact carries the static wheel loads, the vehicle's weight:
// - A type without modes cannot move: its wheels press on the rails as
//   springs tied to the ground, and the load they put on the bridge follows
//   the bridge's motion alone. It is refused (a moving constant load,
//   contact option -1, is the sound way to run loads without a vehicle).
// - A wheel that carries weight (under code 3 not a guidance wheel, whose
//   load below 100 N is a lateral offset) with a load under
//   kLightWheelFraction of the type's mean wheel load: one warning line for
//   the type.
// Under codes 0, 2 and 3 the contact forces at the wheel nodes are all that
// holds the vehicle, whose modes are those of the vehicle free in space and
// whose static loads act at the wheel nodes as its gravity:
// - A type none of whose modes is a rigid-body mode (0 Hz) is held by its
//   modes as well, tied to the ground: its modes were computed with the
//   wheels held. One warning line.
// - The sum of the static loads of the wheels that carry weight against the
//   weight of the mass that the rigid-body modes give (rigid_body_mass): one
//   warning line when they differ by more than kWeightTolerance, which tells
//   loads typed in kg from shapes that are not of unit modal mass.
// Code 1 gives the vehicle the rails' motion through the contact springs,
// not its wheels' own, and the rails the inertia of wheelsets of the mass
// that its parameters give: its modes are those of the vehicle on its
// wheelsets held, without rigid-body modes, and its loads are put on the
// rails alone, so neither of the last two checks concerns it.
void check_modes_against_wheels(RunContext& ctx, std::int32_t k, std::int32_t nw) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (!wheels_meet_the_rails(ctx, k, nw)) return;
  const std::int32_t unit = ctx.control.unit_vehicle_types;
  const std::int32_t nm = v.vehicle_mode_count(k), code = v.contact_type(k);
  const std::string option =
      std::to_string(ctx.solution.contact_option) + " (record 4 of " +
      unit_file_name(ctx, ctx.control.unit_solution_parameters, solution_parameters_file) + ")";
  if (nm < 1)
    library_bad_value(ctx, of_type(k, "mode count"),
                      "mode count 0 where the wheels meet the rails (contact code " + std::to_string(code) +
                          " under contact option " + option +
                          "): a vehicle without modes cannot move, so its wheels would press on the rails as "
                          "springs tied to the ground; give the modes of the vehicle free in space, or run the "
                          "type as moving constant loads (contact option -1)");

  // The wheels that carry weight, their loads and the lightest of them.
  double total = 0.0;
  std::int32_t carrying = 0;
  for (std::int32_t w = 1; w <= nw; ++w) {
    const float load = v.wheelset_static_load(k, w);
    if (code == 3 && load < guidance_load_limit) continue;
    total += load;
    ++carrying;
  }
  const double mean = carrying > 0 ? total / carrying : 0.0;
  FirstFinding<std::int32_t> light_wheels;
  for (std::int32_t w = 1; w <= nw; ++w) {
    const float load = v.wheelset_static_load(k, w);
    if (!(code == 3 && load < guidance_load_limit) && load < kLightWheelFraction * mean) light_wheels.note(w);
  }
  const std::int32_t light = light_wheels.any() ? light_wheels.first() : 0;
  if (light != 0)
    warn_of_implausible_value(
        ctx, vehicle_types_file, unit, of_type(k, "static wheel loads"),
        "static load " + value_text(v.wheelset_static_load(k, light)) + " N of wheel entry " + std::to_string(light) +
            light_wheels.more_alike("wheel entry"),
        "under " + rounded_text(100.0 * kLightWheelFraction) + " % of the type's mean wheel load " +
            quantity_text(mean) + " N",
        "probably a mistyped load; each wheel carries its share of the vehicle's weight");

  if (code == 1) return;

  std::int32_t lowest = 1;
  bool rigid = false;
  for (std::int32_t j = 1; j <= nm; ++j) {
    rigid |= v.vehicle_mode_frequency(k, j) <= kRigidBodyFrequency;
    if (v.vehicle_mode_frequency(k, j) < v.vehicle_mode_frequency(k, lowest)) lowest = j;
  }
  if (!rigid)
    warn_of_implausible_value(
        ctx, vehicle_types_file, unit, of_type(k, "frequencies"),
        "no mode at 0 Hz among the " + std::to_string(nm) + " modes (the lowest " +
            value_text(v.vehicle_mode_frequency(k, lowest)) + " Hz, mode " + std::to_string(lowest) + ")",
        "no rigid-body mode, though the wheels meet the rails (a vehicle whose modes are all elastic stands tied "
        "to the ground besides its wheels)",
        "probably modes computed with the wheels held; the modes must be those of the vehicle free in space, its "
        "rigid-body modes (0 Hz, up to " +
            value_text(kRigidBodyFrequency) + " Hz) among them");

  if (carrying == 0) return;
  const std::optional<double> modes_mass = rigid_body_mass(v, k);
  if (!modes_mass) return;
  const double weight = *modes_mass * kStandardGravity;
  if (std::fabs(total - weight) <= kWeightTolerance * weight) return;
  const double loads_mass = total / kStandardGravity;
  const bool in_kg = std::fabs(total - weight / kStandardGravity) <= kWeightTolerance * weight / kStandardGravity;
  const std::string probably =
      !(loads_mass > 0.0) ? std::string("probably loads left out; the static loads are the vehicle's weight in N")
      : light != 0 ? "probably the static load " + value_text(v.wheelset_static_load(k, light)) +
                         " N of wheel entry " + std::to_string(light) + " mistyped"
      : in_kg ? "probably loads typed in kg (" + quantity_text(total) + " kg weigh " +
                  quantity_text(total * kStandardGravity) + " N); the static loads are forces in N"
            : "probably mode shapes not normalised to unit modal mass: the " + quantity_text(loads_mass) +
                  " kg that the loads give has a rigid vertical translation of unit modal mass of " +
                  rounded_text(1.0 / std::sqrt(loads_mass)) + " at every node, the shapes' one is " +
                  rounded_text(1.0 / std::sqrt(*modes_mass)) + " (or loads that are not the vehicle's weight in N)";
  warn_of_implausible_value(ctx, vehicle_types_file, unit, of_type(k, "static wheel loads"),
                            "static wheel loads " + quantity_text(total) + " N in all",
                            "more than " + rounded_text(100.0 * kWeightTolerance) + " % off the weight " +
                                quantity_text(weight) + " N (at " +
                                rounded_text(kStandardGravity) + " m/s2) of the mass " + quantity_text(*modes_mass) +
                                " kg that the type's rigid-body modes give",
                            probably);
}

// The frequencies and damping ratios of the nm modes of type k, which the
// integration takes as the modal stiffness (2 pi f)^2 and the modal damping
// 2 xi (2 pi f). A frequency below 0 would turn that damping's sign; 0 is a
// rigid-body mode, which takes no damping, so its ratio is not looked at. A
// ratio below 0 feeds energy into its mode and is refused. A ratio of 1 or
// more is an overdamped mode: the damping projected onto a mode that strong
// dampers restrain (a bogie's yaw under its yaw dampers) may well give one,
// so such modes beside lightly damped ones (a ratio between 0 and 1) are
// taken as they stand. A type whose damped modes all have one cannot
// oscillate at all: most likely its ratios are typed as percentages, and
// the run goes on with one warning for the type. A post-processing run
// integrates no vehicle.
void check_mode_values(RunContext& ctx, std::int32_t k, std::int32_t nm) {
  const VehicleTypeLibrary& v = ctx.vehicles;
  if (ctx.solution.integration_method == method::post_processing) return;
  for (std::int32_t j = 1; j <= nm; ++j)
    if (v.vehicle_mode_frequency(k, j) < 0.0f)
      library_bad_value(ctx, of_type(k, "frequencies"),
                        "frequency " + value_text(v.vehicle_mode_frequency(k, j)) + " Hz of mode " +
                            std::to_string(j) + ", must be 0 or more (0: a rigid-body mode)");
  OverdampedModes overdamped;
  bool lightly_damped = false;  // a mode with a ratio between 0 and 1
  for (std::int32_t j = 1; j <= nm; ++j) {
    if (!(v.vehicle_mode_frequency(k, j) > 0.0f)) continue;
    const float ratio = v.vehicle_mode_damping_input(k, j);
    if (ratio < 0.0f)
      library_bad_value(ctx, of_type(k, "damping ratios"),
                        "damping ratio " + value_text(ratio) + " of mode " + std::to_string(j) +
                            ", must be 0 or more");
    if (ratio >= 1.0f) overdamped.add(j, ratio);
    if (ratio > 0.0f && ratio < 1.0f) lightly_damped = true;
  }
  if (!overdamped.empty() && !lightly_damped)
    ctx.console.line(overdamped.warning(unit_file_name(ctx, ctx.control.unit_vehicle_types, vehicle_types_file),
                                        "type " + std::to_string(k)));
}

// Reads the type header of one type record and returns its type number,
// after checking it and the five counts against the extents of the library.
std::int32_t read_type_header(RunContext& ctx, std::int32_t r, std::size_t count_line) {
  VehicleTypeLibrary& v = ctx.vehicles;
  std::array<std::int32_t, 6> h{};
  const std::string record = "type record " + std::to_string(r) + ", header";
  read_record(ctx, vehicle_types_file, ctx.control.unit_vehicle_types, {h[0], h[1], h[2], h[3], h[4], h[5]},
              counted_entry("type record", r, v.type_record_count, count_line, "header"));
  const std::int32_t k = h[0];
  if (k < 1 || k > v.vehicle_type_count)
    library_bad_value(ctx, record,
                      "type number " + std::to_string(k) + ", must be 1 to " + std::to_string(v.vehicle_type_count));

  const std::array<std::int32_t*, 5> counts{&v.vehicle_node_count(k), &v.vehicle_wheelset_count(k),
                                             &v.vehicle_spring_count(k), &v.vehicle_output_count(k),
                                             &v.vehicle_mode_count(k)};
  const std::array<std::int32_t, 5> maxima{v.max_nodes_per_type, v.max_wheelsets_per_type,
                                           v.max_springs_per_type, v.max_outputs_per_type,
                                           v.max_modes_per_type};
  constexpr const char* names[] = {"node", "wheel entry", "spring", "output", "mode"};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    *counts[i] = h[i + 1];
    if (*counts[i] < 0 || *counts[i] > maxima[i])
      library_bad_value(ctx, record,
                        std::string(names[i]) + " count " + std::to_string(*counts[i]) + ", must be 0 to " +
                            std::to_string(maxima[i]) + " (the library header's largest)");
  }
  v.vehicle_type_described(k) = 1;
  return k;
}

// Once the type records are read, the tables keep the room of the largest
// node, wheel entry, output and mode counts that a record gives, not that of
// the header's largest counts, which only bound the records: the per-vehicle
// tables of the trains and of the integration take these extents, so that
// their work in the time steps follows the wheels and modes that the
// vehicles have. The node extent stays 3 or more for the fixed roles of node
// positions 1 to 3; the spring rows keep theirs (the spring parameter reader
// takes it over).
void keep_the_extents_in_use(VehicleTypeLibrary& v) {
  const std::int32_t nt = v.vehicle_type_count;
  std::int32_t nn = nt >= 1 ? 3 : 0, nw = 0, no = 0, nm = 0;
  for (std::int32_t k = 1; k <= nt; ++k) {
    nn = std::max(nn, v.vehicle_node_count(k));
    nw = std::max(nw, v.vehicle_wheelset_count(k));
    no = std::max(no, v.vehicle_output_count(k));
    nm = std::max(nm, v.vehicle_mode_count(k));
  }
  shrink_table(v.vehicle_node_numbers, nt, nn);
  shrink_table(v.vehicle_node_coordinates, nt, nn, 3);
  for (Array2<std::int32_t>* a : {&v.wheelset_nodes, &v.wheelset_second_nodes}) shrink_table(*a, nt, nw);
  for (Array2<float>* a : {&v.wheelset_static_load, &v.contact_stiffness, &v.contact_damping,
                           &v.harmonic_load_amplitude_ratio, &v.harmonic_load_phase})
    shrink_table(*a, nt, nw);
  shrink_table(v.vehicle_output_items, nt, no, 2);
  for (Array2<float>* a : {&v.vehicle_mode_frequency, &v.vehicle_mode_damping, &v.vehicle_mode_damping_input})
    shrink_table(*a, nt, nm);
  shrink_table(v.vehicle_mode_shapes, nt, nm, nn, 6);
  v.max_nodes_per_type = nn;
  v.max_wheelsets_per_type = nw;
  v.max_outputs_per_type = no;
  v.max_modes_per_type = nm;
}

}  // namespace

void read_vehicle_type_library(RunContext& ctx) {
  VehicleTypeLibrary& v = ctx.vehicles;
  UnitTable& units = ctx.units;
  const std::int32_t unit = ctx.control.unit_vehicle_types;

  units.rewind(unit);
  read_record(ctx, vehicle_types_file, unit,
              {v.type_record_count, v.vehicle_type_count, v.max_nodes_per_type, v.max_wheelsets_per_type,
               v.max_springs_per_type, v.max_outputs_per_type, v.max_modes_per_type},
              "library header");
  const std::size_t header_line = last_read_line(units, unit);
  // A negative count or extent is no library: type records and types are
  // counted, and each largest count sizes a dimension of the tables.
  const std::array<std::pair<const char*, std::int32_t>, 7> header{
      {{"type record count", v.type_record_count},
       {"type count", v.vehicle_type_count},
       {"largest node count", v.max_nodes_per_type},
       {"largest wheel entry count", v.max_wheelsets_per_type},
       {"largest spring count", v.max_springs_per_type},
       {"largest output count", v.max_outputs_per_type},
       {"largest mode count", v.max_modes_per_type}}};
  for (const auto& [name, value] : header)
    if (value < 0)
      library_bad_value(ctx, "library header", std::string(name) + " " + std::to_string(value) + ", must be 0 or more");

  // Every array zeroed, with the extents of the header: per type 15 scalars,
  // the node table (4 values per node), 7 values per wheel entry, 3 per mode,
  // the mode shapes (6 per mode and node), 4 per spring and 2 per output.
  const std::int32_t nt = v.vehicle_type_count;
  const std::int32_t nn_max = v.max_nodes_per_type;
  const std::int32_t nw_max = v.max_wheelsets_per_type;
  const std::int32_t nm_max = v.max_modes_per_type;
  const CountSource sized{vehicle_types_file, unit, "library header"};
  const double per_type = 15.0 + 4.0 * nn_max + 7.0 * nw_max + 3.0 * nm_max + 6.0 * nm_max * nn_max +
                          4.0 * v.max_springs_per_type + 2.0 * v.max_outputs_per_type;
  check_tables_fit_memory(ctx, sized, 4.0 * nt * per_type);
  resize_from_counts(ctx, sized, v.vehicle_type_described, nt);
  resize_from_counts(ctx, sized, v.vehicle_node_numbers, nt, nn_max);
  resize_from_counts(ctx, sized, v.wheelset_nodes, nt, nw_max);
  resize_from_counts(ctx, sized, v.wheelset_second_nodes, nt, nw_max);
  resize_from_counts(ctx, sized, v.vehicle_node_coordinates, nt, nn_max, 3);
  resize_from_counts(ctx, sized, v.vehicle_mode_frequency, nt, nm_max);
  resize_from_counts(ctx, sized, v.vehicle_mode_damping, nt, nm_max);
  resize_from_counts(ctx, sized, v.vehicle_mode_damping_input, nt, nm_max);
  resize_from_counts(ctx, sized, v.vehicle_mode_shapes, nt, nm_max, nn_max, 6);
  resize_from_counts(ctx, sized, v.vehicle_node_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_wheelset_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_spring_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_output_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_mode_count, nt);
  resize_from_counts(ctx, sized, v.vehicle_spring_nodes, nt, v.max_springs_per_type, 4);
  resize_from_counts(ctx, sized, v.vehicle_output_items, nt, v.max_outputs_per_type, 2);
  resize_from_counts(ctx, sized, v.wheelset_static_load, nt, nw_max);
  resize_from_counts(ctx, sized, v.contact_type, nt);
  resize_from_counts(ctx, sized, v.wheel_radius, nt);
  resize_from_counts(ctx, sized, v.friction_coefficient, nt);
  resize_from_counts(ctx, sized, v.contact_half_spacing, nt);
  resize_from_counts(ctx, sized, v.contact_stiffness, nt, nw_max);
  resize_from_counts(ctx, sized, v.contact_damping, nt, nw_max);
  resize_from_counts(ctx, sized, v.harmonic_load_amplitude_ratio, nt, nw_max);
  resize_from_counts(ctx, sized, v.harmonic_load_phase, nt, nw_max);
  for (Array1<float>& constants : v.contact_law_constants) resize_from_counts(ctx, sized, constants, nt);

  // Node positions 1, 2 and 3 are the front coupling node, the node of the
  // whole-vehicle loads and the rear coupling node of every type, also of a
  // type that no record describes or that has fewer nodes (the slots beyond
  // its nodes keep their zero shapes): the node extent must give them room.
  if (nt >= 1 && nn_max < 3)
    library_bad_value(ctx, "library header", "largest node count " + std::to_string(nn_max) + ", must be 3 or more");

  std::vector<ReadTarget> targets;
  std::string last_record = "library header";
  for (std::int32_t r = 1; r <= v.type_record_count; ++r) {
    const std::int32_t k = read_type_header(ctx, r, header_line);
    const std::size_t counts_line = last_read_line(units, unit);
    const std::string type = "type " + std::to_string(k);
    const std::int32_t nn = v.vehicle_node_count(k);
    const std::int32_t nw = v.vehicle_wheelset_count(k);
    const std::int32_t ns = v.vehicle_spring_count(k);
    const std::int32_t no = v.vehicle_output_count(k);
    const std::int32_t nm = v.vehicle_mode_count(k);
    // Every record whose length follows from the counts must end its line
    // (check_record_ends_its_line).
    const auto read = [&](std::span<const ReadTarget> t, const CountedRecord& what) {
      read_record(ctx, vehicle_types_file, unit, t, what);
    };
    const auto read_one = [&](const ReadTarget& t, const CountedRecord& what) {
      read(std::span<const ReadTarget>(&t, 1), what);
    };

    targets.clear();
    for (std::int32_t n = 1; n <= nn; ++n) {
      targets.emplace_back(v.vehicle_node_numbers(k, n));
      targets.push_back(array_run(v.vehicle_node_coordinates, 3, 3, k, n, 1));
    }
    read(targets, counted("node", nn, counts_line, 4, type));

    if (nw >= 1) {
      read_one(array_run(v.wheelset_nodes, 2, nw, k, 1), counted("wheel node", nw, counts_line, 1, type));
      const ReadTarget loads[] = {array_run(v.wheelset_static_load, 2, nw, k, 1), v.contact_type(k)};
      check_library_read(ctx, read_list(units, unit, loads), of_type(k, "wheel loads and contact code"));
      const std::string then_the_code = type + ", then its contact code";
      check_record_ends_its_line(ctx, vehicle_types_file, unit,
                                 counted("static wheel load", nw, counts_line, 1, then_the_code));
      read_contact_parameters(ctx, k, nw, counts_line, type);
      check_wheel_loads(ctx, k, nw);
      check_contact_parameters(ctx, k, nw);
      check_wheel_pair_nodes(ctx, k, nw);
      check_wheel_pair_sides(ctx, k, nw);
      check_wheel_pair_axles(ctx, k, nw);
      warn_of_wheels_beyond_the_ends(ctx, k, nw);
    }

    if (ns >= 1) {
      targets.clear();
      for (std::int32_t s = 1; s <= ns; ++s) targets.push_back(array_run(v.vehicle_spring_nodes, 3, 4, k, s, 1));
      read(targets, counted("spring row", ns, counts_line, 4, type));
    }

    if (no >= 1) {
      targets.clear();
      for (std::int32_t o = 1; o <= no; ++o) targets.push_back(array_run(v.vehicle_output_items, 3, 2, k, o, 1));
      read(targets, counted("output item", no, counts_line, 2, type));
      for (std::int32_t o = 1; o <= no; ++o) {
        const std::int32_t direction = v.vehicle_output_items(k, o, 2);
        if (direction < 1 || direction > 6)
          library_bad_value(
              ctx, of_type(k, "output items"),
              "direction " + std::to_string(direction) + " of output item " + std::to_string(o) + ", must be 1 to 6");
      }
    }

    read_one(array_run(v.vehicle_mode_frequency, 2, nm, k, 1), counted("frequency", nm, counts_line, 1, type));
    read_one(array_run(v.vehicle_mode_damping_input, 2, nm, k, 1), counted("damping ratio", nm, counts_line, 1, type));
    check_mode_values(ctx, k, nm);
    targets.clear();
    for (std::int32_t j = 1; j <= nm; ++j)
      for (std::int32_t n = 1; n <= nn; ++n) targets.push_back(array_run(v.vehicle_mode_shapes, 4, 6, k, j, n, 1));
    // Six values for each node of each mode, mode by mode.
    const CountedRecord shapes = counted("mode shape row", static_cast<std::int64_t>(nm) * nn, counts_line, 6, type);
    read(targets, shapes);
    check_modes_against_wheels(ctx, k, nw);
    last_record = RecordName(shapes).text();
  }
  // Numbers after the last type record are values that no count asks for.
  check_nothing_after_last_record(ctx, vehicle_types_file, unit, last_record);

  keep_the_extents_in_use(v);
  units.close(unit);
}

namespace {

// The node numbers of one vehicle type, in which a row's node number is
// looked up and replaced by its position; a number that the type does not
// have stops the run with the label of the row's section.
class TypeNodeList {
 public:
  TypeNodeList(const VehicleTypeLibrary& v, std::int32_t t) {
    for (std::int32_t n = 1; n <= v.vehicle_node_count(t); ++n) numbers_.push_back(v.vehicle_node_numbers(t, n));
  }

  // `record` names the row for the message, e.g. "type 2, wheel entry 3".
  void map(RunContext& ctx, std::int32_t& node, std::string_view label, const std::string& record) const {
    const std::int32_t position =
        find_node_index(node, numbers_.data(), static_cast<std::int32_t>(numbers_.size()));
    if (position == 0) stop_with_unknown_node(ctx, label, ctx.control.unit_vehicle_types, record, node);
    node = position;
  }

 private:
  std::vector<std::int32_t> numbers_;
};

}  // namespace

void map_vehicle_interface_nodes(RunContext& ctx) {
  constexpr std::string_view label = vehicle_interface_nodes_section;
  VehicleTypeLibrary& v = ctx.vehicles;
  for (std::int32_t t = 1; t <= v.vehicle_type_count; ++t) {
    const TypeNodeList nodes(v, t);
    for (std::int32_t w = 1; w <= v.vehicle_wheelset_count(t); ++w) {
      nodes.map(ctx, v.wheelset_nodes(t, w), label, of_type(t, "wheel entry " + std::to_string(w)));
      // Only contact type 1 uses its second nodes; those of type -1 stay as read.
      if (v.contact_type(t) == 1)
        nodes.map(ctx, v.wheelset_second_nodes(t, w), label, of_type(t, "second node " + std::to_string(w)));
    }
  }
}

void map_vehicle_spring_nodes(RunContext& ctx) {
  constexpr std::string_view label = vehicle_spring_nodes_section;
  VehicleTypeLibrary& v = ctx.vehicles;
  for (std::int32_t t = 1; t <= v.vehicle_type_count; ++t) {
    const TypeNodeList nodes(v, t);
    for (std::int32_t s = 1; s <= v.vehicle_spring_count(t); ++s) {
      const std::string row = of_type(t, "spring row " + std::to_string(s));
      nodes.map(ctx, v.vehicle_spring_nodes(t, s, 1), label, row);
      nodes.map(ctx, v.vehicle_spring_nodes(t, s, 2), label, row);
      // A reference node of 0 or less means none; column 4 is the spring id.
      if (v.vehicle_spring_nodes(t, s, 3) > 0) nodes.map(ctx, v.vehicle_spring_nodes(t, s, 3), label, row);
    }
  }
}

void map_vehicle_output_nodes(RunContext& ctx) {
  constexpr std::string_view label = vehicle_output_nodes_section;
  VehicleTypeLibrary& v = ctx.vehicles;
  for (std::int32_t t = 1; t <= v.vehicle_type_count; ++t) {
    const TypeNodeList nodes(v, t);
    for (std::int32_t o = 1; o <= v.vehicle_output_count(t); ++o)
      nodes.map(ctx, v.vehicle_output_items(t, o, 1), label, of_type(t, "output item " + std::to_string(o)));
  }
}

}  // namespace tb
