/*
 * Simulates failures by changing the native file table's own state; a handle with no entry there
 * changes nothing, not even the error.
 */
#include "platform/headless/native_file_faults.h"

#include "platform/posix/native_file_table.h"

namespace headless {

void SetNativeFileError(int error) {
  platform::FailNativeFiles(error);
}

void FailNativeFileWrite(platform::FileHandle file, int error) {
  platform::OpenNativeFile* entry = platform::FindNativeFile(file);
  if (entry == nullptr) return;
  // This mark belongs to the one file, while the error set next is not tied to a handle.
  entry->writeFailed = true;
  platform::FailNativeFiles(error);
}

void DiscardNativeFile(platform::FileHandle file, int error) {
  platform::OpenNativeFile* entry = platform::FindNativeFile(file);
  if (entry == nullptr) return;
  platform::FailNativeFiles(error);
  platform::DiscardOpenNativeFile(*entry);
}

}  // namespace headless
