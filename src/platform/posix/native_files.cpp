#include "platform/posix/native_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/terminal_write.h"
#include "platform/posix/native_file_table.h"

namespace platform {

namespace {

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

// The rename is only durable once the directory itself is on the device. The file is in its
// place already when this fails, so that is not a failed save.
void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

NativeFileTable NativeFiles;

void FailNativeFiles(int error) {
  NativeFiles.errorText = std::strerror(error);
  NativeFiles.error = error;
}

OpenNativeFile* FindNativeFile(FileHandle file) {
  if (file < 0 || static_cast<std::size_t>(file) >= NativeFiles.files.size()) return nullptr;
  OpenNativeFile& entry = NativeFiles.files[static_cast<std::size_t>(file)];
  return entry.open ? &entry : nullptr;
}

void DiscardOpenNativeFile(OpenNativeFile& entry) {
  if (entry.fd >= 0) close(entry.fd);
  unlink(entry.temporary.c_str());
  entry = {};
}

FileHandle CreateNativeFile(const char* name) {
  if (name == nullptr || *name == '\0') {
    FailNativeFiles(ENOENT);
    return kNoFile;
  }
  const std::string target = name;
  struct stat existing;
  const bool exists = lstat(name, &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    FailNativeFiles(EISDIR);
    return kNoFile;
  }
  // A file replaced keeps its mode, as an editor's save keeps it; a new one (or one in place of
  // a symbolic link) gets what a plain create would give it.
  const mode_t mode =
      exists && S_ISREG(existing.st_mode) ? existing.st_mode & 07777 : PlainCreateMode();
  std::string temporary = TemporaryTemplate(target);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    FailNativeFiles(errno);
    return kNoFile;
  }
  // mkstemp makes the file private.
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    FailNativeFiles(error);
    return kNoFile;
  }
  std::size_t slot = 0;
  while (slot < NativeFiles.files.size() && NativeFiles.files[slot].open) ++slot;
  if (slot == NativeFiles.files.size()) NativeFiles.files.emplace_back();
  NativeFiles.files[slot] = {true, fd, target, temporary, false};
  return static_cast<FileHandle>(slot);
}

bool WriteNativeFile(FileHandle file, const void* bytes, std::size_t count) {
  OpenNativeFile* entry = FindNativeFile(file);
  if (entry == nullptr) {
    FailNativeFiles(EBADF);
    return false;
  }
  if (entry->writeFailed) return false;
  if (!WriteEverything(entry->fd, static_cast<const char*>(bytes), count)) {
    entry->writeFailed = true;
    FailNativeFiles(errno);
    return false;
  }
  return true;
}

bool CloseNativeFile(FileHandle file, std::string* writtenPath) {
  OpenNativeFile* entry = FindNativeFile(file);
  if (entry == nullptr) {
    FailNativeFiles(EBADF);
    return false;
  }
  if (entry->writeFailed) {
    DiscardOpenNativeFile(*entry);
    return false;
  }
  int synced;
  while ((synced = fsync(entry->fd)) != 0 && errno == EINTR) {
  }
  if (synced != 0) {
    FailNativeFiles(errno);
    DiscardOpenNativeFile(*entry);
    return false;
  }
  const int fd = entry->fd;
  entry->fd = -1;
  // On Linux an interrupted close has still closed the file, and its bytes are on the device
  // already: that is no reason to throw the save away.
  if (close(fd) != 0 && errno != EINTR) {
    FailNativeFiles(errno);
    DiscardOpenNativeFile(*entry);
    return false;
  }
  if (rename(entry->temporary.c_str(), entry->name.c_str()) != 0) {
    FailNativeFiles(errno);
    DiscardOpenNativeFile(*entry);
    return false;
  }
  SyncDirectory(Directory(entry->name));
  if (writtenPath != nullptr) {
    char* full = realpath(entry->name.c_str(), nullptr);
    *writtenPath = full != nullptr ? full : entry->name;
    std::free(full);
  }
  *entry = {};
  return true;
}

const char* NativeFileErrorText() {
  return NativeFiles.errorText.c_str();
}

int NativeFileErrorNumber() {
  return NativeFiles.error;
}

bool NativeFileWritable(FileHandle file) {
  const OpenNativeFile* entry = FindNativeFile(file);
  return entry != nullptr && !entry->writeFailed;
}

void ResetNativeFiles() {
  for (OpenNativeFile& entry : NativeFiles.files) {
    if (entry.open) DiscardOpenNativeFile(entry);
  }
  NativeFiles = {};
}

}  // namespace platform
