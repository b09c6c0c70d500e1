#include "platform/posix/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace posix {

bool OccupyClosedStandardDescriptors(bool writesFail) {
  bool occupied = true;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, as every lower one is open by now.
    const int opened = open("/dev/null", fd == STDIN_FILENO || writesFail ? O_RDONLY : O_WRONLY);
    if (opened < 0) {
      occupied = false;
    } else if (opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  return occupied;
}

}  // namespace posix
