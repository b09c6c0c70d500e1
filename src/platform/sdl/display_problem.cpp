/*
 * Explains a failed window by reading the display variables and then connecting to the sockets
 * they name, as a client would. DisplayProblem chooses which displays to examine, WaylandProblem
 * and X11Problem turn a display name into a socket path, and SocketProblem probes it. An empty
 * string from SocketProblem means the connection succeeded, so the caller then blames a refusal by
 * the server itself.
 */
#include "platform/sdl/display_problem.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace sdl {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Connects to a local socket, as the display's clients do; 0 or the errno of the failure.
int TryConnect(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  // Keeps a zero byte after a path in the file system; an abstract name starts after a zero byte
  // instead, hence the offset of 1.
  if (path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  // Every counted byte belongs to an abstract name, so the length must stop at its last character:
  // trailing zeros would name another socket.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  // errno is taken before close, which may change it.
  const int result =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 ? 0 : errno;
  close(fd);
  return result;
}

// A failure on the abstract name is dropped; the one reported is that of the socket file.
std::string SocketProblem(const std::string& path, bool alsoAbstract) {
  if (alsoAbstract && TryConnect(path, true) == 0) return {};
  const int error = TryConnect(path, false);
  if (error == 0) return {};
  // ENOENT means no socket file, ECONNREFUSED one that nobody listens on any more.
  if (error == ENOENT || error == ECONNREFUSED) {
    return "no server is running there (nothing listens at " + path + ")";
  }
  return path + ": " + std::strerror(error);
}

// DISPLAY is [host]:number[.screen]; only a display on this machine has a socket to look at.
std::string X11Problem(const std::string& display, const std::string& sdlSays) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos || colon + 1 == display.size()) {
    return "it is not a display name of the form :0";
  }
  const std::string host = display.substr(0, colon);
  // For "localhost:10.0" the colon is at 9 and the dot at 12, which leaves the 2 characters "10".
  // Without a dot the count is huge and substr stops at the end.
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if (!host.empty() && host != "unix") {
    return "the X server on " + host + " cannot be reached or refused the connection";
  }
  const std::string problem = SocketProblem("/tmp/.X11-unix/X" + number, true);
  if (!problem.empty()) return problem;
  return "the X server there did not let the window open (" + sdlSays +
         "; is XAUTHORITY the right one?)";
}

std::string WaylandProblem(const std::string& display) {
  // An absolute path is used as it stands; any other name is looked up under XDG_RUNTIME_DIR.
  std::string path = display;
  if (path.empty() || path[0] != '/') {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (runtime.empty()) return "XDG_RUNTIME_DIR is not set, so its socket cannot be found";
    path = runtime + "/" + path;
  }
  const std::string problem = SocketProblem(path, false);
  return problem.empty() ? "the compositor refused the connection" : problem;
}

}  // namespace

std::string DisplayProblem(const std::string& sdlSays) {
  const std::string forced = Variable("SDL_VIDEODRIVER");
  if (forced == "dummy" || forced == "offscreen") {
    return "SDL_VIDEODRIVER=" + forced + " asks for a window nobody sees; unset it to open one";
  }
  const std::string x11 = Variable("DISPLAY");
  const std::string wayland = Variable("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) {
    return "no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  std::string message;
  if (!wayland.empty()) {
    message = "cannot open the Wayland display " + wayland + ": " + WaylandProblem(wayland);
  }
  if (!x11.empty()) {
    if (!message.empty()) message += "; ";
    message += "cannot open the X display " + x11 + ": " + X11Problem(x11, sdlSays);
  }
  // The socket checks say nothing about another forced driver, so SDL's own words are added.
  if (!forced.empty() && forced != "x11" && forced != "wayland") {
    message += " (SDL, with SDL_VIDEODRIVER=" + forced + ": " + sdlSays + ")";
  }
  return message;
}

}  // namespace sdl
