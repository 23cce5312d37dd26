#include "interaction/spring_setup.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "input/read_errors.h"
#include "interaction/spring_laws.h"
#include "model/file_names.h"
#include "platform/texts.h"

namespace tb {

namespace {

constexpr std::string_view kLabel = spring_parameters_label;

// Sizes the state tables of the bridge's elements, their branch states preset to 1.
void size_bridge_spring_state(RunContext& ctx) {
  SpringElementState& state = ctx.spring_state;
  const std::int32_t elements = ctx.bridge.spring_element_count;
  state.bridge_spring_state_prev.resize(elements, 6);
  state.bridge_spring_state.resize(elements, 6);
  state.bridge_spring_force_prev.resize(elements, 6);
  state.bridge_spring_force.resize(elements, 6);
  state.bridge_spring_memory_prev.resize(elements, 6);
  state.bridge_spring_memory.resize(elements, 6);
  state.bridge_spring_state_prev.fill(1);
  state.bridge_spring_state.fill(1);
}

// Checks the bridge elements' spring ids and reference nodes against the bridge file.
void check_bridge_spring_ids(RunContext& ctx, const SpringFilesRead& read) {
  const BridgeModalModel& bridge = ctx.bridge;
  const std::int32_t bridge_unit = ctx.control.unit_bridge_springs;
  const std::int32_t nb = ctx.springs.bridge_spring_id_count;
  const std::int32_t elements = bridge.spring_element_count;
  // Elements whose laws would come from a file that is not there.
  if (elements > 0 && !read.bridge_file_open)
    check_read_status(ctx, io_status::file_not_found, kLabel, bridge_unit,
                      "the laws of the bridge's spring-damper elements");
  for (std::int32_t e = 1; e <= elements; ++e) {
    const std::int32_t id = bridge.spring_elements(e, 4);
    const std::string element = "spring-damper element " + std::to_string(e) + " of the bridge master file";
    if (id > nb || id < 1)
      reject_spring_record(
          ctx, bridge_unit, element,
          "spring id " + std::to_string(id) + ", must be 1 to " + std::to_string(nb) + " (the ids of this file)",
          id > nb ? std::initializer_list<FmtArg>{text::bridge_spring_id_count_above_max}
                  : std::initializer_list<FmtArg>{});
    if (bridge.spring_elements(e, 3) < 0)
      reject_spring_record(
          ctx, bridge_unit, element,
          "reference node " + std::to_string(bridge.spring_elements(e, 3)) + ", must be 0 (none) or a node");
    // An element whose law the file never gives (a file of fewer blocks than
    // its count, an id given twice in place of another) would exert no
    // force without a word.
    if (!read.bridge_ids_given[static_cast<std::size_t>(id)])
      reject_spring_record(ctx, bridge_unit, element,
                           "spring id " + std::to_string(id) + ": the file gives no block for it");
  }
}

// The row NV + b of the table of each bridge element whose spring id is b.
void set_bridge_element_rows(RunContext& ctx) {
  const BridgeModalModel& bridge = ctx.bridge;
  SpringParameterTable& table = ctx.springs;
  table.bridge_element_rows.resize(bridge.spring_element_count);
  for (std::int32_t e = 1; e <= bridge.spring_element_count; ++e)
    table.bridge_element_rows(e) = table.vehicle_spring_id_count + bridge.spring_elements(e, 4);
}

// Sizes the state tables of the vehicle springs, their branch states preset to 1.
void size_vehicle_spring_state(RunContext& ctx) {
  SpringElementState& state = ctx.spring_state;
  const VehicleTypeLibrary& lib = ctx.vehicles;
  const TrainOrganization& trains = ctx.trains;
  // Vehicle springs: one state row per spring row of every vehicle of every
  // train, as many as the type with the most spring rows has (springs may
  // share ids, so a type may have more rows than there are ids, or fewer):
  // the step commits these tables, so their size follows the springs that
  // the vehicles have, not the number of ids of the file.
  std::int32_t springs = 0;
  for (std::int32_t ty = 1; ty <= lib.vehicle_type_count; ++ty) springs = std::max(springs, lib.vehicle_spring_count(ty));
  const std::int32_t nt = trains.train_count;
  const std::int32_t nvf = trains.max_vehicles_per_fleet;
  const std::string vehicle_springs = "train header: " + std::to_string(nt) + " trains of up to " +
                                      std::to_string(nvf) + " vehicles, whose types have up to " +
                                      std::to_string(springs) + " spring rows";
  const CountSource state_counts{vehicle_organization_file, ctx.control.unit_vehicle_organization, vehicle_springs};
  check_tables_fit_memory(ctx, state_counts, 6.0 * 6.0 * 4.0 * nt * nvf * springs);
  for (Array4<std::int32_t>* a : {&state.vehicle_spring_state_prev, &state.vehicle_spring_state})
    resize_from_counts(ctx, state_counts, *a, nt, nvf, springs, 6);
  for (Array4<float>* a : {&state.vehicle_spring_force_prev, &state.vehicle_spring_force,
                           &state.vehicle_spring_memory_prev, &state.vehicle_spring_memory})
    resize_from_counts(ctx, state_counts, *a, nt, nvf, springs, 6);
  state.vehicle_spring_state_prev.fill(1);
  state.vehicle_spring_state.fill(1);
}

// Checks the vehicle types' spring ids and reference nodes against the vehicle file.
void check_vehicle_spring_ids(RunContext& ctx, const SpringFilesRead& read) {
  const VehicleTypeLibrary& lib = ctx.vehicles;
  const std::int32_t vehicle_unit = ctx.control.unit_vehicle_springs;
  const std::int32_t nv = ctx.springs.vehicle_spring_id_count;
  for (std::int32_t ty = 1; ty <= lib.vehicle_type_count; ++ty) {
    for (std::int32_t s = 1; s <= lib.vehicle_spring_count(ty); ++s) {
      const std::int32_t id = lib.vehicle_spring_nodes(ty, s, 4);
      const std::string row = "spring row " + std::to_string(s) + " of vehicle type " + std::to_string(ty);
      if (id > nv || id < 1)
        reject_spring_record(
            ctx, vehicle_unit, row,
            "spring id " + std::to_string(id) + ", must be 1 to " + std::to_string(nv) + " (the ids of this file)",
            id > nv ? std::initializer_list<FmtArg>{text::vehicle_spring_id_above_max}
                    : std::initializer_list<FmtArg>{});
      if (lib.vehicle_spring_nodes(ty, s, 3) < 0)
        reject_spring_record(
            ctx, vehicle_unit, row,
            "reference node " + std::to_string(lib.vehicle_spring_nodes(ty, s, 3)) + ", must be 0 (none) or a node");
    }
  }
  for_each_vehicle_spring(ctx, [&](std::int32_t, std::int32_t, std::int32_t ty, std::int32_t s) {
    const std::int32_t row = lib.vehicle_spring_nodes(ty, s, 4);
    // A suspension element whose law the file never gives is an input
    // error; so is one whose file is not there.
    if (!read.vehicle_file_open)
      check_read_status(ctx, io_status::file_not_found, kLabel, vehicle_unit,
                        "the laws of the vehicles' spring-damper elements");
    if (!read.vehicle_ids_given[static_cast<std::size_t>(row)])
      reject_spring_record(ctx, vehicle_unit,
                           "spring row " + std::to_string(s) + " of vehicle type " + std::to_string(ty),
                           "spring id " + std::to_string(row) + ": the file gives no block for it");
  });
}

// Starts each law 100's memory at its yield force p4 and picks each side's path (element or frame-less).
void preset_memory_and_element_paths(RunContext& ctx) {
  SpringParameterTable& table = ctx.springs;
  SpringElementState& state = ctx.spring_state;
  const VehicleTypeLibrary& lib = ctx.vehicles;
  const BridgeModalModel& bridge = ctx.bridge;
  const Array3<float>& p = table.spring_parameters;
  const std::int32_t dofs = table.spring_dof_count;
  // A side takes the element path when one of its springs has a law of 100
  // or more or a reference node; the vehicle side counts only the springs of
  // the vehicles that the trains run.
  for (std::int32_t e = 1; e <= bridge.spring_element_count; ++e) {
    const std::int32_t row = table.bridge_element_rows(e);
    for (std::int32_t d = 1; d <= dofs; ++d) {
      const float c = p(row, d, 1);
      if (c == 100.0f) state.bridge_spring_memory_prev(e, d) = p(row, d, 4);
      if (c >= 100.0f) table.bridge_springs_need_elements = 1;
    }
    if (bridge.spring_elements(e, 3) != 0) table.bridge_springs_need_elements = 1;
  }
  for_each_vehicle_spring(ctx, [&](std::int32_t t, std::int32_t v, std::int32_t ty, std::int32_t s) {
    const std::int32_t row = lib.vehicle_spring_nodes(ty, s, 4);
    for (std::int32_t d = 1; d <= dofs; ++d) {
      const float c = p(row, d, 1);
      if (c == 100.0f) state.vehicle_spring_memory_prev(t, v, s, d) = p(row, d, 4);
      if (c >= 100.0f) table.vehicle_springs_need_elements = 1;
    }
    if (lib.vehicle_spring_nodes(ty, s, 3) != 0) table.vehicle_springs_need_elements = 1;
  });
}

// Refuses a Van der Pol damper on a side that takes the frame-less path.
// That path evaluates only the laws without history, 1 to 6, along the
// global components; a Van der Pol damper (law 99) is evaluated by the
// element path alone, so on such a side it would exert no force. The stop
// names its id and its degree of freedom as the file gives them.
void refuse_frameless_van_der_pol_dampers(RunContext& ctx) {
  const SpringParameterTable& table = ctx.springs;
  const VehicleTypeLibrary& lib = ctx.vehicles;
  const BridgeModalModel& bridge = ctx.bridge;
  const Array3<float>& p = table.spring_parameters;
  const std::int32_t dofs = table.spring_dof_count;
  constexpr float van_der_pol_law_code = 99.0f;
  if (table.bridge_springs_need_elements != 1) {
    const bool swapped = ctx.solution.bridge_vertical_is_z == 1;
    for (std::int32_t e = 1; e <= bridge.spring_element_count; ++e) {
      const std::int32_t id = bridge.spring_elements(e, 4);
      const std::int32_t row = table.bridge_element_rows(e);
      for (std::int32_t d = 1; d <= dofs; ++d) {
        if (p(row, d, 1) != van_der_pol_law_code) continue;
        const std::int32_t file_dof = swapped ? swapped_spring_dof[d] : d;
        reject_spring_record(ctx, ctx.control.unit_bridge_springs,
                             "id " + std::to_string(id) + ", degree of freedom " + std::to_string(file_dof),
                             "law code 99, a Van der Pol damper, which only the element path evaluates",
                             {text::bridge_spring_law_needs_element_frame, id, file_dof});
      }
    }
  }
  if (table.vehicle_springs_need_elements != 1) {
    for_each_vehicle_spring(ctx, [&](std::int32_t, std::int32_t, std::int32_t ty, std::int32_t s) {
      const std::int32_t row = lib.vehicle_spring_nodes(ty, s, 4);
      for (std::int32_t d = 1; d <= dofs; ++d)
        if (p(row, d, 1) == van_der_pol_law_code)
          reject_spring_record(ctx, ctx.control.unit_vehicle_springs,
                               "id " + std::to_string(row) + ", degree of freedom " + std::to_string(d),
                               "law code 99, a Van der Pol damper, which only the element path evaluates",
                               {text::vehicle_spring_law_needs_element_frame, row, d});
    });
  }
}

}  // namespace

void set_up_spring_dampers(RunContext& ctx, const SpringFilesRead& read) {
  size_bridge_spring_state(ctx);
  check_bridge_spring_ids(ctx, read);
  set_bridge_element_rows(ctx);
  size_vehicle_spring_state(ctx);
  check_vehicle_spring_ids(ctx, read);
  preset_memory_and_element_paths(ctx);
  refuse_frameless_van_der_pol_dampers(ctx);
  set_spring_curve_table(ctx);
  ctx.spring_state.scratch.reserve_modes(std::max(ctx.bridge.bridge_mode_count, ctx.vehicles.max_modes_per_type));
}

void set_spring_curve_table(RunContext& ctx) {
  ctx.springs.spring_curve_table = {0.1f,    0.2f,    0.3f,    0.4f,    0.5f,    0.6f,    0.7f,
                                    0.8f,    0.9f,    1.0f,    87800.0f, 42702.0f, 27595.0f, 21081.0f,
                                    17729.0f, 15405.0f, 13243.0f, 11621.0f, 10000.0f, 8918.0f};
}

void list_first_order_spring_dofs(RunContext& ctx) {
  FirstOrderSpringList& list = ctx.first_order_springs;
  const SpringParameterTable& table = ctx.springs;
  const Array3<float>& p = table.spring_parameters;
  const std::int64_t room = std::int64_t{table.spring_id_count} * table.spring_dof_count;
  list.first_order_spring_ids.resize(room);
  list.first_order_spring_dofs.resize(room);

  list.first_order_count = 0;
  for (std::int32_t row = 1; row <= table.spring_id_count; ++row) {
    for (std::int32_t d = 1; d <= table.spring_dof_count; ++d) {
      if (p(row, d, 1) == maxwell_law_code && maxwell_force_is_state(p(row, d, 2), p(row, d, 3))) {
        const std::int32_t k = ++list.first_order_count;
        list.first_order_spring_ids(k) = row;
        list.first_order_spring_dofs(k) = d;
      }
    }
  }
  auto listed_pairs = [&](std::int32_t row) {
    std::int32_t n = 0;
    for (std::int32_t k = 1; k <= list.first_order_count; ++k) n += list.first_order_spring_ids(k) == row;
    return n;
  };

  list.first_order_bridge_count = 0;
  for (std::int32_t e = 1; e <= ctx.bridge.spring_element_count; ++e)
    list.first_order_bridge_count += listed_pairs(table.bridge_element_rows(e));

  list.first_order_vehicle_count = 0;
  for_each_vehicle_spring(ctx, [&](std::int32_t, std::int32_t, std::int32_t ty, std::int32_t s) {
    list.first_order_vehicle_count += listed_pairs(ctx.vehicles.vehicle_spring_nodes(ty, s, 4));
  });
}

}  // namespace tb
