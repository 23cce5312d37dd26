#include "input/bridge_modal_checks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <cmath>
#include <numbers>
#include <utility>

#include "input/input_paths.h"
#include "input/modal_damping.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"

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

std::string lower_case(std::string_view text) {
  std::string t(text);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// The words of a line as the list reader separates them: blanks, tabs and
// commas.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t,\r", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t,\r", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// Half a unit of the last digit that a number is written with: 0.5e-6 for
// "4.569873", 0.5e-11 for "1.7355011e-04", 0.5 for "30".
double rounding_of(std::string_view number) {
  std::size_t exponent_at = number.size();
  for (std::size_t k = 1; k < number.size(); ++k) {
    const char c = number[k];
    const bool letter = std::strchr("eEdDqQ", c) != nullptr;
    // A signed exponent without its letter, "1.0-4".
    const bool sign = (c == '+' || c == '-') && (std::isdigit(static_cast<unsigned char>(number[k - 1])) ||
                                                 number[k - 1] == '.');
    if (letter || sign) {
      exponent_at = k;
      break;
    }
  }
  const std::string_view mantissa = number.substr(0, exponent_at);
  const std::size_t point = mantissa.find('.');
  const double decimals = point == std::string_view::npos ? 0.0 : double(mantissa.size() - point - 1);
  std::int32_t exponent = 0;
  if (exponent_at < number.size()) {
    std::string_view e = number.substr(exponent_at);
    if (std::strchr("eEdDqQ", e[0]) != nullptr) e.remove_prefix(1);
    if (!e.empty() && e[0] == '+') e.remove_prefix(1);
    if (!parse_int32(e, exponent)) exponent = 0;
  }
  return 0.5 * std::pow(10.0, double(exponent) - decimals);
}

// A frequency table written by a program in single precision agrees with
// itself to a few units of the seventh digit beyond the rounding of what it
// prints (a circular frequency printed with eight digits from a float):
// this much of a value is allowed besides the rounding.
constexpr double kWrittenPrecision = 1.0e-6;

}  // namespace

FrequencyColumns frequency_columns(std::string_view title) {
  const std::string t = lower_case(title);
  return {t.find("rad/s") != std::string::npos || t.find("circular") != std::string::npos,
          t.find("period") != std::string::npos};
}

void check_frequency_record(const CheckedFile& file, const RecordName& record, std::size_t line,
                            std::string_view text, FrequencyColumns columns, std::int32_t q, float second,
                            float frequency) {
  if (!columns.circular && !columns.period) return;
  const std::vector<std::string_view> words = words_of(text);
  if (words.size() < 3) return;
  std::int32_t mode = 0;
  float w = 0.0f, f = 0.0f;
  // The line must hold the record as it was read, all on it.
  if (!parse_int32(words[0], mode) || mode != q || !parse_real(words[1], w) || w != second ||
      !parse_real(words[2], f) || f != frequency)
    return;
  double omega = 0.0, hz = 0.0, period = 0.0;
  parse_real(words[1], omega);
  parse_real(words[2], hz);
  const double two_pi_exact = 2.0 * std::numbers::pi;
  const double d_hz = rounding_of(words[2]) + kWrittenPrecision * std::fabs(hz);
  bool agree = true;
  if (columns.circular) {
    const double d_omega = rounding_of(words[1]) + kWrittenPrecision * std::fabs(omega);
    agree = std::fabs(omega - two_pi_exact * hz) <= d_omega + two_pi_exact * d_hz;
  }
  // A rigid-body mode has no period that a program writes alike (0, a huge
  // value, a word): it is not judged.
  const bool has_period = columns.period && words.size() > 3 && hz > double(kRigidBodyFrequency) &&
                          hz > 2.0 * d_hz && parse_real(words[3], period);
  if (has_period) {
    const double d_period = rounding_of(words[3]) + kWrittenPrecision * std::fabs(period);
    agree = agree && std::fabs(period - 1.0 / hz) <= d_period + d_hz / (hz * (hz - d_hz));
  }
  if (agree) return;

  std::string values;
  if (columns.circular) values = "circular frequency " + std::string(words[1]) + " rad/s, ";
  values += "frequency " + std::string(words[2]) + " Hz";
  if (has_period) values += ", period " + std::string(words[3]) + " s";
  std::string says;
  if (columns.circular) says = std::string(words[1]) + " rad/s is " + rounded_text(omega / two_pi_exact) + " Hz";
  if (has_period)
    says += (says.empty() ? "" : ", ") + std::string(words[3]) + " s is " +
            (period > 0.0 ? rounded_text(1.0 / period) + " Hz" : std::string("no frequency"));
  // A comma between two digits is a decimal comma: the comma separates
  // values, and the line's values shift.
  bool decimal_comma = false;
  for (std::size_t k = 1; k + 1 < text.size() && !decimal_comma; ++k)
    decimal_comma = text[k] == ',' && std::isdigit(static_cast<unsigned char>(text[k - 1])) &&
                    std::isdigit(static_cast<unsigned char>(text[k + 1]));
  file.refuse(record,
              {"line " + std::to_string(line) + ": " + values,
               "which must agree within the rounding of the digits written (f = circular frequency / 2 pi, "
               "period = 1/f): " + says,
               decimal_comma ? "probably a decimal comma, which separates two values: write a decimal point"
                             : "probably a mistyped value or a value missing from the line"});
}

