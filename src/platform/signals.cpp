#include "platform/signals.h"

#include <csignal>
#include <string>

#include "platform/stop.h"

namespace tb {

namespace {

constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

// The one piece of process-wide mutable state of the program. A signal
// handler may not touch the run's records (it interrupts the run anywhere,
// in the middle of a write or of a force sum), and it can reach nothing that
// is handed around by reference: it can only set a flag that the run reads
// at the points where it can stop cleanly, through stop_signal_received().
volatile std::sig_atomic_t received_signal = 0;
// Whether a watch is alive: a console lost outside one notes nothing.
volatile std::sig_atomic_t watching = 0;

void note_stop_signal(int signal) {
  if (received_signal != 0) {
    // The second stop signal: the default action, at once. The signal stays
    // blocked until this handler returns, and is then delivered again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  received_signal = signal;
}

std::string_view signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace

StopSignalWatch::StopSignalWatch() {
  received_signal = 0;
  struct sigaction act {};
  act.sa_handler = note_stop_signal;
  sigemptyset(&act.sa_mask);
  // Reads and writes that the signal interrupts go on: the run stops at its
  // own next clean point, not inside a console or file operation.
  act.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (sigaction(kStopSignals[i], nullptr, &previous_[i]) != 0 || previous_[i].sa_handler == SIG_IGN) continue;
    installed_[i] = sigaction(kStopSignals[i], &act, nullptr) == 0;
  }
  // A write to a pipe without a reader fails with EPIPE instead of ending
  // the process with every result file's buffer lost.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  pipe_ignored_ = sigaction(SIGPIPE, &ignore, &previous_pipe_) == 0;
  // A write beyond the file-size limit fails with EFBIG in the same way.
  file_size_ignored_ = sigaction(SIGXFSZ, &ignore, &previous_file_size_) == 0;
  watching = 1;
}

StopSignalWatch::~StopSignalWatch() {
  watching = 0;
  received_signal = 0;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    if (installed_[i]) sigaction(kStopSignals[i], &previous_[i], nullptr);
  if (pipe_ignored_) sigaction(SIGPIPE, &previous_pipe_, nullptr);
  if (file_size_ignored_) sigaction(SIGXFSZ, &previous_file_size_, nullptr);
}

int stop_signal_received() { return received_signal; }

void note_console_lost() {
  if (!watching) return;
  // A stop signal that arrives meanwhile is kept, not overwritten.
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int signal : kStopSignals) sigaddset(&stops, signal);
  sigprocmask(SIG_BLOCK, &stops, &before);
  if (received_signal == 0) received_signal = SIGPIPE;
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

std::string signal_stop_cause(const Console& console, int signal) {
  if (signal != SIGPIPE) return std::string(signal_name(signal));
  return "a console write failure" + (console.lost_reason().empty() ? std::string() : " (" + console.lost_reason() + ")");
}

void stop_run_for_signal(int signal) { stop_run(exit_status_for_signal(signal), StopCause::signal, signal); }

void stop_for_signal(Console& console, int signal, std::string_view where) {
  console.notice(" Stopped by " + signal_stop_cause(console, signal) + ": " + std::string(where));
  stop_run_for_signal(signal);
}

}  // namespace tb
