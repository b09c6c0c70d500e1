// Files on the page are downloads: a file is gathered in memory while it is written, and only a
// successful close hands it to the browser, under its name, as the download the applicant gets.
// A browser has no directory to protect, so what can fail is memory and the browser refusing.
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/web/page.h"
#include "platform/web/page_dom.h"

namespace platform {

namespace {

struct PageFile {
  bool open;
  std::string name;
  std::string bytes;
  bool writeFailed;
};

struct PageFiles {
  std::vector<PageFile> files;
  std::string errorText;
};
PageFiles Files;

void Fail(int error) {
  Files.errorText = std::strerror(error);
}

PageFile* Find(FileHandle file) {
  if (file < 0 || static_cast<std::size_t>(file) >= Files.files.size()) return nullptr;
  PageFile& entry = Files.files[static_cast<std::size_t>(file)];
  return entry.open ? &entry : nullptr;
}

}  // namespace

FileHandle FileCreate(const char* name) {
  if (name == nullptr || *name == '\0') {
    Fail(ENOENT);
    return kNoFile;
  }
  std::size_t slot = 0;
  while (slot < Files.files.size() && Files.files[slot].open) ++slot;
  try {
    if (slot == Files.files.size()) Files.files.emplace_back();
    Files.files[slot] = {true, name, {}, false};
  } catch (const std::bad_alloc&) {
    Fail(ENOMEM);
    return kNoFile;
  }
  return static_cast<FileHandle>(slot);
}

bool FileWrite(FileHandle file, const void* bytes, std::size_t count) {
  PageFile* entry = Find(file);
  if (entry == nullptr) {
    Fail(EBADF);
    return false;
  }
  if (entry->writeFailed) return false;
  try {
    entry->bytes.append(static_cast<const char*>(bytes), count);
  } catch (const std::bad_alloc&) {
    entry->writeFailed = true;
    Fail(ENOMEM);
    return false;
  }
  return true;
}

bool FileClose(FileHandle file) {
  PageFile* entry = Find(file);
  if (entry == nullptr) {
    Fail(EBADF);
    return false;
  }
  bool saved = !entry->writeFailed;
  if (saved) {
    saved = page_offer_download(entry->name.c_str(),
                                reinterpret_cast<const uint8_t*>(entry->bytes.data()),
                                entry->bytes.size()) != 0;
    if (saved) {
      ++web::Page.status.saves;
    } else {
      Files.errorText = "The browser refused the download";
    }
  }
  *entry = {};
  return saved;
}

const char* FileErrorText() {
  return Files.errorText.c_str();
}

}  // namespace platform