ModeNodeLists::ModeNodeLists(std::int32_t modes) : nodes_(static_cast<std::size_t>(std::max(modes, 0))) {}

void ModeNodeLists::note(std::int32_t mode, std::int32_t node) {
  if (mode >= 1 && mode <= static_cast<std::int32_t>(nodes_.size()))
    nodes_[static_cast<std::size_t>(mode - 1)].push_back(node);
}

void ModeNodeLists::check(const CheckedFile& file, std::string_view table) const {
  const std::size_t modes = nodes_.size();
  if (modes < 2) return;
  std::vector<std::vector<std::int32_t>> sets = nodes_;
  for (auto& s : sets) {
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
  }
  if (std::all_of(sets.begin(), sets.end(), [&](const auto& s) { return s == sets[0]; })) return;
  // How many modes list each node that some mode lists.
  std::vector<std::pair<std::int32_t, std::int32_t>> listed;  // node, modes
  for (const auto& s : sets)
    for (const std::int32_t n : s) listed.emplace_back(n, 0);
  std::sort(listed.begin(), listed.end());
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  for (auto& [node, count] : listed)
    for (const auto& s : sets) count += std::binary_search(s.begin(), s.end(), node) ? 1 : 0;
  const auto lists = [&](std::size_t j, std::int32_t node) {
    return std::binary_search(sets[j].begin(), sets[j].end(), node);
  };
  // The first mode at fault, over the nodes in order.
  std::size_t at_fault = modes;
  std::int32_t node = 0, count = 0;
  for (const auto& [n, c] : listed) {
    if (c == static_cast<std::int32_t>(modes)) continue;
    const bool most_list_it = 2 * c >= static_cast<std::int32_t>(modes);
    for (std::size_t j = 0; j < modes; ++j)
      if (lists(j, n) != most_list_it && j < at_fault) {
        at_fault = j;
        node = n;
        count = c;
        break;
      }
  }
  const std::int32_t mode_count = static_cast<std::int32_t>(modes);
  const bool lacks = !lists(at_fault, node);
  // The other modes that list the node (when the mode lacks it), or that
  // lack it (when the mode lists it).
  const std::int32_t others = lacks ? count : mode_count - count;
  const std::string plural = others == 1 ? " mode" : " modes";
  file.refuse(std::string(table),
              {"mode " + std::to_string(at_fault + 1) +
                   (lacks ? " has no record of node " + std::to_string(node) + ", which " + std::to_string(others) +
                                " other" + plural + (others == 1 ? " lists" : " list")
                          : " lists node " + std::to_string(node) + ", which " + std::to_string(others) + " other" +
                                plural + (others == 1 ? " does not" : " do not")),
               "but every mode of a modal file lists the same nodes",
               lacks ? "probably a record lost from the mode: the node would keep 0 in it"
                     : "probably a record given to the wrong mode"});
}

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

  // A node I of a spring-damper element, or an output point's node, that
  // stands still: its record and its node number. A node J that no modal
  // file holds is how an element to the ground is written (its force acts on
  // node I alone), and is not noted.
  FirstFinding<std::pair<std::string, std::int32_t>> still;
  for (std::int32_t e = 1; e <= b.spring_element_count; ++e)
    if (unheld(b.spring_elements(e, 1)))
      still.note({"spring-damper element " + std::to_string(e) + ", node I", b.spring_elements(e, 1)});
  for (std::int32_t q = 1; q <= b.output_point_count; ++q)
    if (unheld(b.output_points(q, 1))) still.note({"output point " + std::to_string(q), b.output_points(q, 1)});
  if (!still.any()) return;
  CheckedFile(ctx, bridge_master_file, master)
      .warn(still.first().first,
            {"node " + std::to_string(still.first().second) + still.more_alike("node"),
             "in no modal file (" + searched + ")",
             "its mode shapes are zero, it does not move with the bridge (a spring to the ground, or an output "
             "of zeros)"});
}

