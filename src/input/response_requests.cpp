#include "input/response_requests.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "input/bridge_modal.h"
#include "input/modal_file.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"
#include "platform/texts.h"

namespace tb {

namespace {

constexpr std::size_t kMarkerLineWidth = 128;
// Largest table (in values) that a request may make the recovery allocate.
constexpr std::int64_t kMaxTableValues = std::numeric_limits<std::int32_t>::max();

// A request of the master file's "Post" section that cannot be used.
[[noreturn]] void request_error(RunContext& ctx, const std::string& record, const std::string& problem) {
  stop_with_bad_value(ctx, bridge_master_file, ctx.control.unit_bridge_master, record, problem);
}

void check_master_read(RunContext& ctx, std::int32_t status, const RecordName& record) {
  check_read_status(ctx, status, bridge_master_file, ctx.control.unit_bridge_master, record);
}

// A master file without the "Post" line requests no node and no element:
// one console line says so, and names a line that holds the marker in
// another letter case, the likely slip.
void report_no_post_section(RunContext& ctx, const CaseVariant& variant) {
  const std::string file = unit_file_name(ctx, ctx.control.unit_bridge_master, bridge_master_file);
  const std::string why = file + " has no line holding \"Post\" after its substructure list";
  if (variant.line == 0) {
    ctx.console.line(" No bridge responses recovered: " + why + ", so it requests no node or element.");
    return;
  }
  ctx.console.warn(" Warning: no bridge responses recovered: " + why + "; line " + std::to_string(variant.line) +
                   " holds \"" + variant.text + "\", but \"Post\" is matched with its letter case.");
}

// One range of requested numbers: first, first + step, ... up to last.
struct Range {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::int32_t step = 0;
  std::int32_t components = 0;  // element ranges only

