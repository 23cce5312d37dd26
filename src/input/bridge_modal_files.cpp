// The start-up read of the substructures' modal result files (the modal
// file reader fills the bridge's frequencies and mode shapes) and the
// preparation of the bridge's modal data: axis convention, damping ratios,
// excluded modes.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "input/bridge_modal.h"
#include "input/checks.h"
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

  FirstFinding<std::int32_t> unheld_interface;
  for (std::int32_t i = 1; i <= b.interface_node_count; ++i)
    if (unheld(b.interface_nodes(i))) unheld_interface.note(i);
  if (unheld_interface.any()) {
    const std::int32_t first = unheld_interface.first(), others = unheld_interface.more();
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
    // A pair whose second frequency is not above the first gives no
    // Rayleigh curve: every mode of the substructure takes the first ratio.
    // The record is F1 F2 and then the two ratios; typed as F1 xi1 F2 xi2 it
    // puts a frequency in the place of the first ratio.
    std::string how;
    if (rayleigh)
      how = " (Rayleigh damping through " + value_text(f1) + " Hz, " + value_text(b.damping_ratio_1(k)) + " and " +
            value_text(f2) + " Hz, " + value_text(b.damping_ratio_2(k)) + ")";
    else if (f1 > 0.0f)
      how = " (the second frequency, " + value_text(f2) + " Hz, is not above the first, " + value_text(f1) +
            " Hz, so every mode of the substructure takes the first ratio: the record holds F1, F2, then the "
            "ratio at F1 and the ratio at F2)";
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

// A node stands still in a mode when its largest value there is at most
// this fraction of the mode's largest value over the bridge's nodes: a
// structural analysis prints the zero of a support as round-off (a sine at
// the span's end, 1e-16 of the peak), not as motion, and single precision
// keeps about seven digits, so a millionth of the peak is nothing that the
// run resolves beside the peak.
constexpr float kStillFraction = 1.0e-6f;

// The largest value of each bridge mode over the bridge's nodes: of the
// three translations, and of all six components.
struct ModeShapeSizes {
  std::vector<float> translation;  // index: bridge mode
  std::vector<float> any;

  explicit ModeShapeSizes(const BridgeModalModel& b)
      : translation(static_cast<std::size_t>(std::max(b.bridge_mode_count, 0)) + 1, 0.0f),
        any(translation.size(), 0.0f) {
    for (int c = 1; c <= 6; ++c)
      for (std::int32_t i = 1; i <= b.bridge_node_count; ++i)
        for (std::int32_t j = 1; j <= b.bridge_mode_count; ++j) {
          const float v = std::fabs(b.mode_shapes(j, i, c));
          if (c <= 3) translation[j] = std::max(translation[j], v);
          any[j] = std::max(any[j], v);
        }
  }
};

// Whether node position i translates in bridge mode j (its largest
// translation beyond round-off).
bool translates(const BridgeModalModel& b, const ModeShapeSizes& sizes, std::int32_t j, std::int32_t i) {
  const float still = kStillFraction * sizes.translation[j];
  for (int c = 1; c <= 3; ++c)
    if (std::fabs(b.mode_shapes(j, i, c)) > still) return true;
  return false;
}

// The largest difference of the six components of node positions i and k in
// bridge mode j (k 0: against a node that stands still).
float shape_difference(const BridgeModalModel& b, std::int32_t j, std::int32_t i, std::int32_t k) {
  float d = 0.0f;
  for (int c = 1; c <= 6; ++c)
    d = std::max(d, std::fabs(b.mode_shapes(j, i, c) - (k > 0 ? b.mode_shapes(j, k, c) : 0.0f)));
  return d;
}

// The first position of every node number in node_numbers.
std::unordered_map<std::int32_t, std::int32_t> node_positions(const BridgeModalModel& b) {
  std::unordered_map<std::int32_t, std::int32_t> position;
  position.reserve(static_cast<std::size_t>(std::max(b.bridge_node_count, 0)));
  for (std::int32_t i = 1; i <= b.bridge_node_count; ++i) position.emplace(b.node_numbers(i), i);
  return position;
}

// Substructure k's modal file as it was opened, for a message.
std::string modal_file_name(const BridgeModalModel& b, std::int32_t k) {
  std::string name = std::string(trim_trailing_blanks(b.substructure_dirs(k))) + "/" +
                     std::string(trim_trailing_blanks(b.substructure_files(k)));
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// The substructure whose modes bridge mode j is, and its own number there.
std::pair<std::int32_t, std::int32_t> substructure_of_mode(const BridgeModalModel& b, std::int32_t j) {
  std::int32_t first = 1;
  for (std::int32_t k = 1; k <= b.substructure_count; ++k) {
    if (j < first + b.substructure_mode_counts(k)) return {k, j - first + 1};
    first += b.substructure_mode_counts(k);
  }
  return {0, 0};
}

// One line when the excluded ranges take every mode that the substructures
// give: every shape is then zero and the bridge never moves.
void warn_if_every_mode_excluded(RunContext& ctx) {
  const BridgeModalModel& b = ctx.bridge;
  std::int64_t given = 0;
  for (std::int32_t k = 1; k <= b.substructure_count; ++k) given += b.substructure_mode_counts(k);
  given = std::min<std::int64_t>(given, b.bridge_mode_count);
  if (given < 1 || b.excluded_range_count < 1) return;
  std::vector<char> excluded(static_cast<std::size_t>(given) + 1, 0);
  for (std::int32_t r = 1; r <= b.excluded_range_count; ++r) {
    const std::int64_t last = std::min<std::int64_t>(b.excluded_mode_ranges(2, r), given);
    for (std::int64_t j = b.excluded_mode_ranges(1, r); j <= last; ++j) excluded[static_cast<std::size_t>(j)] = 1;
  }
  if (std::count(excluded.begin() + 1, excluded.end(), 1) < given) return;
  warn_of_implausible_value(ctx, bridge_master_file, ctx.control.unit_bridge_master, "header: excluded mode ranges",
                            given == 1 ? "mode 1 excluded" : "modes 1 to " + std::to_string(given) + " excluded",
                            given == 1 ? "the one mode that the substructures give"
                                       : "every mode that the substructures give",
                            "the bridge never moves, its mode shapes are all zero");
}

// A node that translates in the modes of two substructures moves as both
// parts of the bridge at once: the shapes of the two add there (a modal file
// of one part given again under another name, two files of overlapping
// parts). The run stops naming the node, both files and a mode of each. A
// node that substructures share at a support, held in translation by all of
// them but one (a pier node between two simply supported spans, whose end
// rotations are each span's own), is accepted.
void check_substructures_apart(RunContext& ctx, const ModeShapeSizes& sizes) {
  const BridgeModalModel& b = ctx.bridge;
  const std::int32_t n = b.bridge_node_count;
  std::vector<std::int32_t> owner(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);  // the first mode that moves it
  std::int32_t first = 1;
  for (std::int32_t k = 1; k <= b.substructure_count; ++k) {
    const std::int32_t last = std::min(first + b.substructure_mode_counts(k) - 1, b.bridge_mode_count);
    for (std::int32_t j = first; j <= last; ++j) {
      if (!(sizes.translation[j] > 0.0f)) continue;
      for (std::int32_t i = 1; i <= n; ++i) {
        if (!translates(b, sizes, j, i)) continue;
        const std::int32_t earlier = owner[static_cast<std::size_t>(i)];
        if (earlier == 0) {
          owner[static_cast<std::size_t>(i)] = j;
          continue;
        }
        const auto [other, other_mode] = substructure_of_mode(b, earlier);
        if (other == k) continue;
        stop_with_data_error(
            ctx, bridge_master_file, ctx.control.unit_bridge_master,
            "substructures " + std::to_string(other) + " and " + std::to_string(k),
            "node " + std::to_string(b.node_numbers(i)) + " translates in the mode shapes of both, in mode " +
                std::to_string(other_mode) + " of " + modal_file_name(b, other) + " and in mode " +
                std::to_string(j - first + 1) + " of " + modal_file_name(b, k) +
                ": the motions of the two parts would add at the node; a node that two substructures share must be "
                "held in translation (a support) in all of them but one");
      }
    }
    first += b.substructure_mode_counts(k);
  }
}

// A mode without a frequency has no stiffness: under a load it moves on
// without bound. When an interface node moves in it, the track carries the
// train's weight into it and the bridge sinks under the train (5 m in a few
// seconds), whatever its shape: a bridge on its bearings has no rigid-body
// motion. The run stops naming the mode, its modal file and the interface
// node that moves most in it, unless a spring-damper element of the bridge
// holds the mode (its nodes I and J move differently in it: a girder on
// bearings modelled as elements). A mode without a frequency in which no
// interface node moves takes no part in the track's motion and is kept.
void check_rigid_body_modes(RunContext& ctx, const ModeShapeSizes& sizes,
                            const std::unordered_map<std::int32_t, std::int32_t>& position) {
  const BridgeModalModel& b = ctx.bridge;
  const auto at = [&](std::int32_t number) {
    const auto p = position.find(number);
    return p == position.end() ? 0 : p->second;
  };
  for (std::int32_t j = 1; j <= b.bridge_mode_count; ++j) {
    if (b.mode_frequency(j) > 0.0f || !(sizes.any[j] > 0.0f)) continue;
    // The interface node that moves most in the mode, when any moves.
    const float still = kStillFraction * sizes.any[j];
    std::int32_t moving = 0;
    float most = still;
    for (std::int32_t q = 1; q <= b.interface_node_count; ++q) {
      const std::int32_t i = at(b.interface_nodes(q));
      const float motion = i > 0 ? shape_difference(b, j, i, 0) : 0.0f;
      if (motion > most) {
        most = motion;
        moving = b.interface_nodes(q);
      }
    }
    if (moving == 0) continue;
    bool held = false;
    for (std::int32_t e = 1; e <= b.spring_element_count && !held; ++e) {
      const std::int32_t i = at(b.spring_elements(e, 1)), k = at(b.spring_elements(e, 2));
      held = i > 0 && k > 0 && shape_difference(b, j, i, k) > still;
    }
    if (held) continue;
    const auto [sub, own] = substructure_of_mode(b, j);
    stop_with_data_error(ctx, bridge_master_file, ctx.control.unit_bridge_master, "bridge mode " + std::to_string(j),
                         "mode " + std::to_string(own) + " of " + modal_file_name(b, sub) +
                             " has the frequency 0 Hz, and interface node " + std::to_string(moving) +
                             " moves in it: a rigid-body motion that nothing holds, in which the bridge would sink "
                             "under the train; a bridge on its bearings has none (exclude the mode, or give its "
                             "frequency)");
  }
}

}  // namespace

void read_bridge_modal_files(RunContext& ctx) {
  read_bridge_modal_master(ctx);
  BridgeModalModel& b = ctx.bridge;
  const std::int32_t unit = ctx.control.unit_modal_file;

  // First position of every node number in node_numbers, the lookup of every
  // mode-shape record (the files list all nodes of the structural model).
  const std::unordered_map<std::int32_t, std::int32_t> position = node_positions(b);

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

  // Excluded modes: the shapes of the modes of every range (each within the
  // bridge's modes, first to last, as the master file's reader requires) are
  // set to zero; frequencies and damping ratios stay.
  for (int c = 1; c <= 6; ++c)
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t r = 1; r <= b.excluded_range_count; ++r)
        for (std::int32_t j = b.excluded_mode_ranges(1, r); j <= b.excluded_mode_ranges(2, r); ++j)
          b.mode_shapes(j, i, c) = 0.0f;
  warn_if_every_mode_excluded(ctx);

  const ModeShapeSizes sizes(b);
  check_substructures_apart(ctx, sizes);
  check_rigid_body_modes(ctx, sizes, node_positions(b));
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