namespace {

// A node stands still in a mode when its largest value there is at most
// this fraction of the mode's largest value over the bridge's nodes: a
// structural analysis prints the zero of a support as round-off (a sine at
// the span's end, 1e-16 of the peak), not as motion, and single precision
// keeps about seven digits, so a millionth of the peak is nothing that the
// run resolves beside the peak.
constexpr float kStillFraction = 1.0e-6f;

// Two modes whose frequencies agree within this fraction and whose shapes
// are parallel within kSameShapeCosine are one motion: given twice, it would
// add to itself, the bridge taking its flexibility twice. A frequency written
// with five digits or more agrees with itself to this, and two distinct modes
// of one structure are orthogonal in its mass, far from parallel.
constexpr double kSameFrequencyFraction = 1.0e-3;
constexpr double kSameShapeCosine = 0.999;

// The largest value of each bridge mode over the bridge's nodes, of all six
// components.
std::vector<float> largest_values(const BridgeModalModel& b) {
  std::vector<float> any(static_cast<std::size_t>(std::max(b.bridge_mode_count, 0)) + 1, 0.0f);
  for (int c = 1; c <= 6; ++c)
    for (std::int32_t i = 1; i <= b.bridge_node_count; ++i)
      for (std::int32_t j = 1; j <= b.bridge_mode_count; ++j) any[j] = std::max(any[j], std::fabs(b.mode_shapes(j, i, c)));
  return any;
}

// The largest difference of the six components of node positions i and k in
// bridge mode j (k 0: against a node that stands still).
float shape_difference(const BridgeModalModel& b, std::int32_t j, std::int32_t i, std::int32_t k) {
  float d = 0.0f;
  for (int c = 1; c <= 6; ++c)
    d = std::max(d, std::fabs(b.mode_shapes(j, i, c) - (k > 0 ? b.mode_shapes(j, k, c) : 0.0f)));
  return d;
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

// "mode 2 of input/a.out".
std::string mode_of_file(const BridgeModalModel& b, std::int32_t j) {
  const auto [sub, own] = substructure_of_mode(b, j);
  return "mode " + std::to_string(own) + " of " + modal_file_name(b, sub);
}

// The excluded bridge modes, by bridge mode number (each range within the
// bridge's modes, as the master file's reader requires).
std::vector<char> excluded_modes(const BridgeModalModel& b) {
  std::vector<char> excluded(static_cast<std::size_t>(std::max(b.bridge_mode_count, 0)) + 1, 0);
  for (std::int32_t r = 1; r <= b.excluded_range_count; ++r)
    for (std::int32_t j = b.excluded_mode_ranges(1, r); j <= b.excluded_mode_ranges(2, r); ++j)
      excluded[static_cast<std::size_t>(j)] = 1;
  return excluded;
}

}  // namespace

void warn_if_every_mode_excluded(RunContext& ctx) {
  const BridgeModalModel& b = ctx.bridge;
  std::int64_t given = 0;
  for (std::int32_t k = 1; k <= b.substructure_count; ++k) given += b.substructure_mode_counts(k);
  given = std::min<std::int64_t>(given, b.bridge_mode_count);
  if (given < 1 || b.excluded_range_count < 1) return;
  const std::vector<char> excluded = excluded_modes(b);
  if (std::count(excluded.begin() + 1, excluded.begin() + 1 + given, 1) < given) return;
  CheckedFile(ctx, bridge_master_file, ctx.control.unit_bridge_master)
      .warn("header: excluded mode ranges",
            {given == 1 ? "mode 1 excluded" : "modes 1 to " + std::to_string(given) + " excluded",
             given == 1 ? "the one mode that the substructures give" : "every mode that the substructures give",
             "the bridge never moves, its mode shapes are all zero"});
}

void check_modes_given_once(RunContext& ctx) {
  const BridgeModalModel& b = ctx.bridge;
  const std::int32_t m = b.bridge_mode_count, n = b.bridge_node_count;
  if (b.substructure_count < 2) return;
  const auto dot = [&](std::int32_t j, std::int32_t l) {
    double s = 0.0;
    for (int c = 1; c <= 6; ++c)
      for (std::int32_t i = 1; i <= n; ++i) s += double(b.mode_shapes(j, i, c)) * double(b.mode_shapes(l, i, c));
    return s;
  };
  std::vector<double> norm(static_cast<std::size_t>(std::max(m, 0)) + 1, 0.0);
  for (std::int32_t j = 1; j <= m; ++j) norm[static_cast<std::size_t>(j)] = std::sqrt(dot(j, j));
  std::int32_t first = 1;
  for (std::int32_t k = 1; k <= b.substructure_count; ++k) {
    const std::int32_t last = std::min(first + b.substructure_mode_counts(k) - 1, m);
    for (std::int32_t j = first; j <= last; ++j) {
      const double fj = b.mode_frequency(j);
      if (!(norm[static_cast<std::size_t>(j)] > 0.0)) continue;
      // The modes of the substructures before this one.
      for (std::int32_t l = 1; l < first; ++l) {
        const double fl = b.mode_frequency(l);
        if (std::fabs(fj - fl) > kSameFrequencyFraction * std::max(std::fabs(fj), std::fabs(fl))) continue;
        if (!(norm[static_cast<std::size_t>(l)] > 0.0)) continue;
        const double cosine = dot(j, l) / (norm[static_cast<std::size_t>(j)] * norm[static_cast<std::size_t>(l)]);
        if (std::fabs(cosine) < kSameShapeCosine) continue;
        const std::int32_t other = substructure_of_mode(b, l).first;
        CheckedFile(ctx, bridge_master_file, ctx.control.unit_bridge_master)
            .refuse("substructures " + std::to_string(other) + " and " + std::to_string(k),
                    {mode_of_file(b, j) + " (" + value_text(b.mode_frequency(j)) + " Hz)",
                     "the same mode as " + mode_of_file(b, l) + " (" + value_text(b.mode_frequency(l)) +
                         " Hz): the same frequency and a parallel shape",
                     "probably one part's modes given twice, whose motions would add: that part of the bridge "
                     "would be twice as flexible; give each part's modes once"});
      }
    }
    first += b.substructure_mode_counts(k);
  }
}

void check_damping_ratios(RunContext& ctx) {
  const BridgeModalModel& b = ctx.bridge;
  const CheckedFile master(ctx, bridge_master_file, ctx.control.unit_bridge_master);
  const std::vector<char> excluded = excluded_modes(b);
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
      if (!(b.mode_frequency(j) > 0.0f) || excluded[static_cast<std::size_t>(j)]) continue;
      const float ratio = b.mode_damping_ratio(j);
      if (ratio < 0.0f)
        master.refuse(sub + ", damping frequencies and ratios",
                      rayleigh ? Finding{"bridge mode " + std::to_string(j) + " (" + value_text(b.mode_frequency(j)) +
                                             " Hz) gets the damping ratio " + value_text(ratio) + how,
                                         "must be 0 or more", ""}
                               : Finding{"damping ratio " + value_text(ratio), "must be 0 or more", ""});
      // A rigid-body mode's ratio, against a frequency of nearly 0, is no
      // fraction of a critical damping that a user typed: a Rayleigh curve
      // gives it hundreds from the mass-proportional term alone.
      if (ratio >= 1.0f && b.mode_frequency(j) > kRigidBodyFrequency) overdamped.add(j, ratio);
    }
    if (!overdamped.empty()) master.warn(sub + ", damping frequencies and ratios", overdamped.finding("bridge ", how));
    first += b.substructure_mode_counts(k);
  }
}

