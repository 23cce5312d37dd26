#include "results/bridge_response_recovery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "input/bridge_modal.h"
#include "input/read_errors.h"
#include "input/response_requests.h"
#include "model/file_names.h"
#include "platform/format.h"
#include "platform/progress.h"
#include "platform/signals.h"
#include "platform/stop.h"
#include "results/result_series.h"

namespace tb {

namespace {

// The shape and response tables of the requests, zeroed, for m modes.
void create_response_tables(RunContext& ctx) {
  ResponseRecoveryTables& rt = ctx.recovery;
  const std::int32_t m = std::max(ctx.bridge.bridge_mode_count, 0);
  const std::int32_t nn = rt.post_node_count;
  const std::int32_t ne = rt.post_element_count;
  const std::int32_t cmax = rt.post_component_max;
  const std::string requests = "Post section: " + std::to_string(nn) + " nodes and " + std::to_string(ne) +
                               " elements of up to " + std::to_string(cmax) + " components, for " +
                               std::to_string(m) + " modes";
  const CountSource sized{bridge_master_file, ctx.control.unit_bridge_master, requests};
  resize_from_counts(ctx, sized, rt.post_node_responses, nn, 6, 2);
  resize_from_counts(ctx, sized, rt.post_node_shapes, nn, m, 6);
  resize_from_counts(ctx, sized, rt.post_element_forces, ne, cmax);
  resize_from_counts(ctx, sized, rt.post_element_shapes, ne, m, cmax);
}

// result(k, c) = sum over modes i of shapes(k, i, c) * coeff(i), for the n
// entries and comps components of a (n, m, comps) shape table; each sum runs
// over the modes in order, in single precision. The modal values lie three
// apart (displacement, acceleration, quasi-static of each mode).
void superpose(const float* shapes, std::size_t n, std::size_t m, std::size_t comps, const float* coeff,
               float* result) {
  std::fill(result, result + n * comps, 0.0f);
  for (std::size_t c = 0; c < comps; ++c) {
    float* r = result + n * c;
    for (std::size_t i = 0; i < m; ++i) {
      const float w = coeff[3 * i];
      const float* col = shapes + n * (i + m * c);
      for (std::size_t k = 0; k < n; ++k) r[k] += col[k] * w;
    }
  }
}

// A record count or stage count of unit 36 as a loop bound (truncated toward
// zero); false when it is no count at all.
bool to_count(float v, std::int32_t& n) {
  if (!(v >= 0.0f && v < 2147483648.0f)) return false;
  n = static_cast<std::int32_t>(v);
  return true;
}

// Unit 36 rewound and its run header read: the number of stages it holds, or
// false when it holds no run header. A post-processing run stops without
// one: it has nothing to do without the modal coordinates of an earlier run;
// a run whose first stage wrote no output instant (or that stopped before
// its first) leaves the file empty. A stage count that is no count stops.
bool read_modal_run_header(RunContext& ctx, RunHeader& run, std::int32_t& stages) {
  const std::int32_t u36 = ctx.control.unit_res_modal_coordinates;
  ctx.units.rewind(u36);
  const std::int32_t status = read_run_header(ctx.units, u36, run);
  if (status != io_status::ok) {
    if (ctx.solution.integration_method == method::post_processing)
      check_read_status(ctx, status, res_modal_coordinates_file, u36,
                        "the modal coordinates of an earlier run, which a post-processing run reads");
    return false;
  }
  if (!to_count(run.stage_count, stages))
    stop_with_bad_value(ctx, res_modal_coordinates_file, u36, "run header",
                        "stage count " + value_text(run.stage_count) + ", not a count");
  return true;
}

// The record count of stage s's header of unit 36, which must hold three
// channels per mode of this model: a file of another model (or none of this
// layout) would be read as the wrong modes.
std::int32_t stage_record_count(RunContext& ctx, const StageHeader& in, std::int32_t s, std::size_t m) {
  const std::int32_t u36 = ctx.control.unit_res_modal_coordinates;
  const std::string stage = "stage " + std::to_string(s) + " header";
  if (in.channel_count != static_cast<float>(3 * m))
    stop_with_bad_value(ctx, res_modal_coordinates_file, u36, stage,
                        "channel count " + value_text(in.channel_count) + ", must be 3 per bridge mode, " +
                            std::to_string(3 * m) + " (the file of another model?)");
  std::int32_t records = 0;
  if (!to_count(in.record_count, records))
    stop_with_bad_value(ctx, res_modal_coordinates_file, u36, stage,
                        "record count " + value_text(in.record_count) + ", not a count");
  return records;
}

// Unit 36 read back from its beginning; per stage and output instant the
// four bulk files receive the superposed responses. A failed read of unit 36
// ends the work there, keeping what was written.
void write_bulk_files(RunContext& ctx, bool after_stopped_integration) {
  const RunControl& rc = ctx.control;
  ResponseRecoveryTables& rt = ctx.recovery;
  ResultSeriesFile& files = ctx.result_files;
  UnitTable& units = ctx.units;
  const std::int32_t u36 = rc.unit_res_modal_coordinates;
  const std::size_t m = static_cast<std::size_t>(std::max(ctx.bridge.bridge_mode_count, 0));
  const std::size_t nn = static_cast<std::size_t>(rt.post_node_count);
  const std::size_t ne = static_cast<std::size_t>(rt.post_element_count);
  const std::size_t cmax = static_cast<std::size_t>(rt.post_component_max);
  const std::size_t total = static_cast<std::size_t>(rt.post_component_total);
  const std::array<std::int32_t, 4> bulk{rc.unit_res_bulk_disacc, rc.unit_res_bulk_stress,
                                         rc.unit_res_bulk_dis_static, rc.unit_res_bulk_stress_static};

  RunHeader run;
  std::int32_t stages = 0;
  if (!read_modal_run_header(ctx, run, stages)) return;
  // The bulk files are written from their beginning.
  for (std::int32_t unit : bulk) {
    units.rewind(unit);
    begin_series_file(units, files, unit, run);
  }
  commit_series_instant(units, files);

  // Label records: the node numbers 24 times (displacement file) and 12 times
  // (static file), the component total 2M times (both force files).
  std::vector<float> node_labels(24 * nn);
  for (std::size_t r = 0; r < 24; ++r)
    for (std::size_t k = 0; k < nn; ++k) node_labels[r * nn + k] = static_cast<float>(rt.post_nodes(k + 1));
  const std::vector<float> element_labels(2 * total, static_cast<float>(rt.post_component_total));
  const std::array<float, 4> channels{static_cast<float>(12 * nn), static_cast<float>(total),
                                      static_cast<float>(6 * nn), static_cast<float>(total)};
  const std::array<std::span<const float>, 4> labels{std::span<const float>(node_labels),
                                                      std::span<const float>(element_labels),
                                                      std::span<const float>(node_labels).first(12 * nn),
                                                      std::span<const float>(element_labels)};

  std::vector<float> modal(3 * m);
  std::vector<float> pairs(6 * m);
  // The step records of one instant, one per bulk file.
  std::array<std::vector<float>, 4> out{std::vector<float>(12 * nn), std::vector<float>(total),
                                        std::vector<float>(6 * nn), std::vector<float>(total)};
  float* const u = rt.post_node_responses.data();        // (k, d, 1)
  float* const a = u + 6 * nn;                            // (k, d, 2)
  float* const f = rt.post_element_forces.data();
  const float* const phi = rt.post_node_shapes.data();
  const float* const psi = rt.post_element_shapes.data();

  auto put_forces = [&](std::vector<float>& record) {
    std::size_t p = 0;
    for (std::size_t e = 0; e < ne; ++e)
      for (std::size_t c = 0; c < static_cast<std::size_t>(rt.post_elements(e + 1, 2)); ++c) record[p++] = f[c * ne + e];
  };
  // A modal coordinate that is not finite (a file of a run that blew up) or a
  // sum beyond single precision: no bulk file takes the records of that
  // instant, so the four files always hold the same instants. Returns false
  // for such an instant.
  auto write_records = [&]() {
    for (const std::vector<float>& record : out)
      if (!std::all_of(record.begin(), record.end(), [](float v) { return std::isfinite(v); })) return false;
    for (std::size_t b = 0; b < 4; ++b) {
      units.write_f32s(bulk[b], out[b]);
      count_series_record(files, bulk[b]);
    }
    commit_series_instant(units, files);
    return true;
  };

  // Modal coordinates that end before their counts (a file cut short, or one
  // that cannot be read on): the recovery ends there, the bulk files cut to
  // what they hold and their counts rewritten to it, and one line says so.
  const auto end_short = [&](const std::string& reached, const std::string& counted) {
    settle_series_counts(units, files);
    ctx.console.warn(" Bridge responses: " + reached + "; " + unit_file_name(ctx, u36, res_modal_coordinates_file) +
                     " ends there, short of the " + counted + " that its header counts.");
  };

  // Many output instants of many requested nodes take a while: the recovery
  // says how far it is, and what the console holds goes out before it.
  ProgressLines progress(ctx.console, "Bridge responses", 0);
  for (std::int32_t s = 1; s <= stages; ++s) {
    // Where a stop now leaves the bulk files (after a complete integration).
    if (!after_stopped_integration) {
      ctx.position.stage = s;
      ctx.position.recovered_time = 0.0f;
    }
    StageHeader in;
    if (read_stage_header(units, u36, in) != io_status::ok || units.read_f32s(u36, pairs) != io_status::ok)
      return end_short(s > 1 ? "recovered to the end of speed stage " + std::to_string(s - 1)
                             : std::string("no bridge response recovered"),
                       std::to_string(stages) + (stages == 1 ? " stage" : " stages"));
    const std::int32_t records = stage_record_count(ctx, in, s, m);
    for (std::size_t b = 0; b < 4; ++b) {
      begin_series_block(units, files, bulk[b], {in.output_time_interval, in.record_count, channels[b]});
      units.write_f32s(bulk[b], labels[b]);
    }
    commit_series_instant(units, files);

    for (std::int32_t r = 1; r <= records; ++r) {
      const float recovered_time = static_cast<float>(r - 1) * in.output_time_interval;
      const auto reached = [&] {
        return "speed stage " + std::to_string(s) + " recovered to " + format_fixed(recovered_time, 0, 6) + " s";
      };
      if (!after_stopped_integration) {
        // A stop signal ends the recovery between two records.
        ctx.position.recovered_time = recovered_time;
        if (const int signal = stop_signal_received()) stop_run_for_signal(signal);
      }
      if (units.read_f32s(u36, modal) != io_status::ok)
        return end_short(reached(), std::to_string(records) + (records == 1 ? " record" : " records") +
                                        " of speed stage " + std::to_string(s));
      // Displacements and accelerations of the nodes; internal forces.
      superpose(phi, nn, m, 6, modal.data(), u);
      superpose(phi, nn, m, 6, modal.data() + 1, a);
      for (std::size_t k = 0; k < nn; ++k)
        for (std::size_t d = 0; d < 6; ++d) {
          out[0][12 * k + 2 * d] = u[d * nn + k];
          out[0][12 * k + 2 * d + 1] = a[d * nn + k];
        }
      superpose(psi, ne, m, cmax, modal.data(), f);
      put_forces(out[1]);
      // The quasi-static counterparts, from the quasi-static modal
      // displacements.
      superpose(phi, nn, m, 6, modal.data() + 2, u);
      for (std::size_t k = 0; k < nn; ++k)
        for (std::size_t d = 0; d < 6; ++d) out[2][6 * k + d] = u[d * nn + k];
      superpose(psi, ne, m, cmax, modal.data() + 2, f);
      put_forces(out[3]);
      if (write_records()) {
        progress.advance(1, [&] {
          return "speed stage " + std::to_string(s) + " of " + std::to_string(stages) + ", output instant " +
                 grouped(r) + " of " + grouped(records);
        });
        continue;
      }
      // After a complete run this is a blow-up of the run; after a stopped
      // integration, whose own stop ends the run, the recovery ends.
      if (!after_stopped_integration) blow_up_stop(ctx.console);
      ctx.console.warn(" Bridge responses: " + reached() +
                       "; those of the next output instant are beyond single precision.");
      return;
    }
  }
}

}  // namespace

void reserve_response_recovery(RunContext& ctx) { create_response_tables(ctx); }

void check_earlier_modal_coordinates(RunContext& ctx) {
  RunHeader run;
  std::int32_t stages = 0;
  read_modal_run_header(ctx, run, stages);
  StageHeader first;
  if (stages >= 1 &&
      read_stage_header(ctx.units, ctx.control.unit_res_modal_coordinates, first) == io_status::ok)
    stage_record_count(ctx, first, 1, static_cast<std::size_t>(std::max(ctx.bridge.bridge_mode_count, 0)));
  ctx.units.rewind(ctx.control.unit_res_modal_coordinates);
}

void recover_bridge_responses(RunContext& ctx, bool after_stopped_integration) {
  // A recovery after a stopped integration leaves the position of that stop.
  if (!after_stopped_integration) ctx.position = {RunPosition::Phase::response_recovery};
  // The substructure list again, from the top of the master file; the
  // requests stay those read and checked at start-up.
  read_bridge_modal_master(ctx);
  ctx.units.close(ctx.control.unit_bridge_master);
  create_response_tables(ctx);
  read_requested_mode_shapes(ctx);

  const float scale = ctx.bridge.mode_shape_scale;
  if (scale != 1.0f) {
    const float root = std::sqrt(scale);
    for (float& v : ctx.recovery.post_node_shapes.span()) v *= root;
    for (float& v : ctx.recovery.post_element_shapes.span()) v *= root;
  }

  write_bulk_files(ctx, after_stopped_integration);
}

}  // namespace tb
