// A run that holds much memory already, under an address-space limit, for
// the tests of memory that runs out.
#pragma once

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <string>

namespace tb::test {

// Runs `work` in a child process that holds `held` bytes of address space
// beside its own, under an address-space limit of what it holds and `room`
// bytes more, and returns what it reports; the limit ends with the child.
// Empty when the limit cannot be set.
inline std::string report_under_address_space_limit(std::size_t held, std::size_t room,
                                                    const std::function<std::string()>& work) {
  int pipe_fd[2];
  if (::pipe(pipe_fd) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::close(pipe_fd[0]);
    std::string report;
    {
      void* ballast =
          held == 0 ? nullptr : ::mmap(nullptr, held, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      std::size_t in_use = 0;
      std::ifstream status("/proc/self/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) in_use = std::stoull(line.substr(7)) * 1024;
      const rlimit limit{in_use + room, in_use + room};
      if (ballast != MAP_FAILED && in_use > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0) report = work();
    }
    (void)!::write(pipe_fd[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_fd[1]);
  std::string report;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_fd[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fd[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return report;
}

}  // namespace tb::test
