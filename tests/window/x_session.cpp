#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace window_test {

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& set,
                                            const std::vector<std::string>& unset) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    bool drop = false;
    for (const std::string& gone : unset) drop = drop || gone == name;
    for (const std::string& given : set) drop = drop || given.substr(0, given.find('=')) == name;
    if (!drop) result.push_back(variable);
  }
  result.insert(result.end(), set.begin(), set.end());
  return result;
}

// In the child, after fork: only async-signal-safe calls until exec.
[[noreturn]] void Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  if (argv[0].find('/') == std::string::npos) {
    environ = vars.data();
    execvp(args[0], args.data());
  } else {
    execve(args[0], args.data(), vars.data());
  }
  _exit(127);
}

void MoveTo(int fd, int target) {
  if (fd != target) {
    dup2(fd, target);
    close(fd);
  }
}

}  // namespace

std::string FindProgram(const std::string& name) {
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

Process Start(const std::vector<std::string>& argv, const std::filesystem::path& directory,
              const std::vector<std::string>& set, const std::vector<std::string>& unset,
              const Redirect& redirect) {
  const std::vector<std::string> env = ChangedEnvironment(set, unset);
  const int in = open(redirect.stdinPath.c_str(), O_RDONLY);
  const int out = redirect.stdoutFd >= 0
                      ? dup(redirect.stdoutFd)
                      : open(redirect.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(redirect.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string where = directory.string();
  Process process;
  process.pid = fork();
  if (process.pid == 0) {
    MoveTo(in, 0);
    MoveTo(out, 1);
    MoveTo(err, 2);
    if (!where.empty() && chdir(where.c_str()) != 0) _exit(126);
    Exec(argv, env);
  }
  close(in);
  close(out);
  close(err);
  return process;
}

int WaitForExit(Process& process, double seconds) {
  if (process.pid <= 0) return -1;
  const double until = Now() + seconds;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(process.pid, &status, WNOHANG);
    if (done == process.pid) {
      process.pid = -1;
      return status;
    }
    if (done < 0 || Now() > until) return -1;
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
}

void Kill(Process& process) {
  if (process.pid <= 0) return;
  kill(process.pid, SIGKILL);
  int status = 0;
  waitpid(process.pid, &status, 0);
  process.pid = -1;
}

int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& set,
               std::string* output, double seconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  Redirect redirect;
  redirect.stdoutFd = pipeEnds[1];
  redirect.stderrPath = "/dev/null";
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

bool XServer::Start(std::string& error, int width, int height) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    error = "pipe failed";
    return false;
  }
  const std::string fd = std::to_string(pipeEnds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::vector<std::string> argv = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                         screen, "-nolisten",  "tcp", "-noreset"};
  const std::vector<std::string> env = ChangedEnvironment({}, {});
  const int devNull = open("/dev/null", O_RDWR);
  server_.pid = fork();
  if (server_.pid == 0) {
    close(pipeEnds[0]);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    // Its own process group, so that a Ctrl+C at the test's terminal reaches the test, which
    // then takes the server down itself.
    setpgid(0, 0);
    Exec(argv, env);
  }
  close(devNull);
  close(pipeEnds[1]);
  std::string number;
  const double until = Now() + 20;
  while (number.find('\n') == std::string::npos && Now() < until) {
    pollfd ready{pipeEnds[0], POLLIN, 0};
    if (poll(&ready, 1, 200) <= 0) continue;
    char chunk[32];
    const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    number.append(chunk, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (number.find('\n') == std::string::npos) {
    error = "Xvfb did not report a display number";
    Kill(server_);
    return false;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

bool XServer::StartWindowManager(const std::string& xHelper, std::string& error) {
  if (FindProgram("openbox").empty()) {
    error = "openbox is not installed (scripts/install-deps --for-tests)";
    return false;
  }
  windowManager_ =
      window_test::Start({"openbox", "--sm-disable"}, "/", Environment(), {}, Redirect{});
  if (RunCommand({xHelper, "wait-wm", "20"}, Environment()) != 0) {
    error = "openbox did not start";
    return false;
  }
  return true;
}

XServer::~XServer() {
  if (windowManager_.pid > 0) {
    kill(windowManager_.pid, SIGTERM);
    if (WaitForExit(windowManager_, 5) == -1) Kill(windowManager_);
  }
  if (server_.pid > 0) {
    kill(server_.pid, SIGTERM);
    if (WaitForExit(server_, 5) == -1) Kill(server_);
  }
}

std::vector<std::string> XServer::Environment() const {
  // In a sanitizer build the children inherit the test's sanitizer options, whose leak
  // suppressions cover the X libraries.
  return {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "XAUTHORITY=/dev/null"};
}

double CpuSeconds(pid_t pid) {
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

bool TakeRootShot(const std::vector<std::string>& environment, const std::filesystem::path& file,
                  RootShot& shot, std::string& error) {
  const std::string target = "ppm:" + file.string();
  if (RunCommand({"import", "-window", "root", "-depth", "8", target}, environment) != 0) {
    error = "import -window root failed";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> shot.width >> shot.height >> maxValue;
  in.get();
  if (!in || magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) {
    error = "import wrote no 8-bit PPM";
    return false;
  }
  shot.pixels.resize(static_cast<std::size_t>(shot.width * shot.height));
  in.read(reinterpret_cast<char*>(shot.pixels.data()),
          static_cast<std::streamsize>(shot.pixels.size() * 3));
  if (!in) {
    error = "the PPM from import is cut short";
    return false;
  }
  return true;
}

std::vector<std::string> FrameLog::Events() const {
  std::ifstream file(file_);
  std::vector<std::string> events;
  for (std::string line; std::getline(file, line);) {
    // A line still being written has no line end yet and is left for the next look.
    if (file.eof()) break;
    if (line.rfind("frame-log ", 0) != 0) continue;
    const std::size_t end = line.find(' ', 10);
    events.push_back(line.substr(10, end == std::string::npos ? end : end - 10));
  }
  return events;
}

bool FrameLog::WaitIdleAfter(std::size_t before, double seconds) const {
  const double until = Now() + seconds;
  do {
    const std::vector<std::string> events = Events();
    if (events.size() > before && events.back() == "idle") return true;
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  } while (Now() < until);
  return false;
}

}  // namespace window_test
