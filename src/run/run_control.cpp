#include "run/run_control.h"

#include <exception>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/brake_command_checks.h"
#include "input/brake_parameters.h"
#include "input/bridge_modal.h"
#include "input/bridge_modal_checks.h"
#include "input/contact_tables.h"
#include "input/external_forces.h"
#include "input/input_paths.h"
#include "input/path_file.h"
#include "input/read_errors.h"
#include "input/response_requests.h"
#include "input/solution_parameters.h"
#include "input/spring_parameters.h"
#include "input/train_organization.h"
#include "input/vehicle_types.h"
#include "integration/runge_kutta.h"
#include "integration/stage_plan.h"
#include "integration/time_integration.h"
#include "interaction/contact_forces.h"
#include "interaction/coupler_forces.h"
#include "interaction/spring_elements.h"
#include "interaction/spring_laws.h"
#include "interaction/spring_setup.h"
#include "model/file_names.h"
#include "platform/allocation_failure.h"
#include "platform/format.h"
#include "platform/progress.h"
#include "platform/signals.h"
#include "platform/stop.h"
#include "results/bridge_response_recovery.h"
#include "results/result_series.h"
#include "results/result_writer.h"
#include "track/track_irregularity.h"
#include "track/track_model.h"
#include "wind/wind_setup.h"

