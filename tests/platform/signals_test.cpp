#include "platform/signals.h"

#include <gtest/gtest.h>

#include <csignal>

#include "test_support.h"

namespace tb {
namespace {

TEST(StopSignals, TheFirstSignalIsNotedAndTheHandlersAreRestoredAfterTheWatch) {
  // SIGHUP ignored, as nohup starts a program: it stays ignored.
  const auto previous_hup = std::signal(SIGHUP, SIG_IGN);
  struct sigaction now {}, pipe_before {}, file_size_before {};
  sigaction(SIGPIPE, nullptr, &pipe_before);
  sigaction(SIGXFSZ, nullptr, &file_size_before);
  {
    StopSignalWatch watch;
    EXPECT_EQ(stop_signal_received(), 0);
    // A pipe without a reader, or a file beyond the file-size limit, fails
    // the write instead of ending the process.
    for (const int ignored : {SIGPIPE, SIGXFSZ}) {
      sigaction(ignored, nullptr, &now);
      EXPECT_EQ(now.sa_handler, SIG_IGN) << ignored;
      std::raise(ignored);
    }
    std::raise(SIGHUP);
    EXPECT_EQ(stop_signal_received(), 0);
    std::raise(SIGTERM);
    EXPECT_EQ(stop_signal_received(), SIGTERM);
  }
  // Nothing is noted outside a watch, and a new watch starts with nothing
  // noted; after it the dispositions are those before it.
  EXPECT_EQ(stop_signal_received(), 0);
  {
    StopSignalWatch watch;
    EXPECT_EQ(stop_signal_received(), 0);
  }
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, pipe_before.sa_handler);
  sigaction(SIGXFSZ, nullptr, &now);
  EXPECT_EQ(now.sa_handler, file_size_before.sa_handler);
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  std::signal(SIGHUP, previous_hup);

  // The stop: its line, no pause, and 128 + the signal number.
  test::TestContext t;
  EXPECT_EQ(test::expect_stop([&] { stop_for_signal(t->console, SIGINT, "where the run stood."); }), 130);
  EXPECT_EQ(t.console(), " Stopped by SIGINT: where the run stood.\n");
}

}  // namespace
}  // namespace tb
