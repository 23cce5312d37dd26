#include "platform/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/signals.h"
#include "test_support.h"

namespace tb {
namespace {

// A console on a string stream whose clock stands where the test puts it.
struct TimedConsole {
  std::ostringstream out;
  std::istringstream in;
  Console console{out, in};
  double t = 100.0;
  TimedConsole() {
    console.set_time_source([this] { return t; });
  }
};

TEST(Console, LinesGoOutAtOnceWhileTheyComeSeldomAndInBatchesWhileTheyComeFast) {
  TimedConsole c;
  // Each step: the clock, then a line; what the stream holds after it.
  const struct {
    double t;
    const char* line;
    const char* written;
  } steps[] = {
      {100.0, "first", "first\n"},                       // the first line at once
      {100.1, "second", "first\n"},                      // within a quarter of a second of that: waits
      {100.2, "third", "first\n"},
      {100.3, "fourth", "first\nsecond\nthird\nfourth\n"},  // a quarter of a second on: all of them
      {107.0, "fifth", "first\nsecond\nthird\nfourth\nfifth\n"},
  };
  for (const auto& s : steps) {
    c.t = s.t;
    c.console.line(s.line);
    EXPECT_EQ(c.out.str(), s.written) << s.line;
  }
  // Pieces of a line wait for its end; a text that ends a line counts as one.
  c.t = 200.0;
  c.console.write(" Speed Stage=");
  EXPECT_EQ(c.out.str().find("Speed"), std::string::npos);
  c.console.formatted("(A)", {"    1\n"});
  EXPECT_NE(c.out.str().find(" Speed Stage=    1\n"), std::string::npos);
}

TEST(Console, WaitingOutputGoesOutWhenAskedAtAPauseAndBeyond64KiB) {
  TimedConsole c;
  c.console.line("first");
  c.console.line("waits");
  EXPECT_EQ(c.out.str(), "first\n");
  c.console.flush();
  EXPECT_EQ(c.out.str(), "first\nwaits\n");

  c.console.line("before the pause");
  c.console.pause();
  EXPECT_EQ(c.out.str(), "first\nwaits\nbefore the pause\n" + std::string(pause_prompt) + "\n");

  const std::size_t before = c.out.str().size();
  const std::string big(1 << 16, 'x');
  c.console.write(big);  // no line end, but a full buffer
  EXPECT_EQ(c.out.str().size(), before + big.size());
}

TEST(Console, AWriteOutReachesTheFileBehindStandardOutput) {
  // Standard output redirected to a file is block-buffered by the C library;
  // the console's write-out must get past that buffer to the file itself.
  test::TempDir dir;
  const std::string path = (dir / "console.txt").string();
  std::fflush(stdout);
  std::cout.flush();
  const int saved = ::dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_NE(std::freopen(path.c_str(), "w", stdout), nullptr);
  std::string seen_after_line, seen_after_flush;
  {
    Console console;
    double t = 0.0;
    console.set_time_source([&] { return t; });
    console.line(" Program Began");  // the first line goes out at once
    seen_after_line = test::read_file(path);
    console.line(" waits in the console");
    console.flush();
    seen_after_flush = test::read_file(path);
  }
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(seen_after_line, " Program Began\n");
  EXPECT_EQ(seen_after_flush, " Program Began\n waits in the console\n");
}

// A stream whose every write fails as a pipe without a reader does.
struct BrokenPipe : std::streambuf {
  int writes = 0;
  std::streamsize xsputn(const char*, std::streamsize) override {
    ++writes;
    errno = EPIPE;
    return 0;
  }
  int_type overflow(int_type) override {
    ++writes;
    errno = EPIPE;
    return traits_type::eof();
  }
};

TEST(Console, AConsoleThatCannotBeWrittenIsLostAndStopsTheRunAsAHangupDoes) {
  BrokenPipe pipe;
  std::ostream out(&pipe);
  std::istringstream in("reply\n");
  std::ostringstream err;
  Console console(out, in, &err);
  StopSignalWatch watch;
  console.line(" Program Began");  // the first line goes out at once, and fails
  EXPECT_TRUE(console.lost());
  EXPECT_EQ(console.lost_reason(), "Broken pipe");
  EXPECT_EQ(stop_signal_received(), SIGPIPE);
  // What follows is dropped, and a pause does not wait for a reply.
  console.line(" dropped");
  console.pause();
  console.flush();
  EXPECT_EQ(pipe.writes, 1);
  std::string reply;
  std::getline(in, reply);
  EXPECT_EQ(reply, "reply");
  // The stop's line goes to standard error; the status is that of SIGHUP.
  EXPECT_EQ(test::expect_stop([&] { stop_for_signal(console, stop_signal_received(), "where the run stood."); }),
            128 + SIGHUP);
  EXPECT_EQ(err.str(), " Stopped by a console write failure (Broken pipe): where the run stood.\n");
}

TEST(Console, EveryWarningOfTheProgramGoesOutThroughWarnToBeCounted) {
  // A warning printed as a plain line would be missing from the count that a
  // run which warned ends with.
  const std::regex plain_warning(R"(\.(line|list_line|write|notice)\(\s*\{?\s*"\s*Warning)");
  const std::filesystem::path src = std::filesystem::path(TRAINBRIDGE_SOURCE_DIR) / "src";
  std::int32_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string text = test::read_file(entry.path());
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, plain_warning))
        << entry.path().lexically_relative(src).string() << ": \"" << m.str() << "\"; print it with Console::warn";
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tb
