// The native files' own records: every file being written and the last failure. native_files.cpp
// keeps them; the headless machine's file faults (headless/native_file_faults.h) reach into them
// to fail a file as the system would, so that those seams stay out of every other machine.
#pragma once

#include <string>

#include "platform/pc/file_handles.h"
#include "platform/platform.h"

namespace platform {

struct OpenNativeFile {
  bool open;
  int fd;
  std::string name;  // the name it takes on a successful close
  // Where it is written until then: a hidden file beside it, or empty for a file with no
  // name at all until the close gives it one.
  std::string temporary;
  bool writeFailed;  // a file that lost bytes once stays failed
};

struct NativeFileTable {
  FileHandleTable<OpenNativeFile> handles;
  std::string errorText;
  int error;
};
extern NativeFileTable NativeFiles;

// The failure's reason, for FileErrorText.
void FailNativeFiles(int error);
// nullptr for a handle that is not open.
OpenNativeFile* FindNativeFile(FileHandle file);
// Closes the file and removes its temporary: nothing of it reaches the name.
void DiscardOpenNativeFile(OpenNativeFile& entry);

}  // namespace platform
