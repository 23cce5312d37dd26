// Run control: start-up from "QEL.PATH", the opening of every file on its
// unit, the order of the model readers, the choice of the integration path,
// the bridge responses and the start, end and total-time lines.
#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "model/run_context.h"
#include "platform/stop.h"

namespace tb {

// The whole run. Returns after a normal run; an input error, a blow-up, a
// stop signal or the end of the post-processing run leaves it as a RunStop.
// Every input file is read and checked before the first result file is
// opened, and before any input file is written back. A stop during the
// integration leaves the result files reading to their end by their own
// counts, with the bulk files recovered from the modal coordinates written
// so far. A run that printed warnings (Console::warn) says how many, naming
// the first, before its end lines, and a post-processing run at its end.
void run_simulation(RunContext& ctx);

// The path file and the eleven input files, each opened "old": a missing file
// is never created. A missing or empty path file, or an input directory that
// does not exist, stops the run here; a missing input file is reported by its
// reader, or, for the optional files, by report_absent_optional_files.
void open_input_files(RunContext& ctx);
// One console line naming the optional input files (the two spring files,
// the wind and the external forces) that are not there: the run goes without
// their loads. Such a file that is there but cannot be opened stops the run.
void report_absent_optional_files(RunContext& ctx);
// The input files that the run writes back ("SolutionParameters.dat" with
// its comments, a generated irregularity into "Irregularity.dat"), then the
// thirteen result files, each cut to empty as it is opened, the memory of
// all taken before the first is cut. A result file that cannot be opened
// stops the run, the files after it as they were.
void open_result_files(RunContext& ctx);
// The post-processing run's files: the modal coordinates of an earlier run,
// opened for reading (a missing file stops the run, and is not created) and
// checked, then the input files that the run writes back, as for
// open_result_files, then the four bulk files, each cut to empty.
void open_post_processing_files(RunContext& ctx);
// Hours, minutes, seconds and milliseconds from start to end, with borrows;
// the dates are not used, so a run across midnight counts correctly.
std::array<std::int32_t, 4> compute_elapsed_time(const ClockReading& start, const ClockReading& end);
// Closes every unit (UnitTable::close_all).
void close_all_units(RunContext& ctx);

// The last line of a run stopped after its start-up: " Stopped by <why>:
// <where>; <what the result files hold>", for a blow-up with what to check
// besides the time step. Where: the speed stage and the simulated time
// reached, the stage and the time up to which the bridge response recovery
// wrote the bulk files, or the closing of the result files. Empty for a stop
// at start-up, whose own lines end the console (bad input: the line that
// says what to fix and the pause; a stop signal: its line).
std::string stopped_run_line(const RunContext& ctx, const RunStop& stop);
// The last line of a run stopped by a file that cannot be written (at
// start-up too): where the run stood, the file and the system's reason and,
// once the result files are open, what they hold when settled: the records
// up to which time of which speed stage, of the series files and of the bulk
// files.
std::string file_failure_line(const RunContext& ctx, std::string_view failure);
// The last line of a run stopped for want of memory where no count of a file
// sized the table: what failed, the work it was for where that is known (the
// file, the record, the count), the limit that applies and, once the result
// files are open, where the run stood and what they hold, as
// file_failure_line says it. The run takes what it needs before it opens
// them, so that a stop before leaves them as they were.
std::string memory_stop_line(const RunContext& ctx, const std::bad_alloc& failure);

// The program: runs run_simulation under a watch for the stop signals
// (platform/signals.h) and turns every way it ends into the process exit
// status (0 normal end and post-processing, 1 after an error, among them a
// file that cannot be written, 128 + the signal number after a stop signal,
// 129 as after SIGHUP when the console could not be written). A run stopped
// after its start-up ends its console with the line of stopped_run_line,
// file_failure_line or memory_stop_line, once every result file is settled
// (cut back to the output instants that all of them took) and closed.
int run_program(RunContext& ctx);

}  // namespace tb
