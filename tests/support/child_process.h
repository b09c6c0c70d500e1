// Runs a program as a child process with its standard output wherever a fault test needs it,
// and tells how it ended, how long it took and how much memory it held at its peak.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/file_text.h"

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

// argv[0] is the program's path. Runs in directory, ends it with SIGKILL after timeout.
inline ChildResult RunChild(const std::vector<std::string>& argv, const std::string& directory,
                            Output output, std::chrono::seconds timeout) {
  // Kept outside the directory, whose every file a test may want to account for.
  std::FILE* outFile = std::tmpfile();
  std::FILE* errFile = std::tmpfile();
  if (outFile == nullptr || errFile == nullptr) return {};
  int goneReader[2] = {-1, -1};
  if (output == Output::GoneReader) {
    if (pipe(goneReader) != 0) return {};
    close(goneReader[0]);
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(125);
    dup2(fileno(errFile), 2);
    switch (output) {
      case Output::Captured:
        dup2(fileno(outFile), 1);
        break;
      case Output::DeviceFull: {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, 1);
        close(full);
        break;
      }
      case Output::Closed:
        close(1);
        break;
      case Output::GoneReader:
        dup2(goneReader[1], 1);
        close(goneReader[1]);
        break;
    }
    close(fileno(outFile));
    close(fileno(errFile));
    // A shell or CI runner may ignore SIGPIPE; the child gets the default, as from a terminal.
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (goneReader[1] >= 0) close(goneReader[1]);

  ChildResult result;
  int wstatus = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &wstatus, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() - start > timeout) {
      kill(pid, SIGKILL);
      wait4(pid, &wstatus, 0, &usage);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
