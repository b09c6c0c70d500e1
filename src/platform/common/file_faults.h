// Faults that tests put into the file calls of platform.h, to see a save fail the way a full
// disk or a failing device makes it fail, also where permissions would not stop the test's
// user. Each failing call sets the error that FileErrorText then describes.
#pragma once

#include <cerrno>

namespace platform {

// FileWrite fails once this many more bytes have been written, counted over all files from
// now on: the write that crosses the mark puts down the bytes up to it and then fails, and so
// does every write after it. A negative count takes the fault away.
void FailFileWritesAfter(long bytes, int error = ENOSPC);
// The next FileClose fails at its flush to the device and discards the file.
void FailNextFileClose(int error = EIO);
// The next FileCreate fails before it touches the directory.
void FailNextFileCreate(int error = EACCES);

// No faults, no error text; a file a test left open is closed and its temporary removed.
void ResetFileState();

}  // namespace platform
