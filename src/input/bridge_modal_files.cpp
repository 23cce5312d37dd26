// The start-up read of the substructures' modal result files (the modal
// file reader fills the bridge's frequencies and mode shapes) and the
// preparation of the bridge's modal data: axis convention, damping ratios,
// excluded modes.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/bridge_modal.h"
#include "input/input_paths.h"
#include "input/modal_damping.h"
#include "input/modal_file.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/math_constants.h"
#include "platform/texts.h"

namespace tb {

namespace {

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& items) {
  std::string t;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) t += k + 1 == items.size() ? " and " : ", ";
    t += items[k];
  }
  return t;
}

// The nodes whose mode shapes the run uses, against the nodes that the modal
// files (`files`, as opened, those that gave modes) hold a mode-shape record
// of (`held`, by node position). An interface node that none holds would
// carry the track without moving: the run stops, naming it and the files. A
// node I or J of a spring-damper element or the node of an output point that
// none holds stands still (a spring against the ground, an output of zeros):
// the run goes on with one warning line that names them.
void check_nodes_in_modal_files(RunContext& ctx, const std::unordered_map<std::int32_t, std::int32_t>& position,
                                const std::vector<char>& held, const std::vector<std::string>& files) {
  if (files.empty()) return;
  const BridgeModalModel& b = ctx.bridge;
  const auto unheld = [&](std::int32_t number) {
    const auto p = position.find(number);
    return p != position.end() && !held[static_cast<std::size_t>(p->second)];
  };
  std::vector<std::string> shown;
  for (std::size_t k = 0; k < files.size() && k < 4; ++k) shown.push_back(files[k]);
  if (files.size() > 4) shown.push_back(std::to_string(files.size() - 4) + " more");
  const std::string searched = joined(shown);
  const std::int32_t master = ctx.control.unit_bridge_master;

  std::int32_t first = 0, others = 0;
  for (std::int32_t i = 1; i <= b.interface_node_count; ++i)
    if (unheld(b.interface_nodes(i))) {
      if (first == 0)
        first = i;
      else
        ++others;
    }
  if (first > 0) {
    std::string problem = "node " + std::to_string(b.interface_nodes(first)) + " is in no modal file (" +
                          (files.size() == 1 ? searched + " has no" : "none of " + searched + " has a") +
                          " mode-shape record of it): the track on it would not move with the bridge";
    if (others > 0)
      problem += "; " + std::to_string(others) + " more interface node" + (others == 1 ? " is" : "s are") +
                 " in none either";
    stop_with_data_error(ctx, bridge_interface_nodes_section, master, "interface node " + std::to_string(first),
                         problem);
  }

  std::vector<std::string> still;
  std::size_t count = 0;
  const auto note = [&](std::int32_t number, const std::string& of) {
    if (!unheld(number)) return;
    if (++count <= 4) still.push_back("node " + std::to_string(number) + " of " + of);
  };
  for (std::int32_t e = 1; e <= b.spring_element_count; ++e) {
    note(b.spring_elements(e, 1), "spring-damper element " + std::to_string(e) + " (node I)");
    note(b.spring_elements(e, 2), "spring-damper element " + std::to_string(e) + " (node J)");
  }
  for (std::int32_t q = 1; q <= b.output_point_count; ++q)
    note(b.output_points(q, 1), "output point " + std::to_string(q));
  if (count == 0) return;
  if (count > 4) still.push_back(std::to_string(count - 4) + " more");
  ctx.console.line(" Warning: " + unit_file_name(ctx, master, bridge_master_file) + ": " + joined(still) +
                   (count == 1 ? " is" : " are") + " in no modal file (" + searched + "); " +
                   (count == 1 ? "its mode shapes are zero: it does not" : "their mode shapes are zero: they do not") +
                   " move with the bridge.");
}

