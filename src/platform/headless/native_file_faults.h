// Failures of the native files made to happen on purpose, for the tests and the fuzz target:
// each leaves the files as the system's own failure would, and only the headless machine,
// which makes them happen, has them.
#pragma once

#include "platform/platform.h"

namespace headless {

// The last failure's reason, as a create the system refused would leave it.
void SetNativeFileError(int error);
// A write that failed with this error: the file stays failed, and its close discards it.
void FailNativeFileWrite(platform::FileHandle file, int error);
// A close that failed at its flush to the device: the file is discarded.
void DiscardNativeFile(platform::FileHandle file, int error);

}  // namespace headless
