// The substructures' modal result files and the preparation of the bridge's
// modal data: axis convention, damping ratios, excluded modes.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/bridge_modal.h"
#include "input/input_paths.h"
#include "input/modal_damping.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"
#include "platform/texts.h"

namespace tb {

namespace {

constexpr std::size_t kModalLineWidth = 128;
constexpr std::size_t kLabelWidth = 256;

bool contains(const std::string& line, std::string_view marker) { return line.find(marker) != std::string::npos; }

// "line 6", "lines 6 to 16".
std::string line_span(std::size_t first, std::size_t last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& items) {
  std::string t;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) t += k + 1 == items.size() ? " and " : ", ";
    t += items[k];
  }
  return t;
}

// One substructure's modal file, open on its unit.
struct ModalFile {
  RunContext& ctx;
  std::int32_t unit;
  std::int32_t index;        // substructure i
  std::int32_t mode_count;   // modes taken from the file
  std::string label;         // names the file in error messages
  std::string& line;         // the line buffer of the searches
  std::int32_t status = io_status::ok;  // of the last line read by the searches

  // Reads lines until the buffer holds the marker or a read fails; the line
  // already in the buffer counts.
  void search(std::string_view marker) {
    while (!contains(line, marker) && status == io_status::ok)
      status = read_text_record(ctx.units, unit, line, kModalLineWidth);
  }

  // The frequency table after the "(cycle/sec)" line: mode number q, a value
  // that is not kept, the frequency in Hz. A record that would store a value
  // outside this file's modes is a data error.
  void read_frequencies() {
    BridgeModalModel& b = ctx.bridge;
    search("(cycle/sec)");
    check_search_status(ctx, status, label, unit, "a line holding \"(cycle/sec)\" before the frequency table");
    const std::size_t title_line = last_line();
    std::size_t first_line = 0, table_end = 0;
    std::int32_t q = 0;
    for (std::int32_t r = 1; r <= mode_count; ++r) {
      float second = 0.0f, frequency = 0.0f;
      const std::string record = "frequency table, record " + std::to_string(r) + " of " + std::to_string(mode_count);
      const std::int32_t st = read_list(ctx.units, unit, {q, second, frequency});
      if (st != io_status::ok) {
        // The table ends before the modes that the master file gives.
        const std::string holds =
            r == 1 ? "the frequency table after line " + std::to_string(title_line) + " holds no mode"
                   : "the frequency table holds " + std::to_string(r - 1) + (r == 2 ? " mode" : " modes") +
                         " (" + line_span(first_line, table_end) + ")";
        stop_at_mode_table_end(ctx, label, unit, index, st, record, holds);
      }
      table_end = last_read_line(ctx.units, unit);
      if (r == 1) first_line = table_end;
      if (q < 1 || q > mode_count)
        stop_with_bad_value(ctx, label, unit, record,
                            "mode number " + std::to_string(q) + ", must be 1 to " + std::to_string(mode_count));
      // The modal stiffness is (2 pi f)^2 and the modal damping 2 xi (2 pi f):
      // a frequency below 0 would turn the damping's sign.
      if (frequency < 0.0f)
        stop_with_bad_value(ctx, label, unit, record,
                            "frequency " + value_text(frequency) + " Hz of mode " + std::to_string(q) +
                                ", must be 0 or more (0: a rigid-body mode)");
      b.mode_frequency(b.modal_mode_offset + q) = frequency;
    }
  }

  // The line of the last line read.
  std::size_t last_line() const {
    const TextUnit* text = ctx.units.text(unit);
    return text ? std::min(text->position, text->records.size()) : 0;
  }

