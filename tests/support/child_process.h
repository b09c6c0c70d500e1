// Programs run as child processes by the tests: started with their standard streams wherever a
// test needs them, waited for with a bound, and told how they ended, how long they took, how
// much CPU time and memory they used.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"

extern char** environ;

namespace test_process {

inline double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Lets the time go by: between two looks at what a test waits for, or while it holds a key.
inline void Pause(double seconds) {
  const auto whole = static_cast<time_t>(seconds);
  const timespec pause{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
  nanosleep(&pause, nullptr);
}

// The directory of a program found in PATH, or empty.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    if (directory.empty()) continue;
    const std::string candidate = directory + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return directory;
  }
  return {};
}

// This process's environment with `set` ("NAME=value") given and `unset` (names) taken out.
// A name given twice in `set` takes its later value, so that a test's own setting outweighs
// its fixture's.
inline std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& set,
                                                   const std::vector<std::string>& unset) {
  const auto nameOf = [](const std::string& variable) {
    return variable.substr(0, variable.find('='));
  };
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = nameOf(variable);
    bool drop = false;
    for (const std::string& gone : unset) drop = drop || gone == name;
    for (const std::string& given : set) drop = drop || nameOf(given) == name;
    if (!drop) result.push_back(variable);
  }
  for (std::size_t i = 0; i < set.size(); ++i) {
    bool givenAgain = false;
    for (std::size_t later = i + 1; later < set.size(); ++later) {
      givenAgain = givenAgain || nameOf(set[later]) == nameOf(set[i]);
    }
    if (!givenAgain) result.push_back(set[i]);
  }
  return result;
}

// In the child, after fork: only async-signal-safe calls until exec. argv[0] is a path, or a
// name looked up in PATH.
[[noreturn]] inline void Exec(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  // A shell or CI runner may ignore SIGPIPE; the child gets the default, as from a terminal.
  signal(SIGPIPE, SIG_DFL);
  if (argv[0].find('/') == std::string::npos) {
    environ = vars.data();
    execvp(args[0], args.data());
  } else {
    execve(args[0], args.data(), vars.data());
  }
  _exit(127);
}

// In the child, after fork: the child ends with the test that started it, also when the test
// is killed (as a timeout kills it) and has no chance to end the child itself. parent is the
// test's pid, taken before the fork. Linux's parent-death signal follows the forking thread,
// so a test starts its children from its main thread.
inline void EndWithParent(pid_t parent, int signal) {
  prctl(PR_SET_PDEATHSIG, signal);
  // The test may have gone before the call took effect.
  if (getppid() != parent) _exit(125);
}

struct Process {
  pid_t pid = -1;
};

struct Redirect {
  std::string stdinPath = "/dev/null";
  std::string stdoutPath = "/dev/null";
  std::string stderrPath = "/dev/null";
  int stdoutFd = -1;          // used instead of stdoutPath when not -1
  int stderrFd = -1;          // used instead of stderrPath when not -1
  bool stdoutClosed = false;  // descriptor 1 not open at all
  bool stderrClosed = false;  // descriptor 2 not open at all
};

// Starts argv[0] in `directory` (the current one when empty) with the environment changed by
// `set` ("NAME=value") and `unset` (names). When a stream cannot be opened, or the fork fails,
// nothing starts: the process has no pid and WaitForExit says -1 at once.
inline Process Start(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                     const std::vector<std::string>& set, const std::vector<std::string>& unset,
                     const Redirect& redirect) {
  const std::vector<std::string> env = ChangedEnvironment(set, unset);
  bool opened = true;
  const auto descriptor = [&opened](const char* stream, int fd, const std::string& path,
                                    int flags) {
    const int got = fd >= 0 ? dup(fd) : open(path.c_str(), flags, 0644);
    if (got < 0) {
      opened = false;
      std::fprintf(stderr, "cannot give the child its standard %s: %s: %s\n", stream,
                   fd >= 0 ? ("descriptor " + std::to_string(fd)).c_str() : path.c_str(),
                   std::strerror(errno));
    }
    return got;
  };
  const int writing = O_WRONLY | O_CREAT | O_TRUNC;
  const int in = descriptor("input", -1, redirect.stdinPath, O_RDONLY);
  const int out = redirect.stdoutClosed
                      ? -1
                      : descriptor("output", redirect.stdoutFd, redirect.stdoutPath, writing);
  const int err = redirect.stderrClosed
                      ? -1
                      : descriptor("error", redirect.stderrFd, redirect.stderrPath, writing);
  Process process;
  // A stream left closed by mistake is a fault of its own to the program (a closed standard
  // output above all), so the test would exercise something it did not mean to: no child.
  if (!opened) {
    for (const int fd : {in, out, err}) {
      if (fd >= 0) close(fd);
    }
    return process;
  }
  const std::string where = directory.string();
  const pid_t parent = getpid();
  process.pid = fork();
  if (process.pid == 0) {
    EndWithParent(parent, SIGKILL);
    const auto moveTo = [](int fd, int target) {
      if (fd != target) {
        dup2(fd, target);
        close(fd);
      }
    };
    moveTo(in, 0);
    if (out < 0) {
      close(1);
    } else {
      moveTo(out, 1);
    }
    if (err < 0) {
      close(2);
    } else {
      moveTo(err, 2);
    }
    if (!where.empty() && chdir(where.c_str()) != 0) _exit(126);
    Exec(argv, env);
  }
  close(in);
  if (out >= 0) close(out);
  if (err >= 0) close(err);
  return process;
}