namespace tb {

namespace {

void print_clock_line(RunContext& ctx, std::string_view text, const ClockReading& c) {
  using namespace clock_field;
  ctx.console.formatted("(1X,A,I4,'.',I2,'.',I2,'  ',I2,':',I2,':',I2,' and ',I3,'ms')",
                        {text, c[year], c[month], c[day], c[hour], c[minute], c[second], c[millisecond]});
}

// An input file of the input directory, opened "old": a missing file is not
// created, and its reader's first read reports it as not found.
void open_text(RunContext& ctx, std::int32_t unit, std::string_view name) {
  ctx.units.open(unit, input_file_name(ctx.control, name), OpenMode::old, UnitForm::text);
}

// The input files that a run writes back: "SolutionParameters.dat" with the
// program's comments, and a generated irregularity into "Irregularity.dat".
// Written only as the result files are opened, once every input file is
// read and checked and every result file is open, before any is cut, so
// that a run refused at start-up, or by a result file that cannot be
// opened, leaves every input file as it was.
void rewrite_input_files(RunContext& ctx) {
  rewrite_solution_parameters(ctx);
  store_generated_irregularity(ctx);
}

// Result files, each cut to empty: all of them opened before the input
// files are rewritten, and the memory of all taken before the first is cut;
// one that cannot be opened stops the run with every file of its directory
// as it was.
void open_result_set(RunContext& ctx, std::initializer_list<std::pair<std::int32_t, std::string_view>> files) {
  std::vector<std::pair<std::int32_t, std::string>> named;
  named.reserve(files.size());
  for (const auto& [unit, name] : files) named.emplace_back(unit, input_file_name(ctx.control, name));
  // What the rewrite raises leaves as it is: a memory stop in it is none of
  // the opening's.
  std::exception_ptr rewrite_failure;
  const auto rewrite = [&] {
    try {
      rewrite_input_files(ctx);
    } catch (...) {
      rewrite_failure = std::current_exception();
      throw;
    }
  };
  std::int32_t status = io_status::ok;
  try {
    status = naming_allocation_failure(
        [&] {
          return "the opening of the " + std::to_string(files.size()) + " result files (a write buffer of " +
                 memory_size_text(static_cast<double>(UnitTable::binary_buffer_bytes)) + " each)";
        },
        [&] { return ctx.units.open_replaced(named, rewrite); });
  } catch (...) {
    if (rewrite_failure) std::rethrow_exception(rewrite_failure);
    throw;
  }
  if (status == io_status::ok) {
    ctx.result_files.opened = true;
    return;
  }
  for (const auto& [unit, name] : files)
    if (const UnitTable::OpenAttempt* opened = ctx.units.last_open(unit); opened && opened->status != io_status::ok)
      check_read_status(ctx, opened->status, name, unit);
}

// A stop signal during the start-up ends the run here, before any result
// file is touched.
void stop_if_signalled_before_results(RunContext& ctx) {
  if (const int signal = stop_signal_received()) stop_for_signal(ctx.console, signal, start_up_stop_note);
}

// Before the end lines of a run that warned, one line with the number of its
// warnings and the first of them whole: the end lines are what a user reads
// of a console, and a start-up warning may stand a hundred thousand progress
// lines above them. " 3 warnings above; the first: <its text>", its text the
// warning line without its leading "Warning:". A run that did not warn
// prints nothing, and neither does a stop: its own last lines (the line that
// says what to fix, or the one that says where the run stopped and why) end
// its console, and say that it did not end normally.
void report_warnings(Console& console) {
  const std::int32_t count = console.warning_count();
  if (count < 1) return;
  constexpr std::string_view word = "Warning:";
  std::string_view first = console.first_warning();
  const auto skip_blanks = [&first] {
    while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
  };
  skip_blanks();
  if (first.starts_with(word)) first.remove_prefix(word.size());
  skip_blanks();
  std::string line = count == 1 ? std::string(" 1 warning above: ")
                                 : std::string(" ") + std::to_string(count) + " warnings above; the first: ";
  line += first;
  console.line(line);
}

// After a stop during the integration (a blow-up, a stop signal, an input
// error found there): the lines counting the stage's doubtful steps, the
// counts of the nine files rewritten to the records they hold, and the bulk
// files recovered from the modal coordinates written so far.
void end_stopped_integration(RunContext& ctx) {
  report_steps_beyond_limit(ctx);
  settle_series_counts(ctx.units, ctx.result_files);
  if (!ctx.result_files.run_header_written) {
    ctx.console.line(" No bridge responses recovered: the run stopped before its first output instant.");
    return;
  }
  recover_bridge_responses(ctx, true);
}

// Where a run stood when it stopped, as its last line names it, and what its
// result files then hold (empty where the line says nothing of them).
struct StopPlace {
  std::string where;
  std::string files;
  // "<where>; <files>", or "<where>." without them.
  std::string text() const { return files.empty() ? where + "." : where + "; " + files; }
};

StopPlace stop_place(const RunContext& ctx) {
  const RunPosition& p = ctx.position;
  const float dt = ctx.solution.time_step;
  switch (p.phase) {
    case RunPosition::Phase::integration: {
      const std::string stage = "speed stage " + std::to_string(p.stage);
      const std::string files = "the result files hold the records written up to there.";
      if (p.step < 1.0f) return {stage + ", at its start", files};
      // The times of the progress line, in its F10.6 without the leading
      // blanks.
      return {stage + ", simulated time " + format_fixed(p.step * dt, 0, 6) + " s of " +
                  format_fixed(static_cast<float>(p.stage_steps) * dt, 0, 6) + " s",
              files};
    }
    case RunPosition::Phase::response_recovery:
      if (p.stage < 1) return {"bridge response recovery, at its start", "the bulk files hold no record."};
      return {"bridge response recovery, speed stage " + std::to_string(p.stage) + " recovered to " +
                  format_fixed(p.recovered_time, 0, 6) + " s",
              "the bulk files hold the records up to there."};
    case RunPosition::Phase::closing:
      return {"after the bridge response recovery, as the result files were closed", ""};
    case RunPosition::Phase::start_up:
      break;
  }
  if (ctx.result_files.opened) return {"after the result files were opened, before the first speed stage", ""};
  return {"at start-up, before the first speed stage", ""};
}

// What a group of settled result files holds: "no record", "the records up
// to 0.706000 s of speed stage 1", "the records up to the end of speed
// stage 1", "every record of the run".
std::string held_text(const SeriesHeld& held) {
  if (held.records_after > 0)
    return "the records up to " +
           format_fixed(static_cast<float>(held.records_after) * held.output_interval, 0, 6) + " s of speed stage " +
           std::to_string(held.whole_blocks + 1);
  if (held.whole_blocks <= 0) return "no record";
  if (held.whole_blocks >= held.stages) return "every record of the run";
  return "the records up to the end of speed stage " + std::to_string(held.whole_blocks);
}

// What the result files of a run stopped after they were opened hold, once
// they are settled, as the last line of a file that cannot be written or of
// a memory stop says it; empty before they were opened.
std::string result_files_held(const RunContext& ctx) {
  if (!ctx.result_files.opened) return {};
  const RunControl& rc = ctx.control;
  const std::int32_t series[] = {rc.unit_res_dis_bridge,     rc.unit_res_acc_bridge,
                                 rc.unit_res_dis_vehicles,   rc.unit_res_acc_vehicles,
                                 rc.unit_res_reduction,      rc.unit_res_brake_force,
                                 rc.unit_res_derailment,     rc.unit_res_wheelset_irregularity,
                                 rc.unit_res_modal_coordinates};
  const std::int32_t bulk[] = {rc.unit_res_bulk_disacc, rc.unit_res_bulk_stress, rc.unit_res_bulk_dis_static,
                               rc.unit_res_bulk_stress_static};
  const SeriesHeld series_files = series_held(ctx.result_files, series);
  const SeriesHeld bulk_files = series_held(ctx.result_files, bulk);
  if (!series_files.begun && !bulk_files.begun) return "the result files are empty.";
  // A post-processing run writes the bulk files alone.
  if (!series_files.begun) return "the bulk files hold " + held_text(bulk_files) + ".";
  return "the result files hold " + held_text(series_files) + ", the bulk files " +
         (bulk_files.begun ? held_text(bulk_files) : std::string("none")) + ".";
}

// What to check after a blow-up besides the time step: the mistakes of a
// model that make a stable scheme blow up.
constexpr std::string_view blow_up_checks =
    "check that the mode shapes are normalised to unit modal mass, that the frequencies are in Hz and not in "
    "rad/s, the scale factors of the irregularity in \"Irregularity.dat\", and that no stiffness or load is in a "
    "wrong unit.";

}  // namespace

std::string stopped_run_line(const RunContext& ctx, const RunStop& stop) {
  if (ctx.position.phase == RunPosition::Phase::start_up) return {};
  const StopPlace place = stop_place(ctx);
  switch (stop.cause) {
    case StopCause::signal:
      return " Stopped by " + signal_stop_cause(ctx.console, stop.signal) + ": " + place.text();
    case StopCause::blow_up:
      return " Stopped by a blow-up of the system response: " + place.text() + " Besides a shorter time step" +
             (ctx.solution.integration_method == method::explicit_two_step
                  ? " (or Newmark or Runge-Kutta in place of the explicit scheme)"
                  : "") +
             ", " + std::string(blow_up_checks);
    case StopCause::input:
      break;
  }
  return " Stopped by the input error above: " + place.text();
}

std::string memory_stop_line(const RunContext& ctx, const std::bad_alloc& failure) {
  const auto* table = dynamic_cast<const TableAllocationFailure*>(&failure);
  const auto* work = dynamic_cast<const WorkAllocationFailure*>(&failure);
  const double bytes = table ? table->bytes() : work ? work->table_bytes() : 0.0;
  std::string what = bytes > 0.0 ? "a table of " + memory_size_text(bytes) + " could not be allocated"
                                 : std::string("an allocation failed");
  if (work) what += " in " + work->work();
  const std::string line = " Not enough memory for the model of this run: " + what + ", within " + memory_limit_text();
  if (!ctx.result_files.opened) return line + ".";
  return line + "; the run stopped " + (ctx.position.phase == RunPosition::Phase::start_up ? "" : "at ") +
         stop_place(ctx).where + "; " + result_files_held(ctx);
}

std::string file_failure_line(const RunContext& ctx, std::string_view failure) {
  const std::string held = result_files_held(ctx);
  return " Stopped by a file that cannot be written: " + stop_place(ctx).where + "; " + std::string(failure) +
         (held.empty() ? "." : "; " + held);
}

void open_input_files(RunContext& ctx) {
  RunControl& rc = ctx.control;
  read_path_file(ctx);

  open_text(ctx, rc.unit_bridge_master, bridge_master_file);
  open_text(ctx, rc.unit_vehicle_types, vehicle_types_file);
  open_text(ctx, rc.unit_rails_location, rails_location_file);
  open_text(ctx, rc.unit_vehicle_organization, vehicle_organization_file);
  open_text(ctx, rc.unit_solution_parameters, solution_parameters_file);
  open_text(ctx, rc.unit_vehicle_springs, vehicle_springs_file);
  open_text(ctx, rc.unit_bridge_springs, bridge_springs_file);
  open_text(ctx, rc.unit_wind_coefficients, wind_coefficients_file);
  open_text(ctx, rc.unit_irregularity, irregularity_file);
  ctx.units.open(rc.unit_worm_coefficients, std::string(contact_coefficients_file), OpenMode::old, UnitForm::text);
  open_text(ctx, rc.unit_external_forces, external_forces_file);
}

void report_absent_optional_files(RunContext& ctx) {
  const RunControl& rc = ctx.control;
  const std::int32_t optional[] = {rc.unit_vehicle_springs, rc.unit_bridge_springs, rc.unit_wind_coefficients,
                                   rc.unit_external_forces};
  std::string absent;
  for (std::int32_t unit : optional) {
    const UnitTable::OpenAttempt* opened = ctx.units.last_open(unit);
    if (!opened || opened->status == io_status::ok) continue;
    // A file that is there but cannot be read is not absent.
    if (opened->status != io_status::file_not_found) check_read_status(ctx, opened->status, opened->name, unit);
    absent += (absent.empty() ? " " : ", ") + unit_file_name(ctx, unit, opened->name);
  }
  if (!absent.empty()) ctx.console.line(" Optional input files not found, the run goes without them:" + absent);
}

void open_result_files(RunContext& ctx) {
  RunControl& rc = ctx.control;
  // Each file is cut to empty once all are open: from here on every byte of
  // the thirteen is this run's, however the run ends.
  open_result_set(ctx, {{rc.unit_res_dis_bridge, res_dis_bridge_file},
                        {rc.unit_res_dis_vehicles, res_dis_vehicles_file},
                        {rc.unit_res_acc_bridge, res_acc_bridge_file},
                        {rc.unit_res_acc_vehicles, res_acc_vehicles_file},
                        {rc.unit_res_derailment, res_derailment_file},
                        {rc.unit_res_reduction, res_reduction_file},
                        {rc.unit_res_wheelset_irregularity, res_wheelset_irregularity_file},
                        {rc.unit_res_brake_force, res_brake_force_file},
                        {rc.unit_res_modal_coordinates, res_modal_coordinates_file},
                        {rc.unit_res_bulk_disacc, res_bulk_disacc_file},
                        {rc.unit_res_bulk_stress, res_bulk_stress_file},
                        {rc.unit_res_bulk_dis_static, res_bulk_dis_static_file},
                        {rc.unit_res_bulk_stress_static, res_bulk_stress_static_file}});
}

void open_post_processing_files(RunContext& ctx) {
  RunControl& rc = ctx.control;
  // The earlier run's modal coordinates are read, never written or created.
  const std::string_view modal = res_modal_coordinates_file;
  check_read_status(ctx,
                    ctx.units.open(rc.unit_res_modal_coordinates, input_file_name(rc, modal), OpenMode::old,
                                   UnitForm::binary),
                    modal, rc.unit_res_modal_coordinates,
                    "the modal coordinates of an earlier run, which a post-processing run reads");
  check_earlier_modal_coordinates(ctx);
  stop_if_signalled_before_results(ctx);
  // The memory of the recovery's tables is taken before the bulk files are
  // cut.
  reserve_response_recovery(ctx);
  open_result_set(ctx, {{rc.unit_res_bulk_disacc, res_bulk_disacc_file},
                        {rc.unit_res_bulk_stress, res_bulk_stress_file},
                        {rc.unit_res_bulk_dis_static, res_bulk_dis_static_file},
                        {rc.unit_res_bulk_stress_static, res_bulk_stress_static_file}});
}

std::array<std::int32_t, 4> compute_elapsed_time(const ClockReading& start, const ClockReading& end) {
  using namespace clock_field;
  std::int32_t h = end[hour] - start[hour];
  std::int32_t m = end[minute] - start[minute];
  std::int32_t s = end[second] - start[second];
  std::int32_t ms = end[millisecond] - start[millisecond];
  if (ms < 0) {
    ms += 1000;
    s -= 1;
  }
  if (s < 0) {
    s += 60;
    m -= 1;
  }
  if (m < 0) {
    m += 60;
    h -= 1;
  }
  if (h < 0) h += 24;
  return {h, m, s, ms};
}

void close_all_units(RunContext& ctx) { ctx.units.close_all(); }

void run_simulation(RunContext& ctx) {
  RunControl& rc = ctx.control;
  set_flush_to_zero_mode();
  // Every input file is read and checked before the first result file is
  // opened: a run refused at start-up leaves the result files of its
  // directory as they were, and creates none, and leaves its input files as
  // they were too (the rewrites wait for open_result_files).
  open_input_files(ctx);
  rc.run_start_clock = ctx.clock();
  print_clock_line(ctx, " Program Began at      ", rc.run_start_clock);

  read_contact_geometry_table(ctx);
  read_contact_coefficient_table(ctx);
  read_solution_parameters(ctx);
  TrackIrregularity& irr = ctx.irregularity;
  generate_track_irregularity(ctx, irr.irregularity_spectrum_code, irr.irregularity_seed, irr.min_wavelength,
                              irr.max_wavelength, irr.irregularity_length, irr.irregularity_spacing,
                              rc.unit_irregularity);
  read_vehicle_type_library(ctx);
  map_vehicle_interface_nodes(ctx);
  map_vehicle_spring_nodes(ctx);
  map_vehicle_output_nodes(ctx);
  const UnlistedRequests unlisted_requests = read_response_requests(ctx);

  const std::int32_t m = ctx.solution.integration_method;
  if (m == method::post_processing) {
    // The modal files are read for the requests alone.
    warn_of_unlisted_requests(ctx, unlisted_requests);
    // The earlier run's modal coordinates are kept; only the four bulk files
    // are cut, once they are known to be recoverable.
    open_post_processing_files(ctx);
    recover_bridge_responses(ctx);
    report_warnings(ctx.console);
    ctx.console.flush();
    stop_run(0);
  }

  report_absent_optional_files(ctx);
  prepare_bridge_modal_data(ctx);
  // Named once the modal files are read and accepted.
  warn_of_unlisted_requests(ctx, unlisted_requests);
  map_bridge_interface_nodes(ctx);
  map_bridge_output_nodes(ctx);
  build_track_model(ctx);
  read_train_organization(ctx);
  read_brake_parameters(ctx);
  warn_of_commands_without_effect(ctx);
  const SpringFilesRead springs_read = read_spring_parameter_files(ctx, spring_law_checks);
  set_up_spring_dampers(ctx, springs_read);
  check_coupler_springs(ctx, springs_read);
  map_bridge_spring_nodes(ctx);
  check_spring_element_frames(ctx);
  check_bridge_springs_against_modes(ctx, bridge_element_axes(ctx));
  set_up_wind(ctx, rc.unit_wind_coefficients);
  read_external_forces(ctx);

  // Every input is read. The last start-up checks and lines come before the
  // result files are opened, so that whatever can still refuse the run
  // refuses it with the directory untouched: the stages' step counts, the
  // size of every result file and the trains' placement.
  report_hertz_contact_switch(ctx);
  if (m == method::runge_kutta) list_first_order_spring_dofs(ctx);
  plan_speed_stages(ctx);

  // What the run needs of memory is taken before the result files are
  // opened, so that a run the memory cannot hold stops with the files of
  // its directory as they were: the integration's state (which the
  // integration sizes again, in place), the result writer's records, the
  // recovery's tables and, as the files are opened, their buffers.
  allocate_solver_state(ctx, m != method::runge_kutta);
  reserve_result_records(ctx);
  reserve_response_recovery(ctx);

  stop_if_signalled_before_results(ctx);
  open_result_files(ctx);
  try {
    if (m == method::runge_kutta) {
      run_runge_kutta_integration(ctx);
    } else {
      run_time_integration(ctx);
    }
  } catch (const RunStop&) {
    end_stopped_integration(ctx);
    throw;
  }

  recover_bridge_responses(ctx);

  rc.run_end_clock = ctx.clock();
  // The end lines tell a run whose every file is written and closed: a file
  // that cannot be written out stops the run before them. Every result file
  // writes out its buffer before any is closed, so that one that cannot is
  // settled with the others to what it holds.
  ctx.position = {RunPosition::Phase::closing};
  flush_series_files(ctx.units, ctx.result_files);
  close_all_units(ctx);
  report_warnings(ctx.console);
  print_clock_line(ctx, " Program Terminated at  ", rc.run_end_clock);
  ctx.console.line("");
  const std::array<std::int32_t, 4> t = compute_elapsed_time(rc.run_start_clock, rc.run_end_clock);
  ctx.console.formatted("(1X,' The Total Running Time is  ',I2,'h',I2,'m',I2,'s',I4,'ms')", {t[0], t[1], t[2], t[3]});
  ctx.console.flush();
}

int run_program(RunContext& ctx) {
  // From here to the end of the process a stop signal ends the run cleanly.
  StopSignalWatch signals;
  int status = 0;
  // What ended the run, for its last line, which is written once every
  // result file is settled and closed, and says what they then hold.
  std::optional<RunStop> stopped;
  std::exception_ptr failure;
  // A file that cannot be written is reported once: a full disk fails every
  // file, and the first names it. One that stops the run is named in its last
  // line; one that fails as the files of a run stopped otherwise are
  // settled, on a line before it.
  bool file_failure_reported = false;
  const auto note_file_failure = [&](const PlatformError& e) {
    if (!file_failure_reported) {
      if (status == 0)
        failure = std::current_exception();
      else
        ctx.console.notice(std::string(" ") + e.what());
    }
    file_failure_reported = true;
    status = exit_error;
  };
  try {
    run_simulation(ctx);
  } catch (const RunStop& s) {
    stopped = s;
    status = s.exit_status;
  } catch (const PlatformError& e) {
    note_file_failure(e);
  } catch (const std::bad_alloc&) {
    status = exit_error;
    failure = std::current_exception();
  }
  // Whatever ended the run, each result file it opened reads to its end by
  // its own counts, and every file is closed.
  try {
    if (status != 0) settle_series_counts(ctx.units, ctx.result_files);
  } catch (const PlatformError& e) {
    note_file_failure(e);
  }
  try {
    ctx.units.close_all();
  } catch (const PlatformError& e) {
    note_file_failure(e);
  }
  std::string last_line;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const PlatformError& e) {
      last_line = file_failure_line(ctx, e.what());
    } catch (const std::bad_alloc& e) {
      last_line = memory_stop_line(ctx, e);
    }
  } else if (stopped && status != 0) {
    last_line = stopped_run_line(ctx, *stopped);
  }
  if (!last_line.empty()) ctx.console.notice(last_line);
  ctx.console.flush();
  return status;
}

}  // namespace tb
