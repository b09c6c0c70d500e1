#include "platform/posix/native_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/pc/terminal_write.h"
#include "platform/posix/native_file_table.h"

namespace platform {

namespace {

constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporaryCharacters = 6;  // as mkstemp's XXXXXX
// A temporary left this long without a change, and held by no save, is a killed save's. The
// time only matters for the moment between a temporary's making and its lock.
constexpr std::time_t kStaleSeconds = 60;

std::string Directory(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string BaseName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The hidden name beside the file, with the X's for mkstemp or a caller to fill.
std::string TemporaryTemplate(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  return prefix + "." + BaseName(name) + "." + std::string(kTemporaryCharacters, 'X');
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

// Temporaries of earlier saves of this name whose process was killed before it could remove
// them: old, the user's own, and locked by no save (each holds its temporary locked until it
// is done with it).
void RemoveStaleTemporaries(const std::string& name) {
  const std::string directory = Directory(name);
  const std::string base = BaseName(name);
  DIR* entries = opendir(directory.c_str());
  if (entries == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(entries)) {
    if (!IsTemporaryOf(entry->d_name, base)) continue;
    const int fd = openat(dirfd(entries), entry->d_name,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
        status.st_nlink == 1 && now - status.st_mtime >= kStaleSeconds &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlinkat(dirfd(entries), entry->d_name, 0);
    }
    close(fd);
  }
  closedir(entries);
}

// A file with no name in the directory, where the file system makes them and this process can
// give one a name later (through /proc); -1 otherwise, with errno saying why.
int CreateUnnamedFile(const std::string& directory, mode_t mode) {
  if (access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

bool NoUnnamedFiles(int error) {
  // Kernels before O_TMPFILE take it for O_DIRECTORY and answer EISDIR.
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Links the unnamed file under a fresh hidden name beside its own; false with errno.
bool LinkUnderTemporaryName(int fd, std::string& temporary, const std::string& name) {
  const std::string from = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < 100; ++tries) {
    temporary = TemporaryTemplate(name);
    unsigned char random[kTemporaryCharacters];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      for (unsigned char& r : random) r = static_cast<unsigned char>(std::rand());
    }
    for (std::size_t i = 0; i < kTemporaryCharacters; ++i) {
      temporary[temporary.size() - kTemporaryCharacters + i] =
          kNameCharacters[random[i] % kNameCharacters.size()];
    }
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST) break;
  }
  temporary.clear();
  return false;
}

// Puts the file, every byte of it on the device, in the name's place: an unnamed one takes the
// name when it is free, and otherwise, as a named temporary does, replaces it by a rename.
bool PutInPlace(OpenNativeFile& entry) {
  if (entry.temporary.empty()) {
    const std::string from = "/proc/self/fd/" + std::to_string(entry.fd);
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, entry.name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST || !LinkUnderTemporaryName(entry.fd, entry.temporary, entry.name)) {
      return false;
    }
  }
  return rename(entry.temporary.c_str(), entry.name.c_str()) == 0;
}

}  // namespace

NativeFileTable NativeFiles;

void FailNativeFiles(int error) {
  NativeFiles.errorText = std::strerror(error);
  NativeFiles.error = error;
}

OpenNativeFile* FindNativeFile(FileHandle file) {
  return OpenFileOf(NativeFiles.handles, file);
}

void DiscardOpenNativeFile(OpenNativeFile& entry) {
  if (!entry.temporary.empty()) unlink(entry.temporary.c_str());
  if (entry.fd >= 0) close(entry.fd);
  entry = {};
}

bool IsTemporaryOf(std::string_view candidate, std::string_view name) {
  const std::size_t length = 1 + name.size() + 1 + kTemporaryCharacters;
  if (name.empty() || candidate.size() != length || candidate[0] != '.' ||
      candidate.substr(1, name.size()) != name || candidate[1 + name.size()] != '.') {
    return false;
  }
  for (const char c : candidate.substr(length - kTemporaryCharacters)) {
    if (kNameCharacters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

FileHandle CreateNativeFile(const char* name) {
  if (name == nullptr || *name == '\0') {
    FailNativeFiles(ENOENT);
    return kNoFile;
  }
  const FileHandle handle = FreeFileHandle(NativeFiles.handles);
  if (handle == kNoFile) {
    FailNativeFiles(EMFILE);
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
  RemoveStaleTemporaries(target);
  std::string temporary;
  int fd = CreateUnnamedFile(Directory(target), mode);
  if (fd < 0 && NoUnnamedFiles(errno)) {
    temporary = TemporaryTemplate(target);
    fd = mkostemp(temporary.data(), O_CLOEXEC);
  }
  if (fd < 0) {
    FailNativeFiles(errno);
    return kNoFile;
  }
  // Held until the file is in its place or gone, so that no other save takes it for a killed
  // one's; mkstemp makes the file private, and the umask narrows an unnamed one's mode.
  if (flock(fd, LOCK_EX) != 0 || fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    if (!temporary.empty()) unlink(temporary.c_str());
    FailNativeFiles(error);
    return kNoFile;
  }
  NativeFiles.handles.files[handle] = {true, fd, target, temporary, false};
  return handle;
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
  if (synced != 0 || !PutInPlace(*entry)) {
    FailNativeFiles(errno);
    DiscardOpenNativeFile(*entry);
    return false;
  }
  // Every byte is on the device and the file in its place: a close that reports a failure now
  // (on Linux it has closed the file all the same) is no reason to throw the save away.
  close(entry->fd);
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
  for (OpenNativeFile& entry : NativeFiles.handles.files) {
    if (entry.open) DiscardOpenNativeFile(entry);
  }
  NativeFiles = {};
}

}  // namespace platform