// The raw wait status, or -1 when the process had not ended within the time; usage, when
// given, gets what the process used.
inline int WaitForExit(Process& process, double seconds, rusage* usage = nullptr) {
  if (process.pid <= 0) return -1;
  const double until = Now() + seconds;
  for (;;) {
    int status = 0;
    const pid_t done = wait4(process.pid, &status, WNOHANG, usage);
    if (done == process.pid) {
      process.pid = -1;
      return status;
    }
    if (done < 0 || Now() > until) return -1;
    Pause(0.002);
  }
}

inline void Kill(Process& process) {
  if (process.pid <= 0) return;
  kill(process.pid, SIGKILL);
  int status = 0;
  waitpid(process.pid, &status, 0);
  process.pid = -1;
}

// CPU seconds, user and system, that a running process has used so far.
inline double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses: utime and stime are 14 and 15.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs a command to its end and returns its exit status (-1 if it did not end or start);
// its standard output goes to `output` when given.
inline int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& set,
                      std::string* output = nullptr, double seconds = 30) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  Redirect redirect;
  redirect.stdoutFd = pipeEnds[1];
  Process process = Start(argv, {}, set, {}, redirect);
  close(pipeEnds[1]);
  std::string text;
  char chunk[4096];
  const double until = Now() + seconds;
  for (;;) {
    pollfd ready{pipeEnds[0], POLLIN, 0};
    const int left = static_cast<int>((until - Now()) * 1000);
    if (left <= 0 || poll(&ready, 1, left) <= 0) break;
    const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  const int status = WaitForExit(process, std::max(0.1, until - Now()));
  if (status == -1) {
    Kill(process);
    return -1;
  }
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where a fault test puts a child's standard output.
enum class Output {
  Captured,    // into a file, read back afterwards
  DeviceFull,  // /dev/full: every write fails with ENOSPC
  Closed,      // descriptor 1 not open at all
  GoneReader,  // a pipe whose reading end is closed: every write fails with EPIPE
};

struct ChildResult {
  bool timedOut = false;
  bool exited = false;
  int status = -1;  // the exit status when exited
  int signal = 0;   // the signal that ended it otherwise
  double seconds = 0;
  long peakKb = 0;  // the child's peak resident set
  std::string out;
  std::string errors;
};

// argv[0] is the program's path. Runs in directory, with the environment variables named in
// `unset` taken out, and ends it with SIGKILL after timeout.
inline ChildResult RunChild(const std::vector<std::string>& argv, const std::string& directory,
                            Output output, std::chrono::seconds timeout,
                            const std::vector<std::string>& unset = {}) {
  // Kept outside the directory, whose every file a test may want to account for.
  std::FILE* outFile = std::tmpfile();
  std::FILE* errFile = std::tmpfile();
  if (outFile == nullptr || errFile == nullptr) return {};
  // The child gets its own copies as its standard streams, and no others.
  fcntl(fileno(outFile), F_SETFD, FD_CLOEXEC);
  fcntl(fileno(errFile), F_SETFD, FD_CLOEXEC);
  Redirect redirect;
  redirect.stderrFd = fileno(errFile);
  int goneReader[2] = {-1, -1};
  switch (output) {
    case Output::Captured:
      redirect.stdoutFd = fileno(outFile);
      break;
    case Output::DeviceFull:
      redirect.stdoutPath = "/dev/full";
      break;
    case Output::Closed:
      redirect.stdoutClosed = true;
      break;
    case Output::GoneReader:
      if (pipe2(goneReader, O_CLOEXEC) != 0) return {};
      close(goneReader[0]);
      redirect.stdoutFd = goneReader[1];
      break;
  }
  const double start = Now();
  Process process = Start(argv, directory, {}, unset, redirect);
  if (goneReader[1] >= 0) close(goneReader[1]);
  ChildResult result;
  if (process.pid <= 0) {
    std::fclose(outFile);
    std::fclose(errFile);
    return result;
  }

  rusage usage{};
  int wstatus = WaitForExit(process, static_cast<double>(timeout.count()), &usage);
  if (wstatus == -1) {
    result.timedOut = true;
    kill(process.pid, SIGKILL);
    wait4(process.pid, &wstatus, 0, &usage);
  }
  result.seconds = Now() - start;
  result.peakKb = usage.ru_maxrss;
  result.exited = WIFEXITED(wstatus);
  result.status = result.exited ? WEXITSTATUS(wstatus) : -1;
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  result.out = StreamText(outFile);
  result.errors = StreamText(errFile);
  std::fclose(outFile);
  std::fclose(errFile);
  return result;
}

}  // namespace test_process