  std::int64_t count() const {
    return (static_cast<std::int64_t>(last) - first) / step + 1;
  }
};

// Reads a range count and its ranges from the master file. A count that is
// missing (the file ends), no number or negative, a range cut short, a step
// of 0, a last number before the first in the step's direction or a
// component count below 1 is a data error: such a request names no
// well-defined set of numbers, or asks for nothing (a node range count one
// too large would take the element range count as a node range and drop
// every element request).
std::vector<Range> read_ranges(RunContext& ctx, bool with_components, std::string& last_record) {
  const std::int32_t unit = ctx.control.unit_bridge_master;
  const std::string kind = with_components ? "Post section, element range" : "Post section, node range";
  std::int32_t n = 0;
  read_record(ctx, bridge_master_file, unit, {n}, kind + " count",
              "a range count stands on a line of its own, each of its ranges on a line after it");
  if (n < 0) request_error(ctx, kind + " count", std::to_string(n) + ", must be 0 or more");
  const std::size_t count_line = last_read_line(ctx.units, unit);
  std::vector<Range> ranges;
  for (std::int32_t r = 1; r <= n; ++r) {
    Range g;
    const std::string record = kind + " " + std::to_string(r);
    if (with_components)
      read_record(ctx, bridge_master_file, unit, {g.first, g.last, g.step, g.components},
                  counted_entry(kind, r, n, count_line));
    else
      read_record(ctx, bridge_master_file, unit, {g.first, g.last, g.step}, counted_entry(kind, r, n, count_line));
    const bool backwards = (g.step > 0 && g.last < g.first) || (g.step < 0 && g.last > g.first);
    if (g.step == 0 || backwards)
      request_error(ctx, record,
                    "step " + std::to_string(g.step) + " from " + std::to_string(g.first) + " to " +
                        std::to_string(g.last) + ", must be nonzero and lead from the first number to the last");
    // An element range asks for the first so many internal-force components
    // of each of its elements: none asks for nothing (no element at all is
    // an element range count of 0).
    if (with_components && g.components < 1)
      request_error(ctx, record,
                    "component count " + std::to_string(g.components) +
                        ", must be 1 or more: a range asks for the first so many internal forces of each of its "
                        "elements, 0 for none of them (for no element forces, the element range count is 0)");
    ranges.push_back(g);
  }
  last_record = n > 0 ? RecordName(counted_entry(kind, n, n, count_line)).text() : kind + " count";
  return ranges;
}

// Fits a value count in a table of the recovery, or stops: a request that
// large is not a bridge model.
std::int32_t checked_size(RunContext& ctx, std::int64_t values) {
  if (values > kMaxTableValues)
    request_error(ctx, "Post section", "request of " + std::to_string(values) + " table values, too large");
  return static_cast<std::int32_t>(values);
}

// The post-processing section of the master file, read on from the record
// after the substructure list: the "Post" line, the node ranges and the
// element ranges, into the request lists. Only a file without the "Post" line
// requests nothing; after it both range counts are needed. Closes the master
// file.
void read_post_section(RunContext& ctx) {
  ResponseRecoveryTables& rt = ctx.recovery;
  const std::int32_t unit = ctx.control.unit_bridge_master;
  const std::int64_t m = std::max(ctx.bridge.bridge_mode_count, 0);

  // The lines between the substructure list and the "Post" line (or the end
  // of the file) are text: one that begins with a number holds values that
  // no count asks for (a substructure count lowered with its entries left).
  const std::size_t list_end = last_read_line(ctx.units, unit);
  const std::size_t stray = first_number_line_after_last_read(ctx.units, unit);
  std::string line;
  std::int32_t status = read_text_record(ctx.units, unit, line, kMarkerLineWidth);
  const CaseVariant variant = search_marker_noting_case(ctx.units, unit, line, "Post", "post", status);
  const bool post = status != io_status::end_of_file;
  const std::size_t post_line = post ? last_read_line(ctx.units, unit) : 0;
  if (stray > 0 && (!post || stray < post_line)) {
    const std::string at = "line " + std::to_string(stray) +
                           " begins with a number after the substructure list, which ends on line " +
                           std::to_string(list_end);
    const std::string left = "an entry left in place when the substructure count was lowered";
    if (post)
      stop_with_data_error(ctx, bridge_master_file, unit, "substructure list",
                           at + ", and before the \"Post\" line " + std::to_string(post_line) +
                               ": values that no count asks for (" + left + "); the lines between must be text");
    // Without the "Post" line the numbers are most likely the requests under
    // a marker line that is missing or misspelt.
    const std::string variant_text = variant.line > 0 ? "; line " + std::to_string(variant.line) + " holds \"" +
                                                            variant.text +
                                                            "\", but \"Post\" is matched with its letter case"
                                                      : std::string();
    stop_with_data_error(ctx, bridge_master_file, unit, "substructure list",
                         at + ", and no line holds \"Post\": values that no count asks for (the requests of a "
                              "\"Post\" line that is missing or misspelt" +
                             variant_text + ", or " + left + "); the lines after the substructure list must be text");
  }
  std::vector<Range> node_ranges;
  std::vector<Range> element_ranges;
  if (post) {
    check_master_read(ctx, status, "Post section");
    std::string last_record;
    node_ranges = read_ranges(ctx, false, last_record);
    element_ranges = read_ranges(ctx, true, last_record);
    check_nothing_after_last_record(ctx, bridge_master_file, unit, last_record);
  } else {
    report_no_post_section(ctx, variant);
  }

  std::int64_t nodes = 0;
  for (const Range& g : node_ranges) nodes += g.count();
  std::int64_t elements = 0;
  std::int64_t total = 0;
  std::int32_t cmax = 0;
  for (const Range& g : element_ranges) {
    elements += g.count();
    total += g.count() * g.components;
    cmax = std::max(cmax, g.components);
  }
  rt.post_node_count = checked_size(ctx, nodes);
  rt.post_element_count = checked_size(ctx, elements);
  rt.post_component_total = checked_size(ctx, total);
  rt.post_component_max = cmax;
  checked_size(ctx, 24 * nodes);  // the label records of the bulk files
  checked_size(ctx, 2 * total);
  checked_size(ctx, nodes * m * 6);
  checked_size(ctx, elements * m * cmax);

  const CountSource sized{bridge_master_file, unit, "Post section: the node and element ranges"};
  resize_from_counts(ctx, sized, rt.post_nodes, rt.post_node_count);
  resize_from_counts(ctx, sized, rt.post_elements, rt.post_element_count, 2);
  std::int32_t k = 0;
  for (const Range& g : node_ranges)
    for (std::int64_t c = 0; c < g.count(); ++c) rt.post_nodes(++k) = static_cast<std::int32_t>(g.first + c * g.step);
  k = 0;
  for (const Range& g : element_ranges)
    for (std::int64_t c = 0; c < g.count(); ++c) {
      ++k;
      rt.post_elements(k, 1) = static_cast<std::int32_t>(g.first + c * g.step);
      rt.post_elements(k, 2) = g.components;
    }
  ctx.units.close(unit);
}

// The requested positions of each node or element number, sorted by number,
// so that a record of the modal file finds every position it belongs to.
class RequestIndex {
 public:
  RequestIndex(const std::int32_t* numbers, std::int32_t count) {
    entries_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 1; k <= count; ++k) entries_.emplace_back(numbers[k - 1], k);
    std::sort(entries_.begin(), entries_.end());
    found_.assign(static_cast<std::size_t>(count), false);
  }

