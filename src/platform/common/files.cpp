// Files that never lose what was there before: the content goes to a hidden temporary file in
// the same directory, and only a close that got every byte onto the device renames it over the
// name. A failure at any step removes the temporary and leaves the old file as it was; a
// symbolic link of that name is replaced as a name, never written through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/file_faults.h"
#include "platform/platform.h"

namespace platform {

namespace {

struct OpenFile {
  bool open;
  int fd;
  std::string name;
  std::string temporary;
  bool writeFailed;
};

struct FileState {
  std::vector<OpenFile> files;
  std::string errorText;
  long writeBudget = -1;  // bytes until FileWrite fails; negative: no fault
  int writeError = 0;
  int closeError = 0;  // 0: no fault
  int createError = 0;
};
FileState Files;

void Fail(int error) {
  Files.errorText = std::strerror(error);
}

std::string Directory(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string TemporaryTemplate(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  return prefix + "." + base + ".XXXXXX";
}

mode_t PlainCreateMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

OpenFile* Find(FileHandle file) {
  if (file < 0 || static_cast<std::size_t>(file) >= Files.files.size()) return nullptr;
  OpenFile& entry = Files.files[static_cast<std::size_t>(file)];
  return entry.open ? &entry : nullptr;
}

void Discard(OpenFile& entry) {
  if (entry.fd >= 0) close(entry.fd);
  unlink(entry.temporary.c_str());
  entry = {};
}

bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// The rename is only durable once the directory itself is on the device. The file is in its
// place already when this fails, so that is not a failed save.
void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

FileHandle FileCreate(const char* name) {
  if (Files.createError != 0) {
    Fail(Files.createError);
    Files.createError = 0;
    return kNoFile;
  }
  if (name == nullptr || *name == '\0') {
    Fail(ENOENT);
    return kNoFile;
  }
  const std::string target = name;
  struct stat existing;
  if (lstat(name, &existing) == 0 && S_ISDIR(existing.st_mode)) {
    Fail(EISDIR);
    return kNoFile;
  }
  std::string temporary = TemporaryTemplate(target);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    Fail(errno);
    return kNoFile;
  }
  // mkstemp makes the file private; the saved file gets what a plain create would give it.
  if (fchmod(fd, PlainCreateMode()) != 0) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    Fail(error);
    return kNoFile;
  }
  std::size_t slot = 0;
  while (slot < Files.files.size() && Files.files[slot].open) ++slot;
  if (slot == Files.files.size()) Files.files.emplace_back();
  Files.files[slot] = {true, fd, target, temporary, false};
  return static_cast<FileHandle>(slot);
}

bool FileWrite(FileHandle file, const void* bytes, std::size_t count) {
  OpenFile* entry = Find(file);
  if (entry == nullptr) {
    Fail(EBADF);
    return false;
  }
  // A file that lost bytes once stays failed, so its close cannot put a gap in place.
  if (entry->writeFailed) return false;
  std::size_t allowed = count;
  bool fault = false;
  if (Files.writeBudget >= 0 && count > static_cast<std::size_t>(Files.writeBudget)) {
    allowed = static_cast<std::size_t>(Files.writeBudget);
    fault = true;
  }
  if (!WriteAll(entry->fd, static_cast<const char*>(bytes), allowed)) {
    entry->writeFailed = true;
    Fail(errno);
    return false;
  }
  if (Files.writeBudget >= 0) Files.writeBudget -= static_cast<long>(allowed);
  if (fault) {
    entry->writeFailed = true;
    Fail(Files.writeError);
    return false;
  }
  return true;
}

bool FileClose(FileHandle file) {
  OpenFile* entry = Find(file);
  if (entry == nullptr) {
    Fail(EBADF);
    return false;
  }
  if (entry->writeFailed) {
    Discard(*entry);
    return false;
  }
  if (Files.closeError != 0) {
    Fail(Files.closeError);
    Files.closeError = 0;
    Discard(*entry);
    return false;
  }
  int synced;
  while ((synced = fsync(entry->fd)) != 0 && errno == EINTR) {
  }
  if (synced != 0) {
    Fail(errno);
    Discard(*entry);
    return false;
  }
  const int fd = entry->fd;
  entry->fd = -1;
  // On Linux an interrupted close has still closed the file, and its bytes are on the device
  // already: that is no reason to throw the save away.
  if (close(fd) != 0 && errno != EINTR) {
    Fail(errno);
    Discard(*entry);
    return false;
  }
  if (rename(entry->temporary.c_str(), entry->name.c_str()) != 0) {
    Fail(errno);
    Discard(*entry);
    return false;
  }
  SyncDirectory(Directory(entry->name));
  *entry = {};
  return true;
}

const char* FileErrorText() {
  return Files.errorText.c_str();
}

void FailFileWritesAfter(long bytes, int error) {
  Files.writeBudget = bytes < 0 ? -1 : bytes;
  Files.writeError = error;
}

void FailNextFileClose(int error) {
  Files.closeError = error;
}

void FailNextFileCreate(int error) {
  Files.createError = error;
}

void ResetFileState() {
  for (OpenFile& entry : Files.files) {
    if (entry.open) Discard(entry);
  }
  Files = {};
}

}  // namespace platform