namespace {

// The bridge's spring-damper elements against the modes: the components
// that each element's spring acts on and the motion that they see.
class SpringsAgainstModes {
 public:
  SpringsAgainstModes(const RunContext& ctx, const std::vector<ElementAxes>& axes)
      : b_(ctx.bridge), t_(ctx.springs), axes_(axes), largest_(largest_values(ctx.bridge)),
        dofs_(std::clamp(ctx.springs.spring_dof_count, 1, 6)) {}

  // What stands still in bridge mode j: a millionth of its largest value.
  float still(std::int32_t j) const { return kStillFraction * largest_[static_cast<std::size_t>(j)]; }

  // Whether element e's spring acts on any component (a law other than 0).
  bool acts(std::int32_t e) const {
    for (std::int32_t d = 1; d <= dofs_; ++d)
      if (active(e, d)) return true;
    return false;
  }

  // The largest relative motion of element e's nodes in bridge mode j along
  // the components that its spring acts on: the global components, or the
  // element's own axes when it goes through the element frame (the relative
  // translation, or rotation, projected on the axis of each component).
  float stretch(std::int32_t e, std::int32_t j) const {
    const std::int32_t i = b_.spring_elements(e, 1), k = b_.spring_elements(e, 2);
    const auto relative = [&](int c) { return b_.mode_shapes(j, k, c) - b_.mode_shapes(j, i, c); };
    float most = 0.0f;
    for (std::int32_t d = 1; d <= dofs_; ++d) {
      if (!active(e, d)) continue;
      float along = 0.0f;
      if (axes_.empty()) {
        along = relative(d);
      } else {
        const int block = d <= 3 ? 1 : 4;
        const ElementAxes& frame = axes_[static_cast<std::size_t>(e - 1)];
        const std::array<float, 3>& axis = frame[static_cast<std::size_t>((d - 1) % 3)];
        for (int c = 0; c < 3; ++c) along += axis[static_cast<std::size_t>(c)] * relative(block + c);
      }
      most = std::max(most, std::fabs(along));
    }
    return most;
  }