  // Calls visit(position) for every position of number; marks them found.
  template <class Visit>
  void for_positions(std::int32_t number, Visit visit) {
    auto lo = std::lower_bound(entries_.begin(), entries_.end(), std::pair{number, 0});
    for (; lo != entries_.end() && lo->first == number; ++lo) {
      found_[static_cast<std::size_t>(lo->second - 1)] = true;
      visit(lo->second);
    }
  }

  // The numbers that no modal file listed, each once, in request order.
  std::vector<std::int32_t> missing_numbers(const std::int32_t* numbers) const {
    std::vector<std::int32_t> missing;
    std::unordered_set<std::int32_t> named;
    for (std::size_t k = 0; k < found_.size(); ++k)
      if (!found_[k] && named.insert(numbers[k]).second) missing.push_back(numbers[k]);
    return missing;
  }

 private:
  std::vector<std::pair<std::int32_t, std::int32_t>> entries_;  // (number, position)
  std::vector<bool> found_;
};

// The two passes over the modal files: the check at start-up finds which
// requested numbers the files list, quietly; the recovery after the
// integration stores their shapes and prints a progress line per mode.
enum class ModalPass { check, recover };

// An element request whose component count exceeds the values of the
// internal-force records of modal file f: each record holds the element, the
// mode and one value per component on its line (`line`), so more components
// would be read from the records after it.
[[noreturn]] void refuse_force_components(RunContext& ctx, const ModalFile& f, std::int32_t unit,
                                          std::size_t line) {
  const ResponseRecoveryTables& rt = ctx.recovery;
  const std::size_t on_line = leading_value_count(ctx.units, unit, line);
  const std::int32_t held = static_cast<std::int32_t>(on_line > 2 ? on_line - 2 : 0);
  // The first request that asks for more.
  std::int32_t e = 1;
  while (e < rt.post_element_count && rt.post_elements(e, 2) <= held) ++e;
  request_error(ctx, "Post section, element ranges",
                std::to_string(rt.post_elements(e, 2)) + " force components of element " +
                    std::to_string(rt.post_elements(e, 1)) + ", must be at most " + std::to_string(held) +
                    ", the values that each record after \"Stress\" holds in " +
                    unit_file_name(ctx, unit, f.label()) + " (line " + std::to_string(line) + ")");
}

// Numbers for a message, runs of three or more consecutive ones as "first to
// last": "1 to 32", "5, 9 and 12 to 14"; beyond ten parts, the count of the
// rest.
std::string numbers_text(const std::vector<std::int32_t>& numbers) {
  std::vector<std::string> parts;
  std::size_t rest = 0;
  for (std::size_t k = 0; k < numbers.size();) {
    std::size_t e = k;
    while (e + 1 < numbers.size() && numbers[e + 1] == numbers[e] + 1) ++e;
    if (e == k + 1) e = k;  // two in a row stand as two parts
    if (parts.size() < 10)
      parts.push_back(e > k ? std::to_string(numbers[k]) + " to " + std::to_string(numbers[e])
                            : std::to_string(numbers[k]));
    else
      rest += e - k + 1;
    k = e + 1;
  }
  if (rest > 0) parts.push_back(std::to_string(rest) + " more");
  std::string t;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) t += k + 1 == parts.size() ? " and " : ", ";
    t += parts[k];
  }
  return t;
}

