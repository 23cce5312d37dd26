/*
 * Collects output bytes in a buffer and writes them to the stream when a line ends and the last
 * write-out is write_out_interval or more ago, or when the buffer reaches kFlushThreshold. flush()
 * is the only place that writes out; a failed write marks the console lost, notes the stop, and
 * drops later output. Once the console is lost, notice() sends its line to the error stream
 * instead.
 */
#include "platform/console.h"

#include <cerrno>
#include <iostream>
#include <limits>
#include <system_error>

#include "platform/clock.h"
#include "platform/signals.h"

namespace tb {

namespace {
// 64 KiB. A write without a line end also goes out once the buffer reaches this size.
constexpr std::size_t kFlushThreshold = 1 << 16;
// Before the first write-out: the first line goes out at once.
constexpr double kNever = -std::numeric_limits<double>::infinity();
}  // namespace

Console::Console() : Console(std::cout, std::cin) {}

Console::Console(std::ostream& out, std::istream& in, std::ostream* err)
    : out_(&out), in_(&in), err_(err ? err : &std::cerr), time_(monotonic_seconds), last_write_out_(kNever) {}

Console::~Console() {
  // A destructor must not throw, so a failing final write-out is swallowed here.
  try {
    flush();
  } catch (...) {
  }
}

void Console::redirect(std::ostream& out, std::istream& in, std::ostream* err) {
  // Bytes buffered for the old stream go out to it before the switch.
  flush();
  out_ = &out;
  in_ = &in;
  err_ = err ? err : &std::cerr;
  lost_ = false;
  lost_reason_.clear();
}

void Console::set_time_source(TimeSource source) {
  time_ = source ? std::move(source) : TimeSource(monotonic_seconds);
  // Times from the old clock cannot be compared with the new one, so the next line goes out at
  // once.
  last_write_out_ = kNever;
}

void Console::line_ended() {
  if (buffer_.size() >= kFlushThreshold || now() - last_write_out_ >= write_out_interval) flush();
}

void Console::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (!bytes.empty() && bytes.back() == '\n') {
    line_ended();
  } else if (buffer_.size() >= kFlushThreshold) {
    flush();
  }
}

void Console::line(std::string_view text) {
  buffer_.append(text);
  buffer_.push_back('\n');
  line_ended();
}

void Console::warn(std::string_view text) {
  // Post-increment: only the very first warning is kept.
  if (warning_count_++ == 0) first_warning_ = text;
  line(text);
}

void Console::list_line(std::initializer_list<FmtArg> items) {
  list_line(std::span<const FmtArg>(items.begin(), items.size()));
}

void Console::list_line(std::span<const FmtArg> items) { line(list_directed_line(items)); }

void Console::formatted(std::string_view layout, std::initializer_list<FmtArg> items) {
  formatted(layout, std::span<const FmtArg>(items.begin(), items.size()));
}

void Console::formatted(std::string_view layout, std::span<const FmtArg> items) {
  write(format_records(layout, items));
}

void Console::pause() {
  line(pause_prompt);
  flush();
  // Nobody sees the prompt of a lost console.
  if (lost_) return;
  std::string reply;
  if (in_ && *in_) std::getline(*in_, reply);
}

void Console::notice(std::string_view text) {
  if (!lost_) {
    line(text);
    flush();
  }
  // Lost before or by this line: it goes to standard error.
  if (lost_) {
    err_->write(text.data(), static_cast<std::streamsize>(text.size()));
    err_->put('\n');
    err_->flush();
  }
}

void Console::flush() {
  if (buffer_.empty()) return;
  if (!lost_) {
    // errno is cleared first so that a stale value is not reported as the reason.
    errno = 0;
    out_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    out_->flush();
    if (!*out_) {
      lost_ = true;
      lost_reason_ = errno != 0 ? std::system_category().message(errno) : "the output stream failed";
      note_console_lost();
    }
  }
  // The buffer is cleared even on a lost console, which drops its output.
  buffer_.clear();
  last_write_out_ = now();
}

}  // namespace tb