// The damping ratios that the modes of each substructure get, its own modes
// (those after the last substructure's have neither frequency nor shape): a
// ratio below 0 feeds energy into its mode and is refused; one of 1 or more
// (a percentage typed as a ratio, say) lets the run go on with one warning
// for the substructure. A mode without a frequency takes no damping, and an
// excluded mode (its shapes zero) is never excited: their ratios are not
// looked at. Made after the excluded ranges are ordered and clamped.
void check_damping_ratios(RunContext& ctx) {
  const BridgeModalModel& b = ctx.bridge;
  const std::int32_t unit = ctx.control.unit_bridge_master;
  std::vector<bool> excluded(static_cast<std::size_t>(std::max(b.bridge_mode_count, 0)) + 1, false);
  for (std::int32_t r = 1; r <= b.excluded_range_count; ++r)
    for (std::int32_t j = b.excluded_mode_ranges(1, r); j <= b.excluded_mode_ranges(2, r); ++j) excluded[j] = true;
  std::int32_t first = 1;
  for (std::int32_t k = 1; k <= b.substructure_count; ++k) {
    const std::int32_t last = std::min(first + b.substructure_mode_counts(k) - 1, b.bridge_mode_count);
    const float f1 = b.damping_frequency_1(k), f2 = b.damping_frequency_2(k);
    const bool rayleigh = f2 - 1.0E-6f > f1 && f1 > 0.0f;
    const std::string how = rayleigh ? " (Rayleigh damping through " + value_text(f1) + " Hz, " +
                                           value_text(b.damping_ratio_1(k)) + " and " + value_text(f2) + " Hz, " +
                                           value_text(b.damping_ratio_2(k)) + ")"
                                     : "";
    const std::string sub = "substructure " + std::to_string(k);
    OverdampedModes overdamped;
    for (std::int32_t j = first; j <= last; ++j) {
      if (!(b.mode_frequency(j) > 0.0f) || excluded[j]) continue;
      const float ratio = b.mode_damping_ratio(j);
      if (ratio < 0.0f)
        stop_with_bad_value(ctx, bridge_master_file, unit, sub + ", damping frequencies and ratios",
                            rayleigh ? "bridge mode " + std::to_string(j) + " (" + value_text(b.mode_frequency(j)) +
                                           " Hz) gets the damping ratio " + value_text(ratio) + how +
                                           ", must be 0 or more"
                                     : "damping ratio " + value_text(ratio) + ", must be 0 or more");
      if (ratio >= 1.0f) overdamped.add(j, ratio);
    }
    if (!overdamped.empty())
      ctx.console.line(overdamped.warning(unit_file_name(ctx, unit, bridge_master_file), sub, "bridge ", how));
    first += b.substructure_mode_counts(k);
  }
}

}  // namespace

void read_bridge_modal_files(RunContext& ctx) {
  read_bridge_modal_master(ctx);
  BridgeModalModel& b = ctx.bridge;
  const std::int32_t unit = ctx.control.unit_modal_file;

  // First position of every node number in node_numbers, the lookup of every
  // mode-shape record (the files list all nodes of the structural model).
  std::unordered_map<std::int32_t, std::int32_t> position;
  position.reserve(static_cast<std::size_t>(std::max(b.bridge_node_count, 0)));
  for (std::int32_t i = 1; i <= b.bridge_node_count; ++i) position.emplace(b.node_numbers(i), i);

  // The node positions that some modal file gives a shape, and the files
  // that give modes, for the check of the nodes whose shapes the run uses.
  std::vector<char> held(static_cast<std::size_t>(std::max(b.bridge_node_count, 0)) + 1, 0);
  std::vector<std::string> files;

  // The modes of the substructures before substructure i: its mode j is the
  // bridge's mode offset + j.
  std::int32_t offset = 0;
  float shape[6] = {};
  for (std::int32_t i = 1; i <= b.substructure_count; ++i) {
    ModalFile f(ctx, unit, i);
    if (f.mode_count() > 0) files.push_back(unit_file_name(ctx, unit, f.label()));
    f.read_frequencies(b.mode_frequency, offset);
    const std::size_t header_line = f.pass_displacement_headers();
    f.read_mode_table({"displacement mode shapes", header_line, text::preprocessing_no, text::displacement_modes_from},
                      shape, [&](std::int32_t node, std::int32_t mode, std::span<const float> v) {
                        const auto p = position.find(node);
                        if (p == position.end()) return;
                        for (int c = 1; c <= 6; ++c) b.mode_shapes(offset + mode, p->second, c) = v[c - 1];
                        held[static_cast<std::size_t>(p->second)] = 1;
                      });
    offset += f.mode_count();
    f.close();
  }
  check_nodes_in_modal_files(ctx, position, held, files);
}

