// The DOS file handles of the emulated PC: a machine with files keeps the files being written,
// each a record of its own kind, in a table of a few places, and the program holds a file by
// its place. DOS gives a program a fixed number of handles and the lowest free one first; the
// program writes one file at a time, so a few places are plenty, and a machine's table needs no
// memory beyond them.
#pragma once

#include "platform/platform.h"

namespace platform {

inline constexpr int kFileHandles = 8;

// File is a machine's record of an open file, with a member `bool open`.
template <typename File>
struct FileHandleTable {
  File files[kFileHandles];
};

// The file the handle names, or nullptr for a handle that names no open file.
template <typename File>
File* OpenFileOf(FileHandleTable<File>& table, FileHandle handle) {
  if (handle < 0 || handle >= kFileHandles) return nullptr;
  File& file = table.files[handle];
  return file.open ? &file : nullptr;
}

// The lowest handle that names no open file, or kNoFile when every one does (EMFILE).
template <typename File>
FileHandle FreeFileHandle(const FileHandleTable<File>& table) {
  for (FileHandle handle = 0; handle < kFileHandles; ++handle) {
    if (!table.files[handle].open) return handle;
  }
  return kNoFile;
}

}  // namespace platform