// Reads the displacement and internal-force tables of every substructure's
// modal file for the requested nodes and elements, at the bridge's modes of
// the substructure; the recovery pass stores their shapes. The check pass
// refuses an element request of more force components than a record holds.
UnlistedRequests read_modal_files(RunContext& ctx, ModalPass pass) {
  const BridgeModalModel& b = ctx.bridge;
  ResponseRecoveryTables& rt = ctx.recovery;
  const std::int32_t unit = ctx.control.unit_modal_file;
  const std::int32_t nn = rt.post_node_count;
  const std::int32_t ne = rt.post_element_count;
  const std::int32_t cmax = rt.post_component_max;
  const bool storing = pass == ModalPass::recover;

  RequestIndex node_index(rt.post_nodes.data(), nn);
  std::vector<std::int32_t> element_numbers(static_cast<std::size_t>(ne));
  for (std::int32_t e = 1; e <= ne; ++e) element_numbers[e - 1] = rt.post_elements(e, 1);
  RequestIndex element_index(element_numbers.data(), ne);
  std::vector<float> values(static_cast<std::size_t>(std::max(cmax, 6)));

  // The modes of the substructures before the one being read: its mode j is
  // the bridge's mode offset + j (stored only within the bridge's modes).
  std::int32_t offset = 0;
  auto store_node = [&](std::int32_t number, std::int32_t mode, std::span<const float> v) {
    const std::int32_t global = offset + mode;
    if (global > b.bridge_mode_count) return;
    node_index.for_positions(number, [&](std::int32_t k) {
      if (storing)
        for (std::int32_t d = 1; d <= 6; ++d) rt.post_node_shapes(k, global, d) = v[d - 1];
    });
  };
  auto store_element = [&](std::int32_t number, std::int32_t mode, std::span<const float> v) {
    const std::int32_t global = offset + mode;
    if (global > b.bridge_mode_count) return;
    element_index.for_positions(number, [&](std::int32_t k) {
      if (storing)
        for (std::int32_t c = 1; c <= cmax; ++c) rt.post_element_shapes(k, global, c) = v[c - 1];
    });
  };
  const std::string_view progress = storing ? text::postprocessing_no : std::string_view{};

  for (std::int32_t i = 1; i <= b.substructure_count; ++i) {
    // A modal file that cannot be opened is an error whether or not nodes
    // are requested from it.
    ModalFile f(ctx, unit, i);
    if (nn > 0) {
      const std::size_t header_line = f.pass_displacement_headers();
      f.read_mode_table({"displacement mode shapes", header_line, progress, text::displacement_modes_from, "node",
                         !storing},
                        std::span<float>(values.data(), 6), store_node);
    }
    // A file without the "Stress" line gives no internal forces (the
    // requests that no file answers are named at start-up).
    if (ne > 0)
      if (const std::optional<std::size_t> header_line = f.find_internal_force_header()) {
        ShortRecordCheck short_record;
        if (!storing) short_record = [&](std::size_t line) { refuse_force_components(ctx, f, unit, line); };
        f.read_mode_table({"internal-force mode shapes", *header_line, progress, text::internal_force_modes_from,
                           "element", !storing},
                          std::span<float>(values.data(), static_cast<std::size_t>(cmax)), store_element,
                          short_record);
      }
    f.close();
    offset += b.substructure_mode_counts(i);
  }
  return {node_index.missing_numbers(rt.post_nodes.data()), element_index.missing_numbers(element_numbers.data())};
}

}  // namespace

UnlistedRequests read_response_requests(RunContext& ctx) {
  read_bridge_modal_master(ctx);
  read_post_section(ctx);
  const ResponseRecoveryTables& rt = ctx.recovery;
  if (rt.post_node_count == 0 && rt.post_element_count == 0) return {};
  return read_modal_files(ctx, ModalPass::check);
}

void warn_of_unlisted_requests(RunContext& ctx, const UnlistedRequests& unlisted) {
  if (unlisted.nodes.size() == 1)
    ctx.console.warn(" Warning: requested node " + std::to_string(unlisted.nodes[0]) +
                     " is in no modal file; its responses are written as 0.");
  else if (!unlisted.nodes.empty())
    ctx.console.warn(" Warning: requested nodes " + numbers_text(unlisted.nodes) +
                     " are in no modal file; their responses are written as 0.");
  if (unlisted.elements.size() == 1)
    ctx.console.warn(" Warning: requested element " + std::to_string(unlisted.elements[0]) +
                     " has internal forces in no modal file; its forces are written as 0.");
  else if (!unlisted.elements.empty())
    ctx.console.warn(" Warning: requested elements " + numbers_text(unlisted.elements) +
                     " have internal forces in no modal file; their forces are written as 0.");
}

void read_requested_mode_shapes(RunContext& ctx) { read_modal_files(ctx, ModalPass::recover); }

}  // namespace tb