void prepare_bridge_modal_data(RunContext& ctx) {
  read_bridge_modal_files(ctx);
  BridgeModalModel& b = ctx.bridge;
  const std::int32_t n = b.bridge_node_count, m = b.bridge_mode_count;

  // z-upward input axes to the internal y-upward axes: (y, z) := (z, -y),
  // for the translations and the rotations alike.
  if (ctx.solution.bridge_vertical_is_z == 1) {
    for (std::int32_t i = 1; i <= n; ++i) {
      const float y = b.node_coordinates(i, 2);
      b.node_coordinates(i, 2) = b.node_coordinates(i, 3);
      b.node_coordinates(i, 3) = -y;
    }
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t k = 1; k <= m; ++k)
        for (int c : {2, 5}) {
          const float a = b.mode_shapes(k, i, c);
          b.mode_shapes(k, i, c) = b.mode_shapes(k, i, c + 1);
          b.mode_shapes(k, i, c + 1) = -a;
        }
  }

  ctx.units.close(ctx.control.unit_bridge_master);

  // Damping. Each substructure sets every mode from its own first mode on;
  // the next substructure overwrites its share.
  std::int32_t d = 1;
  for (std::int32_t k = 1; k <= b.substructure_count; ++k) {
    const float f1 = b.damping_frequency_1(k), f2 = b.damping_frequency_2(k);
    const float x1 = b.damping_ratio_1(k), x2 = b.damping_ratio_2(k);
    if (f2 - 1.0E-6f > f1 && f1 > 0.0f) {
      // Rayleigh damping through (F1, xi1) and (F2, xi2).
      const float w1 = two_pi * f1, w2 = two_pi * f2;
      const float den = w1 * w1 - w2 * w2;
      const float alpha = 2.0f * w1 * w2 * (x2 * w1 - x1 * w2) / den;
      const float beta = 2.0f * (w1 * x1 - w2 * x2) / den;
      if (!std::isfinite(alpha) || !std::isfinite(beta))
        stop_with_bad_value(
            ctx, bridge_master_file, ctx.control.unit_bridge_master,
            "substructure " + std::to_string(k) + ", damping frequencies and ratios",
            "frequencies " + value_text(f1) + " and " + value_text(f2) + " Hz, too close for Rayleigh damping");
      for (std::int32_t j = d; j <= m; ++j) {
        const float f = b.mode_frequency(j);
        // A mode without a frequency has no Rayleigh ratio (the formula
        // divides by the frequency); it gets none.
        b.mode_damping_ratio(j) = f > 0.0f ? (two_pi_squared * beta * f * f + alpha) * 0.5f / (f * two_pi) : 0.0f;
      }
    } else {
      for (std::int32_t j = d; j <= m; ++j) b.mode_damping_ratio(j) = x1;
    }
    d += b.substructure_mode_counts(k);
  }

  // Excluded modes: each pair ordered and clamped to the bridge's modes and
  // stored back; the shapes of its modes are set to zero (frequencies and
  // damping ratios stay).
  for (std::int32_t r = 1; r <= b.excluded_range_count; ++r) {
    std::int32_t first = b.excluded_mode_ranges(1, r), last = b.excluded_mode_ranges(2, r);
    if (first > last) std::swap(first, last);
    if (first <= 0) first = 1;
    if (last >= m) last = m;
    b.excluded_mode_ranges(1, r) = first;
    b.excluded_mode_ranges(2, r) = last;
  }
  for (int c = 1; c <= 6; ++c)
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t r = 1; r <= b.excluded_range_count; ++r)
        for (std::int32_t j = b.excluded_mode_ranges(1, r); j <= b.excluded_mode_ranges(2, r); ++j)
          b.mode_shapes(j, i, c) = 0.0f;

  check_damping_ratios(ctx);

  // Modes that the modal files give no frequency (a mode count above the
  // modes the files supply, or a frequency of 0 or below) take no part in
  // the quasi-static response; the console says how many there are.
  std::int32_t without = 0;
  for (std::int32_t j = 1; j <= m; ++j)
    if (!(b.mode_frequency(j) > 0.0f)) ++without;
  if (without > 0)
    ctx.console.line(" Warning: bridge modes without a frequency: " + std::to_string(without) + " of " +
                     std::to_string(m) + "; their quasi-static modal displacement is written as 0.");
}

}  // namespace tb
