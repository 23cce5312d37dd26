#include "input/buffeting_parameter_file.h"

#include <climits>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"

namespace tb {

namespace {

// The file lies in the working directory: its name carries no backslash.

// One record; the panel model is only usable whole, so a read that fails
// (also at the end of the file), or that leaves numbers on its line, stops
// the run, naming the record.
void read_record(RunContext& ctx, BuffetingWindData& b, const RecordName& record,
                 std::initializer_list<ReadTarget> targets) {
  tb::read_record(ctx, buffeting_parameters_file, ctx.control.unit_parameter_input, targets, record);
  b.buffeting_read_status = io_status::ok;
}

// A value of the file that the panel model cannot use.
[[noreturn]] void parameter_bad_value(RunContext& ctx, const RecordName& record, const std::string& problem) {
  stop_with_bad_value(ctx, buffeting_parameters_file, ctx.control.unit_parameter_input, record, problem);
}

// Section records: ids 1, 2, 3 in record order, each with its reference point
// and 1 to max_panel_count panels (ends, then pressures and part code).
void read_sections(RunContext& ctx, BuffetingWindData& b) {
  const std::int32_t ns = b.deck_section_count;
  const std::int32_t np = b.max_panel_count;
  const CountSource sized{buffeting_parameters_file, ctx.control.unit_parameter_input,
                          "header: number of sections and largest number of panels"};
  b.section_ids.resize(kMaxDeckSections);
  b.section_reference_x.resize(kMaxDeckSections);
  b.section_reference_y.resize(kMaxDeckSections);
  b.section_panel_count.resize(kMaxDeckSections);
  resize_from_counts(ctx, sized, b.panel_ends, np, 4, ns);
  resize_from_counts(ctx, sized, b.panel_pressures, np, 3, ns);
  for (std::int32_t i = 1; i <= ns; ++i) {
    const std::string section = "section " + std::to_string(i);
    read_record(ctx, b, section + ", id", {b.section_ids(i)});
    // A section's panel count is kept at its record position and looked up
    // by its id, so record i must be section i.
    const std::int32_t id = b.section_ids(i);
    if (id != i)
      parameter_bad_value(ctx, section + ", id", "id " + std::to_string(id) + ", must be " + std::to_string(i));
    read_record(ctx, b, section + ", reference point", {b.section_reference_x(id), b.section_reference_y(id)});
    read_record(ctx, b, section + ", number of panels", {b.section_panel_count(i)});
    const std::int32_t n = b.section_panel_count(i);
    if (n < 1 || n > np)
      parameter_bad_value(ctx, section + ", number of panels",
                          std::to_string(n) + ", must be 1 to " + std::to_string(np) + " (the header's largest)");
    for (std::int32_t j = 1; j <= n; ++j) {
      read_record(ctx, b, counted_entry("panel", j, n, 0, section + ", ends"),
                  {ReadTarget::reals(b.panel_ends.at_ptr(j, 1, id), 4,
                                     static_cast<std::ptrdiff_t>(b.panel_ends.stride(2)))});
      read_record(ctx, b, counted_entry("panel", j, n, 0, section + ", pressures"),
                  {ReadTarget::reals(b.panel_pressures.at_ptr(j, 1, id), 3,
                                     static_cast<std::ptrdiff_t>(b.panel_pressures.stride(2)))});
    }
  }
}

// Span groups: the section, then one node row per panel of that section,
// first node numbers and last node numbers.
void read_span_groups(RunContext& ctx, BuffetingWindData& b) {
  const std::int32_t np = b.max_panel_count;
  read_record(ctx, b, "number of span groups", {b.span_group_count});
  const std::size_t count_line = last_read_line(ctx.units, ctx.control.unit_parameter_input);
  const std::int32_t ng = b.span_group_count;
  if (ng < 1) parameter_bad_value(ctx, "number of span groups", std::to_string(ng) + ", must be 1 or more");
  check_count_fits_file(ctx, buffeting_parameters_file, ctx.control.unit_parameter_input, "number of span groups",
                        "span group count", ng);
  const CountSource sized{buffeting_parameters_file, ctx.control.unit_parameter_input, "number of span groups"};
  resize_from_counts(ctx, sized, b.group_section, ng);
  resize_from_counts(ctx, sized, b.group_row_count, ng);
  resize_from_counts(ctx, sized, b.group_first_nodes, np, ng);
  resize_from_counts(ctx, sized, b.group_last_nodes, np, ng);
  for (std::int32_t i = 1; i <= ng; ++i) {
    const auto group = [&](std::string_view part) { return counted_entry("span group", i, ng, count_line, part); };
    read_record(ctx, b, group("section"), {b.group_section(i)});
    const std::int32_t s = b.group_section(i);
    if (s < 1 || s > b.deck_section_count)
      parameter_bad_value(ctx, group("section"),
                          "section " + std::to_string(s) + ", must be 1 to " + std::to_string(b.deck_section_count));
    read_record(ctx, b, group("number of node rows"), {b.group_row_count(i)});
    const std::int32_t rows = b.group_row_count(i);
    if (rows != b.section_panel_count(s))
      parameter_bad_value(ctx, group("number of node rows"),
                          std::to_string(rows) + " node rows, must be " + std::to_string(b.section_panel_count(s)) +
                              ", the panels of section " + std::to_string(s));
    read_record(ctx, b, group("first nodes"),
                {std::span<std::int32_t>(b.group_first_nodes.at_ptr(1, i), static_cast<std::size_t>(rows))});
    read_record(ctx, b, group("last nodes"),
                {std::span<std::int32_t>(b.group_last_nodes.at_ptr(1, i), static_cast<std::size_t>(rows))});
  }
}

}  // namespace

void read_buffeting_parameter_file(RunContext& ctx, BuffetingWindData& b) {
  const std::int32_t unit = ctx.control.unit_parameter_input;
  b.buffeting_read_status =
      ctx.units.open(unit, std::string(buffeting_parameters_file), OpenMode::unknown, UnitForm::text);
  check_read_status(ctx, b.buffeting_read_status, buffeting_parameters_file, unit);

  const std::string header = "header: number of sections and largest number of panels";
  read_record(ctx, b, header, {b.deck_section_count, b.max_panel_count});
  // Three section records at most; six values per panel row must stay
  // countable.
  if (b.deck_section_count < 1 || b.deck_section_count > kMaxDeckSections)
    parameter_bad_value(ctx, header,
                        std::to_string(b.deck_section_count) + " sections, must be 1 to " +
                            std::to_string(kMaxDeckSections));
  if (b.max_panel_count < 1 || b.max_panel_count > INT32_MAX / 6)
    parameter_bad_value(ctx, header,
                        "largest number of panels " + std::to_string(b.max_panel_count) + ", must be 1 to " +
                            std::to_string(INT32_MAX / 6));

  read_sections(ctx, b);
  read_span_groups(ctx, b);
}

}  // namespace tb