  // The displacement mode shapes, grouped by mode: a record of another mode
  // completes the mode being read and is read again for the next one.
  // Marks in `held` the node positions that get a shape.
  void read_shapes(const std::unordered_map<std::int32_t, std::int32_t>& position, std::vector<char>& held,
                   std::size_t header_line) {
    BridgeModalModel& b = ctx.bridge;
    std::int32_t node = 0, mode = 0;
    float v[6] = {};
    std::int32_t j = 1;
    ShapeTableEnd end{header_line};
    while (j <= mode_count) {
      const std::int32_t st = read_list(ctx.units, unit, {node, mode, ReadTarget::reals(v, 6)});
      if (st == io_status::ok) end.record(mode, last_read_line(ctx.units, unit));
      if (st == io_status::ok && mode == j) {
        const auto p = position.find(node);
        if (p != position.end()) {
          for (int c = 1; c <= 6; ++c) b.mode_shapes(b.modal_mode_offset + j, p->second, c) = v[c - 1];
          held[static_cast<std::size_t>(p->second)] = 1;
        }
        continue;
      }
      // A record that begins as one of the table but holds a value that is
      // not a number is a data error, not the end of the table.
      if (st == io_status::bad_value && failed_in_data_record(ctx.units, unit, 2))
        check_read_status(ctx, st, label, unit, "displacement mode shapes");
      ctx.console.formatted("(1X,A12,I5,A16,I5,A18)",
                            {text::preprocessing_no, j, text::displacement_modes_from, index, text::files_read_ok});
      ++j;
      ctx.units.backspace(unit);
      if (st != io_status::ok && j <= mode_count)
        stop_at_mode_table_end(ctx, label, unit, index, st, "displacement mode shapes, mode " + std::to_string(j),
                               end.holds("the displacement mode shapes"));
    }
  }
};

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

std::size_t pass_displacement_shape_headers(RunContext& ctx, std::string_view label, std::int32_t unit,
                                            std::string& line, std::int32_t status) {
  const TextUnit* text = ctx.units.text(unit);
  const auto at = [&] { return text ? std::min(text->position, text->records.size()) : 0; };
  const auto search = [&] {
    while (!contains(line, "(N,m)") && status == io_status::ok)
      status = read_text_record(ctx.units, unit, line, kModalLineWidth);
  };
  const std::size_t start = at();
  search();
  const bool title = status == io_status::ok;
  const std::size_t title_line = at();
  status = read_text_record(ctx.units, unit, line, kModalLineWidth);
  const bool two = ctx.solution.second_header_switch == 1;
  if (two) search();
  if (status == io_status::end_of_file && text && two) {
    constexpr std::string_view need =
        ": the title of the displacement mode shapes and the column header before their records must each hold it";
    if (!title)
      stop_with_data_error(ctx, label, unit, {},
                           (start == 0 ? std::string("no line") : "no line after line " + std::to_string(start)) +
                               " holds \"(N,m)\"" + std::string(need));
    // The one line that holds it: the title when a line of text stands
    // between it and the first record, the column header when the records
    // follow it at once.
    std::size_t first_record = title_line + 1;
    while (first_record <= text->records.size() && leading_value_count(ctx.units, unit, first_record) < 2)
      ++first_record;
    const std::string found = "line " + std::to_string(title_line) + " holds \"(N,m)\"";
    if (first_record == title_line + 1)
      stop_with_data_error(ctx, label, unit, {},
                           found + " and the mode-shape records follow it, but no line before it does" +
                               std::string(need));
    if (first_record <= text->records.size())
      stop_with_data_error(ctx, label, unit, {},
                           found + ", but line " + std::to_string(first_record - 1) +
                               ", the last before the mode-shape records, does not" + std::string(need));
    stop_with_data_error(ctx, label, unit, {}, found + ", but no line after it does" + std::string(need));
  }
  check_search_status(ctx, status, label, unit, "the lines holding \"(N,m)\" before the displacement mode shapes");
  return at();
}

std::string ShapeTableEnd::holds(std::string_view table) const {
  if (last_mode == 0) return std::string(table) + " after line " + std::to_string(last_line) + " hold no record";
  return std::string(table) + " end after mode " + std::to_string(last_mode) + " (line " +
         std::to_string(last_line) + ")";
}

