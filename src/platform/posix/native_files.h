// The files of platform.h on a machine with a real file system. Creating a file never touches
// an existing file of that name: the content goes to a file of its own in the same directory,
// and only a close that got every byte onto the device puts it in the name's place. That file
// has no name at all where the file system allows it, so that a process killed at any moment
// leaves nothing of it behind; elsewhere it is a hidden temporary .NAME.XXXXXX, and the next
// save of NAME removes those that a killed process left. A failure at any step removes the
// temporary and leaves the old file as it was; a symbolic link of that name is replaced as a
// name, never written through. A replaced file keeps its mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

FileHandle CreateNativeFile(const char* name);
// Every byte or a failure. A file that lost bytes once stays failed, so that its close cannot
// put a file with a gap in the name's place.
bool WriteNativeFile(FileHandle file, const void* bytes, std::size_t count);
// writtenPath, when given, gets the full path of the file in its place after a successful close.
bool CloseNativeFile(FileHandle file, std::string* writtenPath = nullptr);
const char* NativeFileErrorText();
// The errno of the last failure, for a machine that decides by it what to do next.
int NativeFileErrorNumber();

// Open, and no write to it has failed.
bool NativeFileWritable(FileHandle file);
// Every file still open is closed and its temporary removed; no error text.
void ResetNativeFiles();

// Whether `candidate` is a name a save of `name` may use for its temporary (.NAME.XXXXXX), in
// the same directory: such a file is the save's own and may be removed by the next one.
bool IsTemporaryOf(std::string_view candidate, std::string_view name);

}  // namespace platform
