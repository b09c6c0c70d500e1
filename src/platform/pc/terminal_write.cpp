#include "platform/pc/terminal_write.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

bool WriteEverything(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A descriptor someone made non-blocking: wait until the reader takes something.
        pollfd ready{fd, POLLOUT, 0};
        if (poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteToStream(std::FILE* stream, const char* bytes, std::size_t count) {
  if (stream == nullptr) {
    errno = EBADF;
    return false;
  }
  const int fd = fileno(stream);
  if (fd < 0) {
    // A stream with no descriptor (a memory stream) cannot raise SIGPIPE.
    return std::fwrite(bytes, 1, count, stream) == count && std::fflush(stream) == 0;
  }
  if (std::fflush(stream) != 0) return false;
  return WriteWithoutPipeSignal(fd, bytes, count);
}

bool WriteWithoutPipeSignal(int fd, const char* bytes, std::size_t count) {
  if (count == 0) return true;
  // SIGPIPE is held back for this thread only while writing, and one that this write raised is
  // taken off again, so the process's own handling of the signal stays as it was.
  sigset_t pipeOnly;
  sigset_t previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;

  const bool written = WriteEverything(fd, bytes, count);
  const int error = errno;
  if (!written && error == EPIPE && !alreadyPending) {
    const timespec noWait{0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return written;
}

}  // namespace platform
