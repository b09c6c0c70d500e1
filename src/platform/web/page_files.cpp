// Files on the page are downloads: a file is gathered in memory while it is written, and only a
// successful close hands it to the browser, under its name, as the download the applicant gets.
// A browser has no directory to protect, so what can fail is memory and the browser refusing.
// The page is built without exceptions, so its memory is asked for with malloc, whose failure
// comes back as a failed file rather than as the stop that a failed new would be.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/pc/file_handles.h"
#include "platform/web/page.h"
#include "platform/web/page_dom.h"

namespace platform {

namespace {

struct PageFile {
  bool open;
  char* name;
  uint8_t* bytes;
  std::size_t size;
  std::size_t capacity;
  bool writeFailed;
};

struct PageFiles {
  FileHandleTable<PageFile> handles;
  const char* errorText;
};
PageFiles Files;

void Fail(int error) {
  Files.errorText = std::strerror(error);
}

void Discard(PageFile& entry) {
  std::free(entry.name);
  std::free(entry.bytes);
  entry = {};
}

}  // namespace

FileHandle FileCreate(const char* name) {
  if (name == nullptr || *name == '\0') {
    Fail(ENOENT);
    return kNoFile;
  }
  const FileHandle handle = FreeFileHandle(Files.handles);
  if (handle == kNoFile) {
    Fail(EMFILE);
    return kNoFile;
  }
  const std::size_t length = std::strlen(name);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) {
    Fail(ENOMEM);
    return kNoFile;
  }
  std::memcpy(copy, name, length + 1);
  Files.handles.files[handle] = {true, copy, nullptr, 0, 0, false};
  return handle;
}

bool FileWrite(FileHandle file, const void* bytes, std::size_t count) {
  PageFile* entry = OpenFileOf(Files.handles, file);
  if (entry == nullptr) {
    Fail(EBADF);
    return false;
  }
  if (entry->writeFailed) return false;
  if (count > entry->capacity - entry->size) {
    std::size_t capacity = entry->capacity < 256 ? 256 : entry->capacity;
    while (capacity - entry->size < count) {
      if (capacity > SIZE_MAX / 2) {
        capacity = 0;
        break;
      }
      capacity *= 2;
    }
    void* grown = capacity == 0 ? nullptr : std::realloc(entry->bytes, capacity);
    if (grown == nullptr) {
      entry->writeFailed = true;
      Fail(ENOMEM);
      return false;
    }
    entry->bytes = static_cast<uint8_t*>(grown);
    entry->capacity = capacity;
  }
  if (count > 0) std::memcpy(entry->bytes + entry->size, bytes, count);
  entry->size += count;
  return true;
}

bool FileClose(FileHandle file) {
  PageFile* entry = OpenFileOf(Files.handles, file);
  if (entry == nullptr) {
    Fail(EBADF);
    return false;
  }
  bool saved = !entry->writeFailed;
  // A kept session holds no save that went through (the browser forgets it then): one made
  // while it is brought back failed before, and fails again rather than download again.
  if (saved && web::Page.restoring) {
    saved = false;
    Files.errorText = "The browser refused the download";
  } else if (saved) {
    saved = page_offer_download(entry->name, entry->bytes, entry->size) != 0;
    if (saved) {
      ++web::Page.status.saves;
    } else {
      Files.errorText = "The browser refused the download";
    }
  }
  Discard(*entry);
  return saved;
}

const char* FileErrorText() {
  return Files.errorText != nullptr ? Files.errorText : "";
}

}  // namespace platform
