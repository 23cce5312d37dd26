// Stop signals: SIGINT, SIGTERM and SIGHUP end a run cleanly.
//
// While a StopSignalWatch is alive, the first of these signals does not end
// the process: it is noted, and the run stops at the next point where every
// file it writes is whole (the end of a time step, the end of a recovered
// record, or before the result files are opened), rewrites the counts of its
// result files to what they hold and exits with 128 + the signal number. A
// second signal ends the process at once, by the signal's default action. A
// signal that the process was started ignoring (SIGHUP under nohup) stays
// ignored.
//
// A console whose reader goes away (the pipe behind standard output closed,
// as `| head` does) stops the run in the same way as SIGHUP: SIGPIPE is
// ignored while the watch is alive, and a failed write of the console
// (console.h) is noted as the stop, which ends the run with the status of
// SIGHUP, 129.
//
// A write beyond the file-size limit of the process (`ulimit -f`) fails with
// "File too large" while the watch is alive, as one on a full disk does,
// instead of ending the process by SIGXFSZ with the buffers of every result
// file lost: SIGXFSZ is ignored too.
#pragma once

#include <signal.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace tb {

class StopSignalWatch {
 public:
  StopSignalWatch();
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

 private:
  std::array<struct sigaction, 3> previous_{};
  std::array<bool, 3> installed_{};
  struct sigaction previous_pipe_ {};
  bool pipe_ignored_ = false;
  struct sigaction previous_file_size_ {};
  bool file_size_ignored_ = false;
};

// The stop noted since the watch began: the stop signal's number, SIGPIPE
// for a console that could not be written, or 0 (always 0 outside a watch).
int stop_signal_received();

// Notes, while a watch is alive, that the console could not be written: the
// run stops at its next clean point. A stop already noted stays.
void note_console_lost();

// The exit status of a run stopped by a signal: 128 + its number, as a shell
// reports a process that the signal ended; a lost console stops with the
// status of SIGHUP.
constexpr std::int32_t exit_status_for_signal(int signal) { return 128 + (signal == SIGPIPE ? SIGHUP : signal); }

// The cause of a stop by `signal`, as the stop line names it: "SIGINT", or
// "a console write failure (Broken pipe)" for a lost console.
std::string signal_stop_cause(const Console& console, int signal);

// Ends the run after a stop signal, with exit status exit_status_for_signal
// and without a line: the run's last line names the signal and where the run
// stood (run/run_control.h). There is no pause: the user asked for the stop.
[[noreturn]] void stop_run_for_signal(int signal);

// Ends work of the start-up after a stop signal: the notice " Stopped by
// SIGINT: " followed by where (" Stopped by a console write failure (Broken
// pipe): " for a lost console, on standard error), then the stop.
[[noreturn]] void stop_for_signal(Console& console, int signal, std::string_view where);

}  // namespace tb