  // Whether node position i stands still in every mode (a node of no modal
  // file, or a support held in every mode): the ground.
  bool grounded(std::int32_t i) const {
    for (std::int32_t j = 1; j <= b_.bridge_mode_count; ++j)
      if (shape_difference(b_, j, i, 0) > still(j)) return false;
    return true;
  }

  // "degree of freedom 2", "degrees of freedom 2 and 3": those that element
  // e's spring acts on.
  std::string components(std::int32_t e) const {
    std::vector<std::string> d;
    for (std::int32_t c = 1; c <= dofs_; ++c)
      if (active(e, c)) d.push_back(std::to_string(c));
    return (d.size() == 1 ? "degree of freedom " : "degrees of freedom ") + joined(d);
  }

 private:
  bool active(std::int32_t e, std::int32_t d) const {
    return t_.spring_parameters(t_.bridge_element_rows(e), d, 1) != 0.0f;
  }

  const BridgeModalModel& b_;
  const SpringParameterTable& t_;
  const std::vector<ElementAxes>& axes_;  // empty: the global components
  std::vector<float> largest_;
  std::int32_t dofs_;
};

// "spring-damper element 1 (nodes 1 and 901)", by the user's node numbers.
std::string element_text(const BridgeModalModel& b, std::int32_t e) {
  return "spring-damper element " + std::to_string(e) + " (nodes " +
         std::to_string(b.node_numbers(b.spring_elements(e, 1))) + " and " +
         std::to_string(b.node_numbers(b.spring_elements(e, 2))) + ")";
}

// A rigid-body mode has no stiffness: under a load it moves on without
// bound. When an interface node moves in it, the track carries the train's
// weight into it and the bridge sinks under the train (metres in a few
// seconds), whatever its shape: a bridge on its bearings has none. The run
// stops naming the mode, its modal file and the interface node that moves
// most in it, unless a spring-damper element holds the mode: its spring acts
// along a component (an axis of the element's own frame, for an element
// through it) along which its nodes I and J move apart in the mode (a girder
// on bearings modelled as elements). A rigid-body mode in which no
// interface node moves takes no part in the track's motion and is kept.
void check_rigid_body_modes(RunContext& ctx, const SpringsAgainstModes& springs) {
  const BridgeModalModel& b = ctx.bridge;
  for (std::int32_t j = 1; j <= b.bridge_mode_count; ++j) {
    const float still = springs.still(j);
    if (b.mode_frequency(j) > kRigidBodyFrequency || !(still > 0.0f)) continue;
    // The interface node that moves most in the mode, when any moves.
    std::int32_t moving = 0;
    float most = still;
    for (std::int32_t q = 1; q <= b.interface_node_count; ++q) {
      const float motion = shape_difference(b, j, b.interface_nodes(q), 0);
      if (motion > most) {
        most = motion;
        moving = b.interface_nodes(q);
      }
    }
    if (moving == 0) continue;
    // The first element whose nodes move apart in the mode, but not along
    // its spring.
    std::int32_t aside = 0;
    bool held = false;
    for (std::int32_t e = 1; e <= b.spring_element_count && !held; ++e) {
      held = springs.stretch(e, j) > still;
      if (!held && aside == 0 && springs.acts(e) &&
          shape_difference(b, j, b.spring_elements(e, 1), b.spring_elements(e, 2)) > still)
        aside = e;
    }
    if (held) continue;
    const float f = b.mode_frequency(j);
    std::string nothing = "a rigid-body motion that nothing holds, in which the bridge would sink under the train: "
                          "a bridge on its bearings has none";
    if (aside > 0)
      nothing += " (" + element_text(b, aside) + " acts along " + springs.components(aside) +
                 " only, along which its nodes do not move apart in the mode)";
    CheckedFile(ctx, bridge_master_file, ctx.control.unit_bridge_master)
        .refuse("bridge mode " + std::to_string(j),
                {mode_of_file(b, j) + " at " + value_text(f) + " Hz" +
                     (f > 0.0f ? ", at or below the " + value_text(kRigidBodyFrequency) + " Hz of a rigid-body mode"
                               : std::string()) +
                     ", in which interface node " + std::to_string(b.node_numbers(moving)) + " moves",
                 nothing,
                 "exclude the mode, give its frequency, or hold it by a spring-damper element that acts along its "
                 "motion"});
  }
}

// An element whose spring acts along components that see its nodes I and J
// move together in every mode never stretches: it exerts no force, whatever
// its law (the element's node J typed as a node of the girder beside node I,
// where the ground was meant). An element with a node that stands still in
// every mode is tied to the ground: a spring on a support that the modal
// files already hold is no slip, and is left alone.
void warn_of_springs_that_never_stretch(RunContext& ctx, const SpringsAgainstModes& springs) {
  const BridgeModalModel& b = ctx.bridge;
  FirstFinding<std::int32_t> idle;
  for (std::int32_t e = 1; e <= b.spring_element_count; ++e) {
    if (!springs.acts(e) || springs.grounded(b.spring_elements(e, 1)) || springs.grounded(b.spring_elements(e, 2)))
      continue;
    bool stretches = false;
    for (std::int32_t j = 1; j <= b.bridge_mode_count && !stretches; ++j)
      stretches = springs.stretch(e, j) > springs.still(j);
    if (!stretches) idle.note(e);
  }
  if (!idle.any()) return;
  const std::int32_t e = idle.first();
  CheckedFile(ctx, bridge_master_file, ctx.control.unit_bridge_master)
      .warn("spring-damper element " + std::to_string(e),
            {"nodes I " + std::to_string(b.node_numbers(b.spring_elements(e, 1))) + " and J " +
                 std::to_string(b.node_numbers(b.spring_elements(e, 2))) + idle.more_alike("element"),
             "move together in every mode along the " + springs.components(e) +
                 " of its spring, which never stretches and exerts no force",
             "probably a mistyped node; an element to the ground has a node J that no modal file holds"});
}

}  // namespace

void check_bridge_springs_against_modes(RunContext& ctx, const std::vector<ElementAxes>& axes) {
  const SpringsAgainstModes springs(ctx, axes);
  check_rigid_body_modes(ctx, springs);
  warn_of_springs_that_never_stretch(ctx, springs);
}

}  // namespace tb
