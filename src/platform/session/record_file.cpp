#include "platform/session/record_file.h"

#include <fcntl.h>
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
  return WriteEverything(file.fd, text.data(), text.size());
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
    if (file.report != nullptr) {
      file.report(("quor-appgen: the recording stopped: cannot write " + file.name + ": " +
                   std::strerror(errno))
                      .c_str());
    }
    return false;
  }
  file.end = end;
  return true;
}

}  // namespace

bool OpenRecordFile(RecordFile& file, const std::string& name, bool replace, std::string& error) {
  file = {};
  file.name = name;
  file.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  file.created = file.fd >= 0;
  if (file.fd < 0 && replace && errno == EEXIST) file.fd = open(name.c_str(), O_WRONLY | O_CLOEXEC);
  if (file.fd < 0) {
    error = errno == EEXIST ? name + " exists already; --record-force writes over it"
                            : "cannot record into " + name + ": " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  // A pipe or a terminal cannot go back over what it was given.
  if (fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode)) {
    file.rewrites = true;
    file.end = static_cast<std::size_t>(status.st_size);
  }
  return true;
}

RecordSink RecordFileSink(RecordFile& file) {
  return {Put, &file, file.rewrites};
}

void CloseRecordFile(RecordFile& file, bool recorded) {
  if (file.fd < 0) return;
  close(file.fd);
  if (!recorded && file.created) unlink(file.name.c_str());
  file.fd = -1;
}

}  // namespace platform
