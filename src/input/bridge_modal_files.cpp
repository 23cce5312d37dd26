// The start-up read of the substructures' modal result files (the modal
// file reader fills the bridge's frequencies and mode shapes) and the
// preparation of the bridge's modal data: axis convention, damping ratios,
// excluded modes. The checks of what they give stand in
// bridge_modal_checks.cpp.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "input/bridge_modal.h"
#include "input/bridge_modal_checks.h"
#include "input/input_paths.h"
#include "input/modal_file.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"
#include "platform/math_constants.h"
#include "platform/texts.h"

namespace tb {

namespace {

// The first position of every node number in node_numbers.
std::unordered_map<std::int32_t, std::int32_t> node_positions(const BridgeModalModel& b) {
  std::unordered_map<std::int32_t, std::int32_t> position;
  position.reserve(static_cast<std::size_t>(std::max(b.bridge_node_count, 0)));
  for (std::int32_t i = 1; i <= b.bridge_node_count; ++i) position.emplace(b.node_numbers(i), i);
  return position;
}

// Refuses a record of the displacement mode shapes that holds fewer values
// than its node, its mode and six components on its line (`line`, that of
// its first value), when its read did not end where a record wrapped over
// lines would: the read took the rest from the next record's line and lost
// that record, ran on to a line of text, or met the end of the file. The
// stop names the short line, where the check of the modes' node lists would
// name the node whose record was lost.
void check_shape_record_line(RunContext& ctx, const ModalFile& f, std::int32_t unit, std::size_t line) {
  const TextUnit* text = ctx.units.text(unit);
  if (!text) return;
  const bool read_whole = text->last_value_line > 0;
  const std::size_t left = values_left_on_last_record(ctx.units, unit);
  if (read_whole && left == 0) return;
  const std::size_t held = leading_value_count(ctx.units, unit, line);
  std::string problem = "line " + std::to_string(line) + " holds " + std::to_string(held) +
                        " values where a record takes 8, its node, its mode and six components: a value missing "
                        "from it; ";
  if (read_whole)
    problem += "its read took the rest from line " + std::to_string(text->last_value_line) + " and left " +
               std::to_string(left) + " more number" + (left == 1 ? "" : "s") +
               " there, the record of that line, which no read takes";
  else if (text->position > text->records.size())
    problem += "the file ends before the rest";
  else
    problem += "its read ran on to line " + std::to_string(text->bad_value_line) + " for the rest, where \"" +
               text->bad_value_text + "\" is no number";
  stop_with_data_error(ctx, f.label(), unit, "displacement mode shapes", problem);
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
    ModeNodeLists listed(f.mode_count());
    constexpr std::string_view table = "displacement mode shapes";
    f.read_mode_table({table, header_line, text::preprocessing_no, text::displacement_modes_from},
                      shape, [&](std::int32_t node, std::int32_t mode, std::span<const float> v) {
                        listed.note(mode, node);
                        const auto p = position.find(node);
                        if (p == position.end()) return;
                        for (int c = 1; c <= 6; ++c) b.mode_shapes(offset + mode, p->second, c) = v[c - 1];
                        held[static_cast<std::size_t>(p->second)] = 1;
                      },
                      [&](std::size_t line) { check_shape_record_line(ctx, f, unit, line); });
    listed.check(CheckedFile(ctx, f.label(), unit), table);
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
  check_modes_given_once(ctx);
  check_damping_ratios(ctx);

  // Modes that the modal files give no frequency (a mode count above the
  // modes the files supply, or a frequency of 0 or below) take no part in
  // the quasi-static response; the console says how many there are.
  std::int32_t without = 0;
  for (std::int32_t j = 1; j <= m; ++j)
    if (!(b.mode_frequency(j) > 0.0f)) ++without;
  if (without > 0)
    ctx.console.warn(" Warning: bridge modes without a frequency: " + std::to_string(without) + " of " +
                     std::to_string(m) + "; their quasi-static modal displacement is written as 0.");
}

}  // namespace tb