void stop_at_mode_table_end(RunContext& ctx, std::string_view label, std::int32_t unit, std::int32_t i,
                            std::int32_t status, const std::string& record, const std::string& holds) {
  const TextUnit* text = ctx.units.text(unit);
  if (!text || text->failed_item > 0) check_read_status(ctx, status, label, unit, record);
  const BridgeModalModel& b = ctx.bridge;
  const std::int32_t master = ctx.control.unit_bridge_master;
  std::string count = unit_file_name(ctx, master, bridge_master_file);
  if (i <= static_cast<std::int32_t>(b.substructure_mode_count_lines.size()) && b.substructure_mode_count_lines(i) > 0)
    count += " line " + std::to_string(b.substructure_mode_count_lines(i));
  const std::int32_t modes = b.substructure_mode_counts(i);
  stop_with_data_error(ctx, label, unit, {},
                       holds + ", but " + count + " gives substructure " + std::to_string(i) + " " +
                           std::to_string(modes) + (modes == 1 ? " mode" : " modes"));
}

std::string modal_file_record(std::int32_t i) {
  return "the modal file of substructure " + std::to_string(i) + ", named from the working directory";
}

void read_bridge_modal_files(RunContext& ctx) {
  read_bridge_modal_master(ctx);
  BridgeModalModel& b = ctx.bridge;
  const std::int32_t unit = ctx.control.unit_modal_file;
  b.modal_mode_offset = 0;

  // First position of every node number in node_numbers, the lookup of every
  // mode-shape record (the files list all nodes of the structural model).
  std::unordered_map<std::int32_t, std::int32_t> position;
  position.reserve(static_cast<std::size_t>(std::max(b.bridge_node_count, 0)));
  for (std::int32_t i = 1; i <= b.bridge_node_count; ++i) position.emplace(b.node_numbers(i), i);

  // The node positions that some modal file gives a shape, and the files
  // that give modes, for the check of the nodes whose shapes the run uses.
  std::vector<char> held(static_cast<std::size_t>(std::max(b.bridge_node_count, 0)) + 1, 0);
  std::vector<std::string> files;

  std::string line;
  const std::int32_t s = b.substructure_count;
  for (std::int32_t i = 1; i <= s; ++i) {
    b.modal_file_index = i;
    // The file is named by its directory and file lines joined with a
    // backslash, as they stand (not under the input directory).
    std::string name = std::string(trim_trailing_blanks(b.substructure_dirs(i))) + "\\" +
                       std::string(trim_trailing_blanks(b.substructure_files(i)));
    std::string label = std::string(bridge_modal_file_label) + name;
    if (label.size() > kLabelWidth) label.resize(kLabelWidth);
    std::replace(name.begin(), name.end(), '\\', '/');

    ModalFile f{ctx, unit, i, b.substructure_mode_counts(i), label, line};
    f.status = ctx.units.open(unit, name, OpenMode::old, UnitForm::text);
    check_read_status(ctx, f.status, label, unit, modal_file_record(i));
    if (f.mode_count > 0) files.push_back(unit_file_name(ctx, unit, label));
    f.read_frequencies();
    const std::size_t header_line = pass_displacement_shape_headers(ctx, label, unit, line, f.status);
    f.read_shapes(position, held, header_line);

    b.modal_mode_offset += f.mode_count;
    ctx.units.close(unit);
    line.clear();
  }
  b.modal_file_index = std::max(s, 0) + 1;
  check_nodes_in_modal_files(ctx, position, held, files);
}

void prepare_bridge_modal_data(RunContext& ctx) {
  read_bridge_modal_files(ctx);
  BridgeModalModel& b = ctx.bridge;
  const std::int32_t n = b.bridge_node_count, m = b.bridge_mode_count;

  // z-upward input axes to the internal y-upward axes: (y, z) := (z, -y),
  // for the translations and the rotations alike.
  if (ctx.solution.Coordination_sys_bridge == 1) {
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
  const float two_pi = ctx.control.two_pi;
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
        b.mode_damping_ratio(j) = f > 0.0f ? (39.478413f * beta * f * f + alpha) * 0.5f / (f * two_pi) : 0.0f;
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
