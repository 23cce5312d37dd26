#include "input/spring_parameters.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"
#include "platform/stop.h"
#include "platform/texts.h"

namespace tb {

namespace {

constexpr std::string_view kLabel = spring_parameters_label;

// The value count (law code included) a record of a law must give; 0 for the
// laws whose records are not checked.
std::int32_t required_value_count(float code) {
  if (code == 1.0f) return 3;
  if (code == 2.0f || code == 3.0f) return 5;
  if (code == 4.0f || code == 100.0f) return 4;
  if (code == 5.0f || code == 6.0f) return 2;
  return 0;
}

// What differs between the two files.
struct SpringFile {
  std::int32_t unit;
  std::int32_t id_count;    // N of the header
  std::int32_t row_offset;  // 0 for vehicle ids, NV for bridge ids
  bool swap_axes;           // bridge file given with the vertical axis as z
  std::string_view id_above_count;
  std::string_view values_above_max;
  std::string_view count_mismatch;
  std::string_view type4_count_mismatch;
  std::vector<char>* ids_given;  // which ids have a block
};

// Reads the N id blocks of one file into the table. Once the file is at its
// end every further read would leave everything as it is, so reading stops
// (after the checks of an id record whose id the end cut short); a file that
// ends inside a block, after its id record announced degrees of freedom, is
// cut short and stops with the data-error line: its spring would otherwise
// exert no force without a word.
void read_spring_blocks(RunContext& ctx, const SpringFile& file, const SpringLawChecks& laws) {
  SpringParameterTable& table = ctx.springs;
  Array3<float>& values = table.spring_parameters;
  const float time_step = ctx.solution.time_step;
  std::int32_t dof = 0;
  std::int32_t n = 0;
  if (!ctx.units.is_open(file.unit)) return;
  // The header, whose count of ids the blocks follow, was the last read.
  const std::size_t header_line = last_read_line(ctx.units, file.unit);
  for (std::int32_t i = 1; i <= file.id_count; ++i) {
    std::int32_t id = 0;
    std::int32_t ndof = 0;
    const std::string block = "block " + std::to_string(i);
    const std::int32_t id_status = read_list(ctx.units, file.unit, {id, ndof});
    if (id_status == io_status::end_of_file && id == 0) return;
    const std::string id_record = block + ", id and number of degrees of freedom";
    const std::string id_range = ", must be 1 to " + std::to_string(file.id_count) + " (the header's count)";
    if (id > file.id_count)
      reject_spring_record(ctx, file.unit, id_record, "id " + std::to_string(id) + id_range, {file.id_above_count});
    const CountedRecord id_entry =
        counted_entry("block", i, file.id_count, header_line, "id and number of degrees of freedom");
    check_read_status(ctx, id_status, kLabel, file.unit, id_entry);
    check_record_ends_its_line(ctx, kLabel, file.unit, id_entry,
                               "a block's id and number of degrees of freedom stand on one line, the degree of "
                               "freedom and value count of its first group on the next");
    const std::size_t id_line = last_read_line(ctx.units, file.unit);
    // A block "0 0" is empty.
    if (id < 1 && (id != 0 || ndof > 0))
      reject_spring_record(ctx, file.unit, id_record, "id " + std::to_string(id) + id_range);
    if (ndof < 0)
      reject_spring_record(ctx, file.unit, id_record,
                           "number of degrees of freedom " + std::to_string(ndof) + ", must be 0 or more");
    if (id >= 1 && file.ids_given) (*file.ids_given)[static_cast<std::size_t>(id)] = 1;
    const std::int32_t row = file.row_offset + id;
    for (std::int32_t j = 1; j <= ndof; ++j) {
      const std::string group = block + ", degree of freedom group " + std::to_string(j);
      read_record(ctx, kLabel, file.unit, {dof, n},
                  counted_entry("degree of freedom group", j, ndof, id_line, block + ", degree of freedom and value count"),
                  "a group's degree of freedom and value count stand on one line, its law code and parameters on the "
                  "next");
      const std::size_t values_line = last_read_line(ctx.units, file.unit);
      const std::string count_record = group + ", value count";
      if (n < 0) reject_spring_record(ctx, file.unit, count_record, std::to_string(n) + ", must be 0 or more");
      if (n > table.max_spring_values)
        reject_spring_record(ctx, file.unit, count_record,
                             std::to_string(n) + ", must be at most " + std::to_string(table.max_spring_values) +
                                 " (the headers' largest)",
                             {file.values_above_max});
      if (dof < 1 || dof > 6)
        reject_spring_record(ctx, file.unit, group + ", degree of freedom", std::to_string(dof) + ", must be 1 to 6");
      if (file.swap_axes) dof = swapped_spring_dof[dof];
      // The law code is always read; its parameters p2..pn follow it.
      const std::size_t count = static_cast<std::size_t>(std::max<std::int32_t>(n, 1));
      const CountedRecord law_values = counted("value", static_cast<std::int64_t>(count), values_line, 1, group);
      check_read_status(ctx,
                        read_list(ctx.units, file.unit,
                                  {ReadTarget::reals(values.at_ptr(row, dof, 1), count,
                                                     static_cast<std::ptrdiff_t>(values.stride(3)))}),
                        kLabel, file.unit, law_values);
      table.spring_dof_count = std::max(table.spring_dof_count, dof);

      std::array<float, 11> p{};
      for (std::int32_t k = 1; k <= spring_law_value_count; ++k) p[static_cast<std::size_t>(k)] = values(row, dof, k);
      const float code = p[1];
      const std::int32_t required = required_value_count(code);
      if (required != 0 && n != required)
        reject_spring_record(
            ctx, file.unit, count_record,
            std::to_string(n) + ", law " + value_text(code) + " takes " + std::to_string(required) + " values",
            {code == 4.0f ? file.type4_count_mismatch : file.count_mismatch, i, j});
      // Values beyond the count would be dropped, and the law take 0 for
      // the parameters it lacks.
      check_record_ends_its_line(ctx, kLabel, file.unit, law_values);
      const std::string law_record = group + ", law code and parameters";
      if (!laws.known_law(code))
        reject_spring_record(ctx, file.unit, law_record, "law code " + value_text(code) + ", not a law of the program",
                             {text::unknown_spring_type});
      if (!laws.usable_parameters(p, time_step))
        reject_spring_record(ctx, file.unit, law_record,
                             "parameters of law " + value_text(code) + ", the law cannot use them");
    }
  }
  // Blocks beyond the header's count would be dropped.
  if (file.id_count > 0)
    check_nothing_after_last_record(ctx, kLabel, file.unit,
                                    counted_entry("block", file.id_count, file.id_count, header_line));
  else
    check_nothing_after_last_record(ctx, kLabel, file.unit, "header: number of spring ids and largest value count");
}

// Reads both headers (NV, NB and their largest value counts) and sizes the table.
void read_spring_headers(RunContext& ctx) {
  SpringParameterTable& table = ctx.springs;
  const std::int32_t vehicle_unit = ctx.control.unit_vehicle_springs;
  const std::int32_t bridge_unit = ctx.control.unit_bridge_springs;

  table = SpringParameterTable{};
  // A file that is not there (the console has said so) or that is empty
  // gives no spring laws: the vehicle file then keeps the spring count of the
  // vehicle type library. A header that does not read as numbers is an error.
  table.vehicle_spring_id_count = ctx.vehicles.max_springs_per_type;
  for (std::int32_t unit : {vehicle_unit, bridge_unit}) {
    if (!ctx.units.is_open(unit)) continue;
    ctx.units.rewind(unit);
    constexpr std::string_view header = "header: number of spring ids and largest value count";
    if (unit == vehicle_unit)
      read_record_unless_at_end(ctx, kLabel, unit, {table.vehicle_spring_id_count, table.vehicle_max_values}, header);
    else
      read_record_unless_at_end(ctx, kLabel, unit, {table.bridge_spring_id_count, table.bridge_max_values}, header);
  }
  const std::int32_t nv = table.vehicle_spring_id_count;
  const std::int32_t nb = table.bridge_spring_id_count;
  if (nv < 0 || nb < 0 || std::int64_t{nv} + nb > std::numeric_limits<std::int32_t>::max())
    reject_spring_record(ctx, nv < 0 ? vehicle_unit : bridge_unit, "header: number of spring ids",
                         std::to_string(nv < 0 ? nv : nb) + ", must be 0 or more");
  for (const auto& [unit, largest] : {std::pair{vehicle_unit, table.vehicle_max_values},
                                      std::pair{bridge_unit, table.bridge_max_values}})
    if (largest < 0)
      reject_spring_record(ctx, unit, "header: largest value count", std::to_string(largest) + ", must be 0 or more");
  table.spring_id_count = nv + nb;
  table.max_spring_values = std::max(table.vehicle_max_values, table.bridge_max_values);
  const CountSource header{kLabel, nv >= nb ? vehicle_unit : bridge_unit,
                           "header: number of spring ids and largest value count"};
  resize_from_counts(ctx, header, table.spring_parameters, table.spring_id_count, 6,
                     std::max(table.max_spring_values, spring_law_value_count));
}

// Reads the id blocks of both files into the table, noting in `read` which
// ids of each file have a block.
void read_spring_files(RunContext& ctx, const SpringLawChecks& laws, SpringFilesRead& read) {
  const std::int32_t nv = ctx.springs.vehicle_spring_id_count;
  const std::int32_t nb = ctx.springs.bridge_spring_id_count;
  const std::int32_t vehicle_unit = ctx.control.unit_vehicle_springs;
  const std::int32_t bridge_unit = ctx.control.unit_bridge_springs;
  read.vehicle_ids_given.assign(static_cast<std::size_t>(nv) + 1, 0);
  read.bridge_ids_given.assign(static_cast<std::size_t>(nb) + 1, 0);
  read_spring_blocks(ctx, {vehicle_unit, nv, 0, false, text::vehicle_spring_id_count_above_max,
                           text::vehicle_spring_value_count_above_max, text::vehicle_spring_value_count_mismatch,
                           text::spring_value_count_mismatch, &read.vehicle_ids_given},
                     laws);
  read_spring_blocks(ctx, {bridge_unit, nb, nv, ctx.solution.bridge_vertical_is_z == 1,
                           text::bridge_spring_id_count_above_max, text::bridge_spring_value_count_above_max,
                           text::bridge_spring_value_count_mismatch, text::bridge_spring_value_count_mismatch,
                           &read.bridge_ids_given},
                     laws);
}

}  // namespace

SpringFilesRead read_spring_parameter_files(RunContext& ctx, const SpringLawChecks& laws) {
  const std::int32_t vehicle_unit = ctx.control.unit_vehicle_springs;
  const std::int32_t bridge_unit = ctx.control.unit_bridge_springs;
  read_spring_headers(ctx);
  SpringFilesRead read;
  read_spring_files(ctx, laws, read);
  read.vehicle_file_open = ctx.units.is_open(vehicle_unit);
  read.bridge_file_open = ctx.units.is_open(bridge_unit);
  ctx.units.close(vehicle_unit);
  ctx.units.close(bridge_unit);
  return read;
}

void reject_spring_record(RunContext& ctx, std::int32_t unit, const std::string& record, const std::string& problem,
                          std::initializer_list<FmtArg> message) {
  if (message.size() > 0) ctx.console.list_line(message);
  stop_with_bad_value(ctx, kLabel, unit, record, problem);
}

}  // namespace tb
