#include "input/contact_tables.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"

namespace tb {

namespace {

constexpr std::string_view kHeaderText = "deltay   phi=";
constexpr std::size_t kHeaderRecordWidth = 256;

// A lateral offset for a message, without an exponent while it is a length
// that a table may hold (0.0001 rather than 1e-04).
std::string offset_text(float offset) {
  if (!(std::fabs(offset) < 1.0E6f)) return value_text(offset);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, offset, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace

void read_contact_geometry_table(RunContext& ctx) {
  using G = ContactGeometryTable;
  G& g = ctx.contact_geometry;
  const std::int32_t unit = ctx.control.unit_geometry;
  g.geometry_yaw_angles.resize(G::geometry_yaw_count);
  g.geometry_offsets.resize(G::geometry_offset_count);
  g.contact_geometry.resize(G::geometry_offset_count, G::geometry_yaw_count, G::geometry_quantity_count);

  check_read_status(ctx, ctx.units.open(unit, std::string(contact_geometry_file), OpenMode::old, UnitForm::text),
                    contact_geometry_file, unit);

  std::string line;
  std::string word;
  std::array<float, G::geometry_yaw_count> row{};
  // A block's header and each of its rows stand on a line of their own, as
  // long as the table is wide: a line of more values belongs to a table of
  // more yaw angles, whose columns beyond this table's would be dropped.
  const std::string layout = "each line of a block holds its lateral offset (\"deltay   phi=\" on its header) and "
                             "a value for each of the " + std::to_string(G::geometry_yaw_count) + " yaw angles";
  for (std::int32_t q = 1; q <= G::geometry_quantity_count; ++q) {
    const std::string block = "block " + std::to_string(q);
    // Skip to the block's header record. A file that ends before it is a
    // data error: every block must be present.
    do {
      const std::int32_t st = read_text_record(ctx.units, unit, line, kHeaderRecordWidth);
      if (st != 0)
        check_search_status(ctx, st, contact_geometry_file, unit, "the \"deltay   phi=\" header of " + block);
    } while (line.find(kHeaderText) == std::string::npos);
    ctx.units.backspace(unit);
    read_record(ctx, contact_geometry_file, unit,
                {word, word, ReadTarget::reals(g.geometry_yaw_angles.data(), G::geometry_yaw_count)}, block + ", header",
                layout);

    // Every row of every block is needed: a row that the file lacks, or
    // that holds a value which is not a number, is a data error.
    for (std::int32_t r = 1; r <= G::geometry_offset_count; ++r) {
      read_record(ctx, contact_geometry_file, unit, {g.geometry_offsets(r), std::span<float>(row)},
                  block + ", row " + std::to_string(r), layout);
      for (std::int32_t c = 1; c <= G::geometry_yaw_count; ++c) g.contact_geometry(r, c, q) = row[c - 1];
    }
  }

  // The row lookup takes the rows from the first row's offset by the fixed
  // row step, and a wheel pair starts each stage centred on its rails: the
  // range must hold the offset 0, or every pair runs off the table from the
  // first step (offsets typed in millimetres give -12 to -11.976 m).
  const float first = g.geometry_offsets(1);
  const float last = first + static_cast<float>(G::geometry_offset_count - 1) * G::geometry_offset_step;
  if (!(first <= 0.0f && last >= 0.0f))
    stop_with_bad_value(ctx, contact_geometry_file, unit,
                        "block " + std::to_string(G::geometry_quantity_count) + ", lateral offsets",
                        "lateral offsets " + offset_text(first) + " to " + offset_text(last) +
                            " m (the first row's offset and " + std::to_string(G::geometry_offset_count - 1) +
                            " steps of 0.1 mm; the last row reads " +
                            offset_text(g.geometry_offsets(G::geometry_offset_count)) +
                            "), a range without 0, the centred wheel pair: the offsets are in metres, -0.012 to "
                            "0.012 for a table centred on it");

  // Rolling radii as deviations from the nominal radius; angles in radians.
  for (std::int32_t c = 1; c <= G::geometry_yaw_count; ++c)
    for (std::int32_t r = 1; r <= G::geometry_offset_count; ++r) {
      for (std::int32_t q : {10, 17}) g.contact_geometry(r, c, q) -= G::nominal_wheel_radius;
      for (std::int32_t q : {1, 11, 18}) g.contact_geometry(r, c, q) *= G::degree_to_radian;
    }

  ctx.units.close(unit);
}

void read_contact_coefficient_table(RunContext& ctx) {
  using C = ContactCoefficientTable;
  Array2<float>& table = ctx.contact_coefficients.contact_coefficients;
  const std::int32_t unit = ctx.control.unit_worm_coefficients;
  table.resize(C::coefficient_row_count, C::coefficient_column_count);

  constexpr std::string_view label = contact_coefficients_label;
  // The first two records are titles, whatever they hold.
  check_read_status(ctx, read_list(ctx.units, unit, std::span<const ReadTarget>()), label, unit, "title line 1");
  check_read_status(ctx, read_list(ctx.units, unit, std::span<const ReadTarget>()), label, unit, "title line 2");
  std::vector<ReadTarget> rows;
  rows.reserve(C::coefficient_row_count);
  for (std::int32_t i = 1; i <= C::coefficient_row_count; ++i)
    rows.push_back(ReadTarget::reals(table.at_ptr(i, 1), C::coefficient_column_count,
                                     static_cast<std::ptrdiff_t>(table.stride(2))));
  const std::string table_record = "the 56 rows of 7 values";
  check_read_status(ctx, read_list(ctx.units, unit, rows), label, unit, table_record);
  // The table has its size: numbers after its 392 values belong to a table
  // of more rows or columns, whose rows beyond the 56th would be dropped (or
  // whose columns would all shift).
  const std::size_t left = values_left_on_last_record(ctx.units, unit);
  const std::size_t after = first_number_line_after_last_read(ctx.units, unit);
  if (left > 0 || after > 0)
    stop_with_data_error(ctx, label, unit, table_record,
                         (left > 0 ? "line " + std::to_string(last_read_line(ctx.units, unit)) + " holds " +
                                         std::to_string(left) + " more number" + (left == 1 ? "" : "s") +
                                         " after the table's last value"
                                   : "line " + std::to_string(after) +
                                         " begins with a number after the table's last value, on line " +
                                         std::to_string(last_read_line(ctx.units, unit))) +
                             ": the table holds 56 rows of 7 values and nothing after them but text");

  // The creep law interpolates the columns against column 1 in windows of
  // three rows: equal or falling arguments would divide by zero there.
  for (std::int32_t i = 2; i <= C::coefficient_row_count; ++i)
    if (!(table(i, 1) > table(i - 1, 1)))
      stop_with_bad_value(
          ctx, label, unit, "row " + std::to_string(i),
          "argument " + value_text(table(i, 1)) + ", must be above the row before's " + value_text(table(i - 1, 1)));

  ctx.units.close(unit);
}

}  // namespace tb
