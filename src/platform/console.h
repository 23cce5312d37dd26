// The console: buffered standard output and the pause.
//
// Output is collected in a buffer and written out when a line ends and the
// last write-out is a quarter of a second or more ago, so that a console
// redirected to a file or a pipe shows each line at once while lines come
// seldom, and in batches (a few write-outs a second) while they come fast.
// It is also written out when the buffer reaches 64 KiB, before every pause,
// when a caller asks for it (the integration asks once per time step, a
// long piece of work when it begins and at each of its progress lines) and
// at the end of the run. Texts are bytes: the Chinese texts of texts.h go
// out as GBK.
//
// A console that cannot be written (its reader went away: a broken pipe, or
// a full disk behind it) is lost: what follows is dropped, a pause no longer
// waits, and the stop of the run is noted as a stop signal is
// (platform/signals.h), so that the run ends at its next clean point with
// its result files whole. Only notices go on, to standard error.
//
// Warnings: every line that warns goes out through warn(), never through
// line(): a value that no railway, vehicle, wind or bridge has, a step, a
// stage or a train whose results are doubtful, results that end short. warn()
// prints it as line() would and counts it, so that a run that warned says
// so, naming the first warning, before its end lines (run/run_control.h),
// which a start-up warning may stand a hundred thousand progress lines above.
// Plain information (which irregularity profile the run takes, the optional
// files that are not there, a stage that runs no time step, the steps whose
// passes cycle in the accelerations alone) goes through line().
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "platform/format.h"

namespace tb {

// A clock in seconds that never goes back: monotonic_seconds (clock.h), or
// a test's own.
using TimeSource = std::function<double()>;

class Console {
 public:
  Console();
  // err: where the notices of a lost console go; nullptr for standard error.
  Console(std::ostream& out, std::istream& in, std::ostream* err = nullptr);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  void redirect(std::ostream& out, std::istream& in, std::ostream* err = nullptr);

  // The clock that paces the write-outs and the progress lines of long work
  // (progress.h); an empty source restores monotonic_seconds.
  void set_time_source(TimeSource source);
  double now() const { return time_(); }

  // Writes bytes as they stand.
  void write(std::string_view bytes);
  // Writes one whole line.
  void line(std::string_view text);
  // One list-directed line: a leading blank, then the items.
  void list_line(std::initializer_list<FmtArg> items);
  void list_line(std::span<const FmtArg> items);
  // Lines laid out by edit descriptors (see format.h).
  void formatted(std::string_view layout, std::initializer_list<FmtArg> items);
  void formatted(std::string_view layout, std::span<const FmtArg> items);

  // Writes one warning line, as line() does, and counts it: the one way to
  // print a warning, which the shared check forms (CheckedFile::warn of
  // input/checks.h) take too. `text` is the whole line as printed,
  // " Warning: <what and where>" (the blow-up's " Warning:System response
  // blow out!" keeps its old form).
  void warn(std::string_view text);
  // The warnings printed so far, and the first of them as printed ("" before
  // the first).
  std::int32_t warning_count() const { return warning_count_; }
  const std::string& first_warning() const { return first_warning_; }

  // Prints the prompt line and reads one line from standard input; any line,
  // or the end of the input, continues.
  void pause();

  // A line that must reach the user however the run ends (a stop, an
  // error of the program): on the console, or on standard error once the
  // console is lost.
  void notice(std::string_view text);

  // Writes the buffer out to the stream and flushes the stream itself, so
  // that the bytes reach the file or pipe behind it.
  void flush();

  // True once a write-out has failed; lost_reason() is the system's reason
  // ("Broken pipe").
  bool lost() const { return lost_; }
  const std::string& lost_reason() const { return lost_reason_; }

  // A line that ends this long after the last write-out is written out with
  // it.
  static constexpr double write_out_interval = 0.25;  // s

 private:
  void line_ended();

  std::ostream* out_;
  std::istream* in_;
  std::ostream* err_;
  bool lost_ = false;
  std::string lost_reason_;
  std::string buffer_;
  TimeSource time_;
  double last_write_out_;
  std::int32_t warning_count_ = 0;
  std::string first_warning_;
};

// The prompt line of a pause.
inline constexpr std::string_view pause_prompt = "Press Enter to continue.";

}  // namespace tb
