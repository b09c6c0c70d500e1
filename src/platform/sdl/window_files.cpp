// The window program's files. A program started from a desktop menu saves into whatever
// directory the launcher left it in; when that directory cannot take the file at all, trying
// again there can never succeed and the answers could only be given up, so the file goes into
// the home directory instead. A full disk or a failing device is no reason to: the home
// directory is no remedy for them, and the applicant is asked what to do as before.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "platform/pc/terminal_write.h"
#include "platform/platform.h"
#include "platform/posix/native_files.h"
#include "platform/sdl/window.h"

namespace sdl {

namespace {

// A file being saved: under what name, and what was written, so that it can be written again
// in the home directory should the start directory refuse to take it only when it is put in
// place.
struct Save {
  std::string name;
  std::string bytes;
  bool inHome;
};

struct WindowFiles {
  std::map<platform::FileHandle, Save> saves;
  // Each directory tried for the last save that failed, with its reason.
  std::string errorText;
};
WindowFiles Files;

// The directory, not the device or the file's name, is what is wrong.
bool DirectoryCannotTakeFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS ||
         error == ENOENT;  // the directory it was started in is gone
}

std::string StartDirectory() {
  char* here = getcwd(nullptr, 0);
  const std::string name = here != nullptr ? here : "the directory it was started in";
  std::free(here);
  return name;
}

// HOME, or the user's own entry when HOME is unset or empty; empty when neither says.
std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// Not when home is where the program was started: the same refusal would only come again.
bool HomeIsAnotherDirectory(const std::string& home) {
  struct stat here, there;
  if (home.empty() || stat(home.c_str(), &there) != 0) return !home.empty();
  return stat(".", &here) != 0 || here.st_dev != there.st_dev || here.st_ino != there.st_ino;
}

std::string InHome(const std::string& home, const std::string& name) {
  return home.back() == '/' ? home + name : home + "/" + name;
}

std::string DirectoryOf(const Save& save) {
  return save.inHome ? HomeDirectory() : StartDirectory();
}

void Tried(const std::string& directory) {
  if (!Files.errorText.empty()) Files.errorText += "; ";
  Files.errorText += std::string(platform::NativeFileErrorText()) + " in " + directory;
}

// The file in its place: said on standard error and in the window's title. The line is news,
// not a fault, so it goes out as a note of the machine's own rather than through the program's
// error report; should standard error be gone, the title still says it.
void Saved(const std::string& path) {
  SayOnStandardError("quor-appgen: saved " + path);
  Window.savedPath = path;
  ShowTitle();
}

// Writes the whole file under its name in the home directory, after the start directory could
// not take it.
bool SaveInHome(const std::string& name, const std::string& bytes) {
  const std::string home = HomeDirectory();
  if (!HomeIsAnotherDirectory(home)) return false;
  const platform::FileHandle file = platform::CreateNativeFile(InHome(home, name).c_str());
  if (file == platform::kNoFile) {
    Tried(home);
    return false;
  }
  std::string path;
  const bool written = platform::WriteNativeFile(file, bytes.data(), bytes.size());
  if (!platform::CloseNativeFile(file, &path) || !written) {
    Tried(home);
    return false;
  }
  Saved(path);
  return true;
}

}  // namespace

WhereFileWent CreateWhereFilesGo(const std::function<int(const std::string& path)>& create,
                                 const std::string& name,
                                 const std::function<void(const std::string&)>& refused) {
  WhereFileWent made{create(name), StartDirectory(), false};
  if (made.fd >= 0) return made;
  const int startError = errno;
  if (refused) refused(made.directory);
  const std::string home = HomeDirectory();
  if (!DirectoryCannotTakeFiles(startError) || !HomeIsAnotherDirectory(home)) {
    errno = startError;
    return made;
  }
  made = {create(InHome(home, name)), home, true};
  if (made.fd < 0 && refused) {
    const int homeError = errno;
    refused(home);
    errno = homeError;
  }
  return made;
}

void SayOnStandardError(const std::string& line) {
  const std::string whole = line + "\n";
  platform::WriteToStream(stderr, whole.data(), whole.size());
}

}  // namespace sdl

namespace platform {

using sdl::Files;

FileHandle FileCreate(const char* name) {
  Files.errorText.clear();
  const sdl::WhereFileWent made = sdl::CreateWhereFilesGo(
      [](const std::string& path) {
        const FileHandle file = CreateNativeFile(path.c_str());
        if (file == kNoFile) errno = NativeFileErrorNumber();
        return file;
      },
      name, sdl::Tried);
  if (made.fd != kNoFile) Files.saves[made.fd] = {name, "", made.inHome};
  return made.fd;
}

bool FileWrite(FileHandle file, const void* bytes, std::size_t count) {
  const auto save = Files.saves.find(file);
  if (save == Files.saves.end()) return WriteNativeFile(file, bytes, count);
  if (!WriteNativeFile(file, bytes, count)) {
    sdl::Tried(sdl::DirectoryOf(save->second));
    return false;
  }
  save->second.bytes.append(static_cast<const char*>(bytes), count);
  return true;
}

bool FileClose(FileHandle file) {
  const auto found = Files.saves.find(file);
  if (found == Files.saves.end()) return CloseNativeFile(file);
  const sdl::Save save = std::move(found->second);
  Files.saves.erase(found);
  // After a failed write the close only lets go of the file; the write said what went wrong.
  if (!NativeFileWritable(file)) return CloseNativeFile(file);
  std::string path;
  if (CloseNativeFile(file, &path)) {
    sdl::Saved(path);
    return true;
  }
  sdl::Tried(sdl::DirectoryOf(save));
  // Refused only as the file was to take its name, as a directory with the sticky bit refuses
  // to let another user's file of that name be replaced.
  if (save.inHome || !sdl::DirectoryCannotTakeFiles(NativeFileErrorNumber())) return false;
  return sdl::SaveInHome(save.name, save.bytes);
}

// What went wrong in each directory tried, so that the line that says the save failed names
// them.
const char* FileErrorText() {
  return Files.errorText.empty() ? NativeFileErrorText() : Files.errorText.c_str();
}

}  // namespace platform
