#include "platform/session/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/pc/terminal_write.h"

namespace platform {

namespace {

// A regular file is written at the offset, over what the open line was; a pipe or a terminal
// only ever gets what follows.
bool WriteAt(const RecordFile& file, std::size_t offset, std::string_view text) {
  if (file.rewrites && lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  // A FIFO whose reader went away ends the recording, not the session.
  return WriteWithoutPipeSignal(file.fd, text.data(), text.size());
}

bool Put(void* context, std::size_t offset, std::string_view text) {
  auto& file = *static_cast<RecordFile*>(context);
  if (file.failed) return false;
  bool written = WriteAt(file, offset, text);
  const std::size_t end = offset + text.size();
  if (written && file.rewrites && end < file.end) {
    written = ftruncate(file.fd, static_cast<off_t>(end)) == 0;
  }
  if (!written) {
    file.failed = true;
    file.error = errno;
    // Half a line would make the whole script unreadable: the line being written goes, and the
    // lines before it, each whole, are the script up to that moment. Cutting a file shorter
    // needs no room on the disk; should even that fail, the failure is told all the same.
    if (file.rewrites) static_cast<void>(ftruncate(file.fd, static_cast<off_t>(offset)) == 0);
    if (file.stopped != nullptr) file.stopped(file);
    return false;
  }
  file.end = end;
  return true;
}

bool SameFile(const struct stat& a, int fd) {
  struct stat b {};
  return fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why a file that is there cannot be recorded into, or empty when it can be.
std::string KindRefused(const struct stat& there) {
  if (S_ISDIR(there.st_mode)) return std::strerror(EISDIR);
  if (S_ISBLK(there.st_mode)) return "it is a disk, not a file";
  if (S_ISSOCK(there.st_mode)) return "it is a socket, not a file";
  return {};
}

// Takes the file as the one a recording goes into, or says why not.
std::string Claim(RecordFile& file) {
  struct stat status {};
  if (fstat(file.fd, &status) != 0) return std::strerror(errno);
  std::string refused = KindRefused(status);
  if (!refused.empty()) return refused;
  // Opened without waiting for a FIFO's reader; the writes wait as any others do.
  const int flags = fcntl(file.fd, F_GETFL);
  if (flags >= 0) fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
  if (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode)) {
    // The banner and the program's messages would go into the script between its lines.
    if (SameFile(status, STDOUT_FILENO)) return "it is where the program's standard output goes";
    if (SameFile(status, STDERR_FILENO)) return "it is where the program's standard error goes";
    // Two sessions written over each other, or into one pipe, would make one script of neither.
    if (flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
      return errno == EWOULDBLOCK ? "another program records into it" : std::strerror(errno);
    }
  }
  // A pipe or a terminal cannot go back over what it was given.
  if (S_ISREG(status.st_mode)) {
    file.rewrites = true;
    file.end = static_cast<std::size_t>(status.st_size);
  }
  return {};
}

}  // namespace

bool OpenRecordFile(RecordFile& file, const std::string& name, bool replace, std::string& error) {
  file = {};
  file.name = name;
  const auto refuse = [&](const std::string& why) {
    error = "cannot record into " + name + ": " + why;
    if (file.fd >= 0) close(file.fd);
    if (file.created) unlink(name.c_str());
    file.fd = -1;
    file.created = false;
    return false;
  };
  constexpr int kWriting = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  struct stat there {};
  if (stat(name.c_str(), &there) != 0) {
    if (errno != ENOENT) return refuse(std::strerror(errno));
    file.fd = open(name.c_str(), kWriting | O_CREAT | O_EXCL, 0666);
    if (file.fd < 0) {
      struct stat link {};
      if (errno == EEXIST && lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        return refuse("it is a symbolic link to a file that is not there");
      }
      return refuse(std::strerror(errno));
    }
    file.created = true;
  } else {
    const std::string refused = KindRefused(there);
    if (!refused.empty()) return refuse(refused);
    if (S_ISREG(there.st_mode) && !replace) {
      // A file that could not be written anyway is refused for that, not for being there.
      if (access(name.c_str(), W_OK) != 0) return refuse(std::strerror(errno));
      error = name + " exists already; --record-force writes over it";
      return false;
    }
    file.fd = open(name.c_str(), kWriting);
    if (file.fd < 0) {
      return refuse(errno == ENXIO && S_ISFIFO(there.st_mode) ? "no program reads from it"
                                                              : std::strerror(errno));
    }
  }
  const std::string refused = Claim(file);
  if (!refused.empty()) return refuse(refused);
  return true;
}

RecordSink RecordFileSink(RecordFile& file) {
  return {Put, &file, file.rewrites};
}

bool CloseRecordFile(RecordFile& file, bool recorded) {
  if (file.fd < 0) return !file.failed;
  bool whole = !file.failed;
  if (whole && file.rewrites) {
    int synced;
    while ((synced = fsync(file.fd)) != 0 && errno == EINTR) {
    }
    if (synced != 0) {
      whole = false;
      file.error = errno;
    }
  }
  // On Linux an interrupted close has still closed the file.
  if (close(file.fd) != 0 && errno != EINTR && whole) {
    whole = false;
    file.error = errno;
  }
  file.fd = -1;
  if (!recorded && file.created) unlink(file.name.c_str());
  file.failed = !whole;
  return whole;
}

}  // namespace platform
